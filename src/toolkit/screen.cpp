/*
 * Converts twips to whole pixels by the primary screen's logical DPI, unless setTwipsPerPixel set
 * a positive override; with no screen or no positive DPI it uses 15 twips a pixel.
 */
#include "toolkit/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace tk {

namespace {
float overrideX = 0;
float overrideY = 0;

float fromDpi(qreal dpi)
{
    // 1440 twips make an inch, so 144 dpi gives 1440 / 144 = 10 twips a pixel.
    return dpi > 0 ? float(1440.0 / dpi) : 15.0f;
}
} // namespace

float Screen::twipsPerPixelX()
{
    if (overrideX > 0)
        return overrideX;
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? fromDpi(s->logicalDotsPerInchX()) : 15.0f;
}

float Screen::twipsPerPixelY()
{
    if (overrideY > 0)
        return overrideY;
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? fromDpi(s->logicalDotsPerInchY()) : 15.0f;
}

void Screen::setTwipsPerPixel(float x, float y)
{
    overrideX = x;
    overrideY = y;
}

int twipsToPixelsX(double twips)
{
    // Halves round away from zero: 22.5 twips at 15 a pixel is 1.5, giving 2.
    return int(std::lround(twips / Screen::twipsPerPixelX()));
}

int twipsToPixelsY(double twips)
{
    return int(std::lround(twips / Screen::twipsPerPixelY()));
}

} // namespace tk
