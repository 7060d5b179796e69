#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

// The program's artwork, built into the executable.
namespace pictures {
// Decodes the main window's pictures on a thread of their own while the window is
// built; the functions below then wait for them instead of decoding again. Without
// it, or without a thread, each picture is decoded when first asked for.
void decodeAhead();

QIcon programIcon();
QPixmap logo();
QPixmap aboutPicture();
QCursor handPointer();
QCursor penHandPointer();
} // namespace pictures
