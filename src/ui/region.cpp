#include "ui/region.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace region {

QRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseW, int ellipseH)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const int w = right - left;
    const int h = bottom - top;
    if (w <= 0 || h <= 0)
        return {};
    const double rx = std::min(ellipseW, w) / 2.0;
    const double ry = std::min(ellipseH, h) / 2.0;
    if (rx < 1 || ry < 1)
        return QRegion(left, top, w, h);

    // One strip per pixel row inside the corners; each row keeps the pixels whose
    // centre lies inside the corner's ellipse.
    QRegion rgn;
    const int cornerRows = int(std::ceil(ry));
    auto inset = [&](int row) {
        const double dy = ry - (row + 0.5);
        if (dy <= 0)
            return 0;
        const double dx = rx * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (ry * ry)));
        return int(std::lround(rx - dx));
    };
    for (int row = 0; row < cornerRows && row < h; ++row) {
        const int in = inset(row);
        rgn += QRect(left + in, top + row, w - 2 * in, 1);
        rgn += QRect(left + in, top + h - 1 - row, w - 2 * in, 1);
    }
    if (h > 2 * cornerRows)
        rgn += QRect(left, top + cornerRows, w, h - 2 * cornerRows);
    return rgn;
}

void SetWindowRgn(QWidget *window, const QRegion &rgn, bool redraw)
{
    if (rgn.isEmpty())
        window->clearMask();
    else
        window->setMask(rgn);
    if (redraw)
        window->update();
}

} // namespace region
