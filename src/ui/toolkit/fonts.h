#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace tk {

// The Windows font names the program uses are not installed here. A font asked for by
// one of them lists the local stand-in first, so the font database finds it at once
// instead of searching for a family it does not have, and keeps the Windows name
// after it: that is the name the font reports.
QStringList fontFamilies(const QString &name);
QFont fontByName(const QString &name, double points, bool bold = false);
QString fontName(const QFont &font);

// The same stand-ins for fonts asked for by name alone (as the printer's are).
void installFontSubstitutes();

} // namespace tk
