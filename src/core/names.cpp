#include "core/names.h"

#include <QStringDecoder>

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace core {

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

// Characters that draw as nothing, as a blank, or move or join the text around
// them are drawn as their code point between mathematical angle brackets,
// "⟨U+202E⟩": a form that reads as a code and not as part of a name (a name with
// U+202E could otherwise pass for another, "abc" U+202E "txt.exe" showing as
// "abcexe.txt"). The brackets are rare in names and are in DejaVu and Symbola (the
// print's fallback fonts). A real "⟨" in a name, and a real Control Picture or
// "␣", shows by code point too, so the form decodes back to one name.
constexpr char16_t OpenMark = 0x27E8;
constexpr char16_t CloseMark = 0x27E9;
// U+2423 OPEN BOX, the usual sign for a typed space; DejaVu has it.
constexpr char16_t SpaceSymbol = 0x2423;

using Coverage = std::function<bool(char32_t)>;
std::atomic<const Coverage *> installedCoverage{nullptr};

// The marks' own characters, and the braille blank, which is a symbol to Unicode
// but draws as a blank in every font.
bool isMarkSymbolOrBlank(char32_t c)
{
    return (c >= 0x2400 && c <= 0x2426) || c == OpenMark || c == 0x2800;
}

enum class Kind { Shown, Hidden, Mark };

// Hidden: draws as nothing or as a blank, or changes the layout of the text around
// it. Mark: a nonspacing mark, drawn on the character before it. The general
// category decides all but the letters and marks that ICU counts default-ignorable
// (Hangul fillers, variation selectors, U+034F), so most characters cost one look-up.
Kind kindOf(char32_t c)
{
    switch (u_charType(UChar32(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED: // noncharacters too: a box in every font, all alike
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return Kind::Hidden;
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
        return u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ? Kind::Hidden : Kind::Mark;
    case U_OTHER_LETTER:
        return u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ? Kind::Hidden : Kind::Shown;
    default:
        return Kind::Shown;
    }
}

void appendCodePoint(QString &out, char32_t c)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    char16_t text[12];
    int n = 0;
    text[n++] = OpenMark;
    text[n++] = u'U';
    text[n++] = u'+';
    int digits = 4;
    while (digits < 6 && (c >> (4 * digits)) != 0)
        ++digits;
    for (int d = digits - 1; d >= 0; --d)
        text[n++] = hex[(c >> (4 * d)) & 0xF];
    text[n++] = CloseMark;
    out.append(QStringView(text, n));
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
    const auto *text = reinterpret_cast<const char16_t *>(line.constData());
    const qsizetype n = line.size();
    const Coverage *covers = installedCoverage.load(std::memory_order_acquire);

    // What the next nonspacing mark is drawn on, and how many are on it already.
    enum class Base { None, Blank, Visible } base = Base::None;
    int marks = 0;

    QString out; // begun at the first character not shown as itself
    bool changed = false;
    qsizetype kept = 0; // start of the characters shown as themselves, not yet in out
    auto replace = [&](qsizetype at, qsizetype next) -> QString & {
        if (!changed) {
            out.reserve(n + 16);
            changed = true;
        }
        out.append(QStringView(text + kept, at - kept));
        kept = next;
        return out;
    };

    for (qsizetype i = 0; i < n;) {
        const char16_t unit = text[i];
        if (unit > 0x20 && unit < 0x7F) {
            base = Base::Visible;
            marks = 0;
            ++i;
            continue;
        }
        if (unit == u' ') {
            // One space between visible characters is itself; any other is marked.
            if (i == 0 || i + 1 == n || text[i - 1] == u' ' || text[i + 1] == u' ') {
                replace(i, i + 1) += QChar(SpaceSymbol);
                base = Base::Visible;
            } else {
                base = Base::Blank;
            }
            marks = 0;
            ++i;
            continue;
        }
        if (unit < 0x20 || unit == 0x7F) {
            replace(i, i + 1) += QChar(char16_t(unit == 0x7F ? 0x2421 : 0x2400 + unit));
            base = Base::Visible;
            marks = 0;
            ++i;
            continue;
        }

        qsizetype next = i;
        char32_t c;
        U16_NEXT(text, next, n, c);
        const Kind kind = isMarkSymbolOrBlank(c) ? Kind::Hidden : kindOf(c);
        bool asCodePoint;
        if (kind == Kind::Hidden) {
            asCodePoint = true;
            marks = 0;
        } else if (kind == Kind::Mark) {
            // A mark on nothing or on a blank looks like a character of its own; the
            // marks past the limit would climb into the rows around.
            asCodePoint = base != Base::Visible || ++marks > MaxStackedMarks || (covers && !(*covers)(c));
            if (asCodePoint && marks <= MaxStackedMarks)
                marks = 0;
        } else {
            asCodePoint = covers && !(*covers)(c);
            marks = 0;
        }
        if (asCodePoint)
            appendCodePoint(replace(i, next), c);
        base = Base::Visible;
        i = next;
    }
    if (!changed)
        return line;
    out.append(QStringView(text + kept, n - kept));
    return out;
}

void setFontCoverage(std::function<bool(char32_t)> covers)
{
    // Every hook installed stays alive to the end of the process, so a line being
    // made visible on another thread never calls one that is gone.
    static std::mutex mutex;
    static auto *installed = new std::vector<std::unique_ptr<const Coverage>>;
    const std::lock_guard lock(mutex);
    const Coverage *current = nullptr;
    if (covers) {
        installed->push_back(std::make_unique<const Coverage>(std::move(covers)));
        current = installed->back().get();
    }
    installedCoverage.store(current, std::memory_order_release);
}

} // namespace core
