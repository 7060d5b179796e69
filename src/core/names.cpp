#include "core/names.h"

#include <QStringDecoder>

#include <unicode/utf8.h>

#include <algorithm>

namespace tk {

namespace {

constexpr char16_t Replacement = 0xFFFD;

// The character of the valid UTF-8 sequence at `at` and its length in bytes, or a
// length of 0 if the bytes there are not one.
struct Sequence
{
    char32_t character = 0;
    int length = 0;
};

Sequence sequenceAt(QByteArrayView name, qsizetype at)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(name.constData() + at);
    const int32_t available = int32_t(std::min<qsizetype>(name.size() - at, 4));
    int32_t next = 0;
    UChar32 c;
    U8_NEXT(bytes, next, available, c);
    return c < 0 ? Sequence{} : Sequence{char32_t(c), next};
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// Characters that draw as nothing, or move or join the text around them, are drawn
// as their code point between mathematical angle brackets, "⟨U+202E⟩": a form that
// reads as a code and not as part of a name (a name with U+202E could otherwise
// pass for another, "abc" U+202E "txt.exe" showing as "abcexe.txt"). The brackets
// are rare in names, are in DejaVu and Symbola (the print's fallback fonts), and a
// real "⟨" in a name is doubled, as U+FFFD is in nameToText, so no two names look
// alike.
constexpr char16_t OpenMark = 0x27E8;
constexpr char16_t CloseMark = 0x27E9;
// U+2423 OPEN BOX, the usual sign for a typed space; DejaVu has it.
constexpr char16_t SpaceSymbol = 0x2423;

enum class Drawn { Itself, Picture, CodePoint, Doubled };

Drawn drawnAs(char16_t c)
{
    if (c < 0x20 || c == 0x7F)
        return Drawn::Picture; // C0 controls have Control Pictures (U+2400 block)
    if (c < 0x7F)
        return Drawn::Itself;
    if (c <= 0x9F)
        return Drawn::CodePoint; // C1 controls have no picture of their own
    if (c < 0x00AD)
        return Drawn::Itself;
    switch (c) {
    case 0x00AD: // soft hyphen: nothing unless a line breaks there
    case 0x061C: // Arabic letter mark
    case 0x180E: // Mongolian vowel separator
    case 0xFEFF: // zero-width no-break space, byte order mark
        return Drawn::CodePoint;
    case OpenMark:
        return Drawn::Doubled;
    default:
        break;
    }
    // Zero-width spaces and joiners, direction marks, line and paragraph separators
    // (a layout would start a new line there), embeddings and overrides, word
    // joiner, invisible operators, isolates and the other format controls after them.
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F))
        return Drawn::CodePoint;
    return Drawn::Itself;
}

} // namespace

QString nameToText(QByteArrayView name)
{
    // Plain ASCII, the usual case in big folders, needs no decoder.
    const char *bytes = name.data();
    qsizetype i = 0;
    while (i < name.size() && uchar(bytes[i]) < 0x80)
        ++i;
    if (i == name.size())
        return QString::fromLatin1(bytes, name.size());

    // Most names are valid UTF-8 without U+FFFD: decoded as they are, a leading BOM kept.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString plain = utf8.decode(name);
    if (!utf8.hasError() && !plain.contains(QChar(Replacement)))
        return plain;

    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(name.size() + 8);
    for (qsizetype at = 0; at < name.size();) {
        const Sequence seq = sequenceAt(name, at);
        const auto byte = uchar(name[at]);
        if (seq.length == 0) {
            out += QChar(Replacement);
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xF]);
            ++at;
            continue;
        }
        // Appended as the character it is: a decoder would drop a byte order mark.
        if (seq.character == Replacement) {
            out += QChar(Replacement);
            out += QChar(Replacement);
        } else if (QChar::requiresSurrogates(seq.character)) {
            out += QChar(QChar::highSurrogate(seq.character));
            out += QChar(QChar::lowSurrogate(seq.character));
        } else {
            out += QChar(char16_t(seq.character));
        }
        at += seq.length;
    }
    return out;
}

QByteArray textToName(const QString &text)
{
    if (!text.contains(QChar(Replacement)))
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QChar(Replacement))
            continue;
        out += QStringView(text).mid(start, i - start).toUtf8();
        if (i + 1 < text.size() && text[i + 1] == QChar(Replacement)) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out += char(QStringView(text).mid(i + 1, 2).toUInt(nullptr, 16));
            i += 2;
        } else {
            // A lone U+FFFD typed by hand: keep it as the character it is.
            out += "\xEF\xBF\xBD";
        }
        start = i + 1;
    }
    out += QStringView(text).mid(start).toUtf8();
    return out;
}

QString visibleText(const QString &line)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    bool onlySpaces = true;
    for (; i < n; ++i) {
        const char16_t c = line[i].unicode();
        if (c != u' ')
            onlySpaces = false;
        if (drawnAs(c) != Drawn::Itself)
            break;
    }
    if (i == n) {
        // Spaces alone would print as an empty row, like a block's line break.
        return n > 0 && onlySpaces ? QString(n, QChar(SpaceSymbol)) : line;
    }

    QString out;
    out.reserve(n + 16);
    out += QStringView(line).first(i);
    for (; i < n; ++i) {
        const char16_t c = line[i].unicode();
        switch (drawnAs(c)) {
        case Drawn::Itself:
            out += QChar(c);
            break;
        case Drawn::Picture:
            out += QChar(char16_t(c == 0x7F ? 0x2421 : 0x2400 + c));
            break;
        case Drawn::Doubled:
            out += QChar(c);
            out += QChar(c);
            break;
        case Drawn::CodePoint:
            out += QChar(OpenMark);
            out += QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
            out += QChar(CloseMark);
            break;
        }
    }
    return out;
}

} // namespace tk
