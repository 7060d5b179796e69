#include "ui/palette.h"

#include <QGuiApplication>
#include <QPalette>

namespace colours {

QColor tooltipBackground()
{
    return QGuiApplication::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
}

// Qt's palette has no desktop or title-bar role: the classic scheme's values.
QColor desktop()
{
    return QColor(0, 128, 128);
}

QColor inactiveCaption()
{
    return QColor(128, 128, 128);
}

} // namespace colours
