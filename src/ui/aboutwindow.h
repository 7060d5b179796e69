#pragma once

#include "toolkit/form.h"

namespace tk {
class Image;
}

// The about window: one picture explaining the program's use.
class AboutWindow : public tk::Form
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
    tk::Image *logo;
};
