#include "printing/fonts.h"

namespace printing {

QFont fontByName(const QString &name, double points, bool bold)
{
    QFont f(name);
    // Without a hint fontconfig's last resort may be a serif or symbol face.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace printing
