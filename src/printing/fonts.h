#pragma once

#include <QFont>
#include <QString>

namespace printing {

// The font of a name the user typed or chose, kept as given: the font reports that
// name, and fontconfig picks the face that draws it (the named font when it is
// installed, otherwise its metric-compatible stand-in from fontconfig's aliases, such
// as Liberation Sans for Arial; a name it does not know gets a sans face). The window
// shows its controls and lists in fonts asked for this way; the printer takes the same
// name through fontconfig's fallback order (fontcatalog.h).
QFont fontByName(const QString &name, double points, bool bold = false);

} // namespace printing
