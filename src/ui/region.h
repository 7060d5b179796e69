#pragma once

#include <QRegion>

class QWidget;

// Window outlines: a rectangle with rounded corners, given to a window once.
namespace region {

// The rectangle from (left, top) up to (right, bottom), right and bottom edges
// excluded, with each corner rounded by an ellipse of ellipseW x ellipseH pixels.
QRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseW, int ellipseH);

// Makes `rgn` the window's visible and clickable area, in coordinates from the
// window's top-left corner. An empty region removes any outline.
void SetWindowRgn(QWidget *window, const QRegion &rgn, bool redraw);

} // namespace region
