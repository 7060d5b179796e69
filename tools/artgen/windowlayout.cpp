#include "windowlayout.h"

#include "ui/layout.h"

namespace artwork {

QRect controlRect(const QString &name)
{
    // The picture is drawn at 96 dots per inch: 15 twips to a pixel.
    constexpr int TwipsPerPixel = 15;
    const layout::Place *place = layout::find(name.toStdString());
    if (!place)
        return {};
    // A control in the print settings frame is placed from the frame's corner.
    const layout::Place *frame = layout::find("printSettingsFrame");
    const int left = place->left + (place->inPrintSettings ? frame->left : 0);
    const int top = place->top + (place->inPrintSettings ? frame->top : 0);
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, place->width / TwipsPerPixel,
                 place->height / TwipsPerPixel);
}

} // namespace artwork
