#include "ui/region.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace region {

QRegion roundedRect(const QSize &size, int corner)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    // Built row by row, because Qt's own shapes miss the ellipse: a region from a
    // rounded QPainterPath goes through a polygon with whole-pixel corners and comes
    // out lopsided (left and right corners differ by up to two pixels), and a painted
    // path follows Bézier curves that are a pixel off in places. Here each row of a
    // corner keeps the pixels whose centre lies inside the ellipse, the same in all four.
    const double rx = std::min(corner, w) / 2.0;
    const double ry = std::min(corner, h) / 2.0;
    QRegion outline(0, 0, w, h);
    for (int row = 0; row + 0.5 < ry; ++row) {
        const double dy = (ry - (row + 0.5)) / ry;
        const int cut = int(std::lround(rx - rx * std::sqrt(1.0 - dy * dy)));
        for (int y : {row, h - 1 - row}) {
            outline -= QRect(0, y, cut, 1);
            outline -= QRect(w - cut, y, cut, 1);
        }
    }
    return outline;
}

void setOutline(QWidget *window, const QRegion &outline)
{
    if (outline.isEmpty())
        window->clearMask();
    else
        window->setMask(outline);
}

} // namespace region
