/*
 * Turns the layout table's twips into pixels of the primary screen. Each axis divides twips by a
 * twips-per-pixel factor and rounds to the nearest pixel. The factor is the override when
 * positive, else the screen's logical DPI, else 15.
 */
#include "ui/layoutpixels.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace layout {

namespace {
// Zero or less means no override; setTwipsPerPixel sets both axes at once.
float overrideX = 0;
float overrideY = 0;

float fromDpi(qreal dpi)
{
    // At 96 dpi, 1440/96 gives 15; a DPI of zero or less also gives 15.
    return dpi > 0 ? float(1440.0 / dpi) : 15.0f;
}

float twipsPerPixelX()
{
    if (overrideX > 0)
        return overrideX;
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? fromDpi(s->logicalDotsPerInchX()) : 15.0f;
}

float twipsPerPixelY()
{
    if (overrideY > 0)
        return overrideY;
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? fromDpi(s->logicalDotsPerInchY()) : 15.0f;
}

int pixelsX(double twips)
{
    // For example, the window's 9885 twips at 15 twips per pixel give 659 pixels.
    return int(std::lround(twips / twipsPerPixelX()));
}

int pixelsY(double twips)
{
    return int(std::lround(twips / twipsPerPixelY()));
}
} // namespace


void setTwipsPerPixel(float x, float y)
{
    overrideX = x;
    overrideY = y;
}

QRect pixels(const Place &place)
{
    return QRect(pixelsX(place.left), pixelsY(place.top), pixelsX(place.width), pixelsY(place.height));
}

QSize windowPixels()
{
    return QSize(pixelsX(WindowWidth), pixelsY(WindowHeight));
}

QSize aboutPixels()
{
    return QSize(pixelsX(AboutWidth), pixelsY(AboutHeight));
}

int printListHeightOnFontChoicePixels()
{
    return pixelsY(PrintListHeightOnFontChoice);
}

} // namespace layout
