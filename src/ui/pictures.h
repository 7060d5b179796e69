#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

// The program's artwork, built into the executable: the main window's pictures as
// pixels (picturepixels.h), the about picture as its file.
namespace pictures {
QIcon programIcon();
QPixmap logo();
QPixmap aboutPicture();
QCursor handPointer();
QCursor penHandPointer();
} // namespace pictures
