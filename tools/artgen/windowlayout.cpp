#include "windowlayout.h"

namespace artwork {
namespace {

constexpr int kTwipsPerPixel = 15;

struct Row
{
    const char *name;
    bool inFrame2;
    int left, top, width, height; // twips
};

// The marked controls of the main window's layout, in twips as designed.
constexpr Row kRows[] = {
    {"Command5", false, 240, 6000, 2535, 255}, {"Text2", false, 2880, 5160, 6615, 375},
    {"Combo1", true, 840, 600, 1455, 315},     {"Command2", true, 1560, 240, 735, 255},
    {"Text1", true, 840, 210, 375, 285},       {"Command1", false, 240, 4155, 2535, 615},
    {"List1", false, 2880, 5640, 6615, 1740},  {"Command4", false, 240, 5640, 2535, 255},
    {"Dir1", false, 240, 1080, 2535, 3015},
};

// The frame's inside is taken to start at the frame's own top-left corner.
constexpr int kFrame2Left = 240;
constexpr int kFrame2Top = 6240;

} // namespace

QRect controlRect(const QString &name)
{
    for (const Row &row : kRows) {
        if (name != QLatin1String(row.name))
            continue;
        const int left = row.left + (row.inFrame2 ? kFrame2Left : 0);
        const int top = row.top + (row.inFrame2 ? kFrame2Top : 0);
        return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, row.width / kTwipsPerPixel,
                     row.height / kTwipsPerPixel);
    }
    return {};
}

} // namespace artwork
