#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tk {

// File names on Linux are bytes. The controls show and hand out text, so every name
// goes through this pair, which is lossless both ways: valid UTF-8 is decoded as it
// is; a byte that is not part of valid UTF-8 becomes U+FFFD followed by its two hex
// digits ("caf\xE9" -> "caf�E9"); a U+FFFD already in a name is doubled so the two
// can never be confused.
QString nameToText(QByteArrayView name);
QByteArray textToName(const QString &text);

// How a line is drawn on screen or paper: control characters become their visible
// Control Pictures (U+2400 block) so nothing is invisible or breaks a row.
QString visibleText(const QString &line);

} // namespace tk
