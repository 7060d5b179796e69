#pragma once

#include "toolkit/window.h"

namespace tk {
class Image;
}

// The about window: one picture explaining the program's use.
class AboutWindow : public tk::Window
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
    tk::Image *logo;
};
