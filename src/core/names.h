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

// How a line is drawn on screen or paper, so nothing in it is invisible, breaks a
// row or turns the text around: control characters become their Control Pictures
// (U+2400 block); other controls and the invisible format characters (zero-width
// spaces and joiners, direction marks, embeddings, overrides and isolates, line and
// paragraph separators, soft hyphen, byte order mark) become their code point as
// "⟨U+202E⟩", and a real "⟨" is doubled so the form stays unambiguous. A line made
// only of spaces shows each as "␣", so it is not taken for an empty line.
QString visibleText(const QString &line);

} // namespace tk
