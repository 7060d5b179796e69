#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

// The program's artwork, built into the executable.
namespace pictures {
QIcon programIcon();
QPixmap logo();
QPixmap aboutPicture();
QCursor handPointer();
QCursor penHandPointer();
} // namespace pictures
