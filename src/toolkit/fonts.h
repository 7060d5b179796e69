#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace tk {

// The Windows font names the program uses are not installed here. A font asked for by
// one of them lists the local stand-in first (a metric-compatible font, then a
// look-alike), so the font database finds it at once instead of searching for a
// family it does not have, and keeps the Windows name last: that is the name the
// font reports. The window and the printer both ask for fonts this way.
QStringList fontFamilies(const QString &name);
QFont fontByName(const QString &name, double points, bool bold = false);
QString fontName(const QFont &font);

} // namespace tk
