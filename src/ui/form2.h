#pragma once

#include "toolkit/form.h"

namespace tk {
class Image;
}

// The about window: one picture explaining the program's use.
class Form2 : public tk::Form
{
    Q_OBJECT
public:
    explicit Form2(QWidget *parent = nullptr);
    tk::Image *Image1;
};
