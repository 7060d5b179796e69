#include "toolkit/names.h"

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
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && line[i].unicode() >= 0x20 && line[i].unicode() != 0x7F)
        ++i;
    if (i == n)
        return line;
    QString out = line;
    for (; i < n; ++i) {
        const char16_t c = out[i].unicode();
        if (c < 0x20)
            out[i] = QChar(char16_t(0x2400 + c));
        else if (c == 0x7F)
            out[i] = QChar(char16_t(0x2421));
    }
    return out;
}

} // namespace tk
