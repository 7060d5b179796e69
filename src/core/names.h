#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace core {

// File names on Linux are bytes. The controls show and hand out text, so every name
// goes through this pair, which is lossless both ways: valid UTF-8 is decoded as it
// is; a byte that is not part of valid UTF-8 becomes U+FFFD followed by its two hex
// digits ("caf\xE9" -> "caf�E9"); a U+FFFD already in a name is doubled so the two
// can never be confused.
QString nameToText(QByteArrayView name);
QByteArray textToName(const QString &text);

// How a file name or path is drawn on screen or paper, so that two names that are
// not canonically equivalent never look alike and no name looks empty. Each
// character shows as itself except:
// - C0 controls and DEL: their Control Picture (U+2400 + c, U+2421);
// - an ASCII space at either end of the line or next to another space: "␣" (U+2423);
// - its code point between brackets, "⟨U+202E⟩": default-ignorable characters,
//   other blanks (no-break, ideographic, ...), other controls and format
//   characters, separators, lone surrogates, unassigned code points, the braille
//   blank U+2800; the marks' own characters when a name holds them
//   (U+2400..U+2426, "⟨"); a nonspacing mark with no letter under it, or beyond
//   MaxStackedMarks on one letter; a character no installed font covers (see
//   setFontCoverage).
// A line that needs none of this is returned shared, without a copy. The title a
// user types is not a name and does not go through here.
QString visibleText(const QString &line);

// Nonspacing marks kept on one letter; further ones show by code point, so a
// name stays inside its row.
inline constexpr int MaxStackedMarks = 3;

// Tells visibleText which characters some installed font covers; characters
// outside ASCII that it reports uncovered show by code point. Without a hook, or
// after an empty one, every character counts as covered. Install it once at
// start: visibleText reads it from any thread, so the hook itself must be
// thread-safe (and fast: a print calls it for every non-ASCII character).
void setFontCoverage(std::function<bool(char32_t)> covers);

} // namespace core
