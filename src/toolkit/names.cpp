#include "toolkit/names.h"

namespace tk {

namespace {

constexpr char16_t Replacement = 0xFFFD;

// Length of the valid UTF-8 sequence at p, or 0 if the bytes there are not one.
int validSequence(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int len;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (end - p < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

} // namespace

QString nameToText(const QByteArray &name)
{
    const auto *p = reinterpret_cast<const unsigned char *>(name.constData());
    const auto *end = p + name.size();

    // Fast path: most names are valid UTF-8 without U+FFFD (EF BF BD).
    bool plain = true;
    for (const unsigned char *q = p; q < end;) {
        if (*q < 0x80) {
            ++q;
            continue;
        }
        const int len = validSequence(q, end);
        if (len == 0 || (len == 3 && q[0] == 0xEF && q[1] == 0xBF && q[2] == 0xBD)) {
            plain = false;
            break;
        }
        q += len;
    }
    if (plain)
        return QString::fromUtf8(name);

    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(name.size() + 8);
    for (const unsigned char *q = p; q < end;) {
        const int len = validSequence(q, end);
        if (len == 0) {
            out += QChar(Replacement);
            out += QLatin1Char(hex[*q >> 4]);
            out += QLatin1Char(hex[*q & 0xF]);
            ++q;
        } else if (len == 3 && q[0] == 0xEF && q[1] == 0xBF && q[2] == 0xBD) {
            out += QChar(Replacement);
            out += QChar(Replacement);
            q += 3;
        } else {
            out += QString::fromUtf8(reinterpret_cast<const char *>(q), len);
            q += len;
        }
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
