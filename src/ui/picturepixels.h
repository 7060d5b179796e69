#pragma once

#include <QtGlobal>

// The main window's pictures as pixels, written from their files by the build
// (picturepixels_write.cpp), so that the program shows them without reading the files,
// loading Qt's image plugins or decoding anything when it starts.
namespace picturepixels {

// Premultiplied ARGB, one 32-bit value a pixel, rows from the top.
struct Image
{
    int width;
    int height;
    const quint32 *pixels;
};

// The program's icon: of each size the image with the most colours.
extern const Image icon[];
extern const int iconCount;
extern const Image hand;
extern const int handSpotX;
extern const int handSpotY;
extern const Image penHand;
extern const Image logo;

} // namespace picturepixels
