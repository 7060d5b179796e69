#pragma once

// The layout table in the pixels of the screen the program runs on: the one place
// where twips become pixels. Everything past it, the toolkit included, speaks pixels.

#include "ui/layout.h"

#include <QRect>
#include <QSize>

namespace layout {

// Twips per pixel across and down are 1440 over the screen's logical dots per
// inch, so 15 at 96 dpi. This overrides the screen's values (tests of other
// resolutions); 0 restores them.
void setTwipsPerPixel(float x, float y);

// A control's place in its container, in pixels.
QRect pixels(const Place &place);
// The main window's size, its outline included, in pixels.
QSize windowPixels();
// The about window's size in pixels.
QSize aboutPixels();
// The print list's height once a font is chosen, in pixels.
int printListHeightOnFontChoicePixels();

} // namespace layout
