/*
 * Tests core name coding and visible forms. nameToText and textToName must round-trip raw byte
 * names, including bytes that are not UTF-8. visibleText marks controls, invisible and
 * direction-changing characters, spaces other than a single inner blank, stray or overstacked
 * marks, and characters the font hook calls uncovered. Two local helpers restate the visible
 * form's rules: decodeShown reads a form back, and hiddenIn finds anything still hidden in it.
 * lookAlikesDecodeBack uses them to prove that each form shows nothing hidden, decodes to its
 * exact bytes and differs from its look-alike. cleanup clears the font hook after every test
 * function.
 */
#include "core/names.h"

#include <QSet>
#include <QTest>
#include <QThread>

#include <optional>

class TestNames : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void distinctNamesStayDistinct();
    void visible_data();
    void visible();
    void formatCharacters_data();
    void formatCharacters();
    void visibleFormsStayDistinct();
    void lookAlikesDecodeBack_data();
    void lookAlikesDecodeBack();
    void plainLinesAreShared_data();
    void plainLinesAreShared();
    void uncoveredCharacters_data();
    void uncoveredCharacters();
    void cleanup();
};

namespace {

// The visible form read back by the README's table, written here on its own: a
// Control Picture of U+2400..U+241F is that control, U+2421 is DEL, "␣" is a
// space, "⟨U+hex⟩" is that code point, any other character is itself. Whatever
// the table never produces (another Control Picture, a malformed code) fails.
std::optional<QString> decodeShown(const QString &shown)
{
    QString name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i].unicode();
        // A Control Picture maps back by subtracting 0x2400: U+2409 gives 0x09, a tab, and U+240D
        // gives a carriage return.
        if (c >= 0x2400 && c <= 0x241F)
            name += QChar(char16_t(c - 0x2400));
        else if (c == 0x2421)
            name += QChar(u'\x7F');
        else if (c == 0x2423)
            name += QChar(u' ');
        else if (c >= 0x2400 && c <= 0x2426)
            return std::nullopt;
        else if (c == 0x27E8) {
            // The closing bracket is searched for from the opening one, and the two characters
            // right after the opening bracket must be "U+".
            const qsizetype close = shown.indexOf(QChar(0x27E9), i);
            if (close < 0 || shown.mid(i + 1, 2) != QLatin1String("U+"))
                return std::nullopt;
            const QString hex = shown.mid(i + 3, close - i - 3);
            bool ok = false;
            const uint code = hex.toUInt(&ok, 16);
            // The hex must be 4 to 6 uppercase digits and no more than 0x10FFFF. For example,
            // "⟨U+E0100⟩" gives the five digits "E0100", while a lowercase "e0100" is rejected.
            if (!ok || hex.size() < 4 || hex.size() > 6 || hex != hex.toUpper() || code > 0x10FFFF)
                return std::nullopt;
            // A code above 0xFFFF needs a surrogate pair, so it is built from UCS-4. The uint is
            // read as one char32_t, which has the same 32-bit size.
            if (code > 0xFFFF)
                name += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            else
                name += QChar(char16_t(code));
            // The loop's ++i then steps past the closing bracket.
            i = close;
        } else {
            // This covers a lone closing bracket, U+FFFD and the halves of a surrogate pair, which
            // meet again in the output.
            name += QChar(c);
        }
    }
    return name;
}

// Characters that fonts draw as nothing or as a blank: the braille blank, Hangul
// fillers, the combining grapheme joiner, variation selectors.
bool drawsAsNothing(char32_t c)
{
    // The range U+E0000 to U+E0FFF takes in both the tag characters and the supplementary
    // variation selectors, such as U+E0100.
    return c == 0x2800 || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x034F
        || (c >= 0x180B && c <= 0x180F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Nothing in a visible form draws as nothing, as a blank that could be two, turns
// the text around or climbs out of its row.
QString hiddenIn(const QString &shown)
{
    // A plain blank at either end or next to another blank cannot be counted by eye, so the
    // visible form must have shown it as an open box, U+2423.
    if (shown.startsWith(u' ') || shown.endsWith(u' ') || shown.contains(QLatin1String("  ")))
        return QStringLiteral("blank at an end or doubled");
    // stacked counts nonspacing marks in a row and goes back to 0 on any other character, so each
    // letter starts a fresh count.
    int stacked = 0;
    // Working on UCS-4 checks supplementary characters, such as U+E0100, whole rather than as
    // surrogate halves.
    for (const char32_t c : shown.toUcs4()) {
        stacked = QChar::category(c) == QChar::Mark_NonSpacing ? stacked + 1 : 0;
        if (stacked > core::MaxStackedMarks)
            return QStringLiteral("marks stacked");
        // This test comes before the category switch because some of these characters have letter,
        // symbol or mark categories and would pass the switch.
        if (drawsAsNothing(c))
            return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        switch (QChar::category(c)) {
        case QChar::Other_Format:
        case QChar::Other_Control:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        // U+0020 is the only space separator allowed; no-break, ideographic and other spaces must
        // already be shown by code point.
        case QChar::Separator_Space:
            if (c != u' ')
                return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            break;
        default:
            break;
        }
    }
    return {};
}

} // namespace

void TestNames::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("readme.txt") << QStringLiteral("readme.txt");
    QTest::newRow("accents") << QByteArray("perch\xc3\xa9.txt") << QStringLiteral("perché.txt");
    // Each byte that is not part of valid UTF-8 becomes U+FFFD followed by its two uppercase hex
    // digits: "caf\xe9" becomes "caf", then U+FFFD, then "E9".
    QTest::newRow("latin1 byte") << QByteArray("caf\xe9") << QStringLiteral("caf\uFFFDE9");
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << QStringLiteral("a\uFFFD80z");
    // Overlong, surrogate, truncated and out-of-range sequences are coded byte by byte, so each
    // byte gets its own U+FFFD and hex pair.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\uFFFDC0\uFFFDAF");
    QTest::newRow("surrogate encoded") << QByteArray("\xed\xa0\x80") << QStringLiteral("\uFFFDED\uFFFDA0\uFFFD80");
    QTest::newRow("truncated at end") << QByteArray("x\xe2\x82") << QStringLiteral("x\uFFFDE2\uFFFD82");
    // A genuine U+FFFD in a name is written twice, so it cannot be read as the start of a coded
    // byte: "a", U+FFFD, "E9" becomes "a", U+FFFD, U+FFFD, "E9".
    QTest::newRow("literal U+FFFD") << QByteArray("a\xef\xbf\xbd"
                                                  "E9")
                                    << QStringLiteral("a\uFFFD\uFFFDE9");
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x93\x84.pdf") << QStringLiteral("\U0001F4C4.pdf");
    QTest::newRow("control chars") << QByteArray("a\r\nb\tc") << QStringLiteral("a\r\nb\tc");
    QTest::newRow("leading byte order mark") << QByteArray("\xef\xbb\xbf"
                                                           "a")
                                             << QStringLiteral("\uFEFFa");
    QTest::newRow("byte order mark before a bad byte")
        << QByteArray("\xef\xbb\xbf\xff") << QStringLiteral("\uFEFF\uFFFDFF");
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << QStringLiteral("\uFFFDE0\uFFFD80\uFFFDAF");
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                   << QStringLiteral("\uFFFDF4\uFFFD90\uFFFD80\uFFFD80");
    // U+FFFE is well-formed UTF-8, so it passes through as itself and is not coded byte by byte.
    QTest::newRow("noncharacter U+FFFE is valid") << QByteArray("\xef\xbf\xbe") << QStringLiteral("\uFFFE");
    QTest::newRow("leading blanks") << QByteArray("  x ") << QStringLiteral("  x ");
}

void TestNames::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(core::nameToText(bytes), text);
    // textToName must invert nameToText exactly, since files are opened again by the bytes it
    // gives back.
    QCOMPARE(core::textToName(text), bytes);
}

void TestNames::distinctNamesStayDistinct()
{
    // Names that would look alike after a lossy decode.
    const QList<QByteArray> names{"caf\xe9", "caf\xc3\xa9",
                                  "caf\xef\xbf\xbd"
                                  "E9",
                                  "caf\xef\xbf\xbd", "caf\xe8"};
    QSet<QString> texts;
    for (const QByteArray &n : names)
        texts.insert(core::nameToText(n));
    // Five names must give five texts. For example, "caf\xe9" gives "caf", U+FFFD, "E9", while the
    // literal U+FFFD followed by "E9" gives "caf", U+FFFD, U+FFFD, "E9".
    QCOMPARE(texts.size(), names.size());
}

void TestNames::visible_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("a b") << QStringLiteral("a b");
    // A C0 control shows as the Control Picture at U+2400 plus its code, so a tab (0x09) becomes
    // U+2409.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\u2409b");
    QTest::newRow("cr lf") << QStringLiteral("a\r\nb") << QStringLiteral("a\u240D\u240Ab");
    QTest::newRow("del") << QStringLiteral("\x7f") << QStringLiteral("\u2421");
    QTest::newRow("empty stays empty") << QString() << QString();
}

void TestNames::formatCharacters_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");

    // Each of these is drawn as nothing or reorders its neighbours.
    const struct
    {
        const char *row;
        char16_t c;
        const char *code;
    } invisible[] = {
        {"left-to-right embedding", 0x202A, "202A"},    {"right-to-left embedding", 0x202B, "202B"},
        {"pop directional formatting", 0x202C, "202C"}, {"left-to-right override", 0x202D, "202D"},
        {"right-to-left override", 0x202E, "202E"},     {"left-to-right isolate", 0x2066, "2066"},
        {"right-to-left isolate", 0x2067, "2067"},      {"first strong isolate", 0x2068, "2068"},
        {"pop directional isolate", 0x2069, "2069"},    {"left-to-right mark", 0x200E, "200E"},
        {"right-to-left mark", 0x200F, "200F"},         {"arabic letter mark", 0x061C, "061C"},
        {"zero width space", 0x200B, "200B"},           {"zero width non-joiner", 0x200C, "200C"},
        {"zero width joiner", 0x200D, "200D"},          {"word joiner", 0x2060, "2060"},
        {"zero width no-break space", 0xFEFF, "FEFF"},  {"line separator", 0x2028, "2028"},
        {"paragraph separator", 0x2029, "2029"},        {"soft hyphen", 0x00AD, "00AD"},
        {"next line (C1 control)", 0x0085, "0085"},
    };
    // Each character yields two rows, one between "a" and "b" and one alone. Both expect the code
    // point written as ⟨U+ followed by four uppercase hex digits and ⟩.
    for (const auto &f : invisible) {
        const QString code = QStringLiteral("\u27E8U+") + QLatin1String(f.code) + QStringLiteral("\u27E9");
        QTest::newRow(f.row) << QStringLiteral("a") + QChar(f.c) + QStringLiteral("b")
                             << QStringLiteral("a") + code + QStringLiteral("b");
        QTest::addRow("%s alone", f.row) << QString(QChar(f.c)) << code;
    }

    QTest::newRow("override spoofing an extension")
        << QStringLiteral("abc\u202Etxt.exe") << QStringLiteral("abc\u27E8U+202E\u27E9txt.exe");
    QTest::newRow("isolate pair around a word")
        << QStringLiteral("x\u2067abc\u2069.pdf") << QStringLiteral("x\u27E8U+2067\u27E9abc\u27E8U+2069\u27E9.pdf");
    QTest::newRow("with a control character")
        << QStringLiteral("\t\u200B\r") << QStringLiteral("\u2409\u27E8U+200B\u27E9\u240D");
    QTest::newRow("byte order mark at the start")
        << QStringLiteral("\uFEFFnota.txt") << QStringLiteral("\u27E8U+FEFF\u27E9nota.txt");

    // A real bracket is doubled: the name spelling the visible form out differs from it.
    QTest::newRow("name spelling the form out")
        << QStringLiteral("abc\u27E8U+202E\u27E9txt.exe") << QStringLiteral("abc\u27E8U+27E8\u27E9U+202E\u27E9txt.exe");
    QTest::newRow("lone brackets") << QStringLiteral("\u27E8a\u27E9") << QStringLiteral("\u27E8U+27E8\u27E9a\u27E9");
    QTest::newRow("bracket before a format character")
        << QStringLiteral("\u27E8\u200B") << QStringLiteral("\u27E8U+27E8\u27E9\u27E8U+200B\u27E9");

    // Visible characters next to them stay as they are.
    QTest::newRow("hebrew stays") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt")
                                  << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt");
    QTest::newRow("combining accent stays") << QStringLiteral("e\u0301.txt") << QStringLiteral("e\u0301.txt");
    QTest::newRow("emoji stays") << QStringLiteral("\U0001F4C4.pdf") << QStringLiteral("\U0001F4C4.pdf");
    QTest::newRow("angle quotation marks stay") << QStringLiteral("\u2039a\u203A") << QStringLiteral("\u2039a\u203A");

    // Spaces: one between visible characters is itself; any other is marked.
    QTest::newRow("one space") << QStringLiteral(" ") << QStringLiteral("\u2423");
    // A name made only of blanks has no visible character for a blank to sit between, so every
    // blank in it is marked.
    QTest::newRow("three spaces") << QStringLiteral("   ") << QStringLiteral("\u2423\u2423\u2423");
    QTest::newRow("one inner space") << QStringLiteral("a b c") << QStringLiteral("a b c");
    QTest::newRow("inner spaces") << QStringLiteral("a  b") << QStringLiteral("a\u2423\u2423b");
    QTest::newRow("leading and trailing spaces") << QStringLiteral("  x ") << QStringLiteral("\u2423\u2423x\u2423");
    QTest::newRow("spaces and a tab") << QStringLiteral(" \t ") << QStringLiteral("\u2423\u2409\u2423");
    // The blank sits between two marked characters and stays plain, so a marked character counts
    // as visible on either side.
    QTest::newRow("space between marked characters")
        << QStringLiteral("\t \u200B") << QStringLiteral("\u2409 \u27E8U+200B\u27E9");
    QTest::newRow("spaces and a zero width space")
        << QStringLiteral(" \u200B ") << QStringLiteral("\u2423\u27E8U+200B\u27E9\u2423");
    // No-break and other spaces are always shown by code point, even a single one between letters.
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << QStringLiteral("a\u27E8U+00A0\u27E9b");
    QTest::newRow("narrow no-break space") << QStringLiteral("a\u202Fb") << QStringLiteral("a\u27E8U+202F\u27E9b");
    QTest::newRow("no-break spaces alone")
        << QStringLiteral("\u00A0\u00A0") << QStringLiteral("\u27E8U+00A0\u27E9\u27E8U+00A0\u27E9");
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << QStringLiteral("\u27E8U+3000\u27E9");
    QTest::newRow("en quad") << QStringLiteral("a\u2000b") << QStringLiteral("a\u27E8U+2000\u27E9b");

    // Characters no font draws as anything, by ICU's property.
    QTest::newRow("combining grapheme joiner") << QStringLiteral("a\u034Fb") << QStringLiteral("a\u27E8U+034F\u27E9b");
    QTest::newRow("emoji variation selector")
        << QStringLiteral("\u2764\uFE0F") << QStringLiteral("\u2764\u27E8U+FE0F\u27E9");
    QTest::newRow("mongolian variation selector")
        << QStringLiteral("\u1820\u180B") << QStringLiteral("\u1820\u27E8U+180B\u27E9");
    QTest::newRow("supplementary variation selector")
        << QStringLiteral("a\U000E0100") << QStringLiteral("a\u27E8U+E0100\u27E9");
    QTest::newRow("tag characters") << QStringLiteral("\U0001F3F4\U000E0067\U000E007F")
                                    << QStringLiteral("\U0001F3F4\u27E8U+E0067\u27E9\u27E8U+E007F\u27E9");
    // The expected code is uppercased to match the form's hex digits, for example ⟨U+3164⟩.
    for (const char16_t filler : {u'\u115F', u'\u1160', u'\u3164', u'\uFFA0'})
        QTest::addRow("hangul filler %04X", unsigned(filler))
            << QString(QChar(filler)) + QStringLiteral(".txt")
            << QStringLiteral("\u27E8U+%1\u27E9.txt").arg(QString::number(filler, 16).toUpper());
    QTest::newRow("unassigned code point") << QStringLiteral("a\u0378") << QStringLiteral("a\u27E8U+0378\u27E9");
    // A lone surrogate shows by its own code point rather than being replaced.
    QTest::newRow("lone surrogate") << QString(QChar(u'\xD800')) << QStringLiteral("\u27E8U+D800\u27E9");

    // The marks' own characters, held by a name, show by code point.
    QTest::newRow("open box") << QStringLiteral("a\u2423b") << QStringLiteral("a\u27E8U+2423\u27E9b");
    QTest::newRow("control picture") << QStringLiteral("sym\u2401") << QStringLiteral("sym\u27E8U+2401\u27E9");
    QTest::newRow("last control picture") << QStringLiteral("\u2426") << QStringLiteral("\u27E8U+2426\u27E9");
    // A closing bracket and U+FFFD stay as themselves; only the opening bracket begins a code, and
    // U+FFFD is already part of the name coding.
    QTest::newRow("closing bracket stays") << QStringLiteral("a\u27E9") << QStringLiteral("a\u27E9");
    QTest::newRow("replacement character stays") << QStringLiteral("caf\uFFFDE9") << QStringLiteral("caf\uFFFDE9");

    // Nonspacing marks: a few on a letter, none on nothing or on a blank.
    QTest::newRow("vietnamese two marks") << QStringLiteral("e\u0323\u0302") << QStringLiteral("e\u0323\u0302");
    QTest::newRow("three marks stay") << QStringLiteral("W\u0301\u0301\u0301") << QStringLiteral("W\u0301\u0301\u0301");
    // The three marks on W stay, but the fourth one in a row shows by code point, and the "x"
    // after it is untouched.
    QTest::newRow("the fourth mark by code point")
        << QStringLiteral("W\u0301\u0301\u0301\u0300x") << QStringLiteral("W\u0301\u0301\u0301\u27E8U+0300\u27E9x");
    QTest::newRow("marks count again on the next letter")
        << QStringLiteral("a\u0301\u0301\u0301b\u0301") << QStringLiteral("a\u0301\u0301\u0301b\u0301");
    // A mark with no base character, or with a plain blank as its base, shows by code point. A
    // blank marked as an open box can carry one, as the last row shows.
    QTest::newRow("mark at the start") << QStringLiteral("\u0301a") << QStringLiteral("\u27E8U+0301\u27E9a");
    QTest::newRow("mark on a space") << QStringLiteral("a \u0301b") << QStringLiteral("a \u27E8U+0301\u27E9b");
    QTest::newRow("mark on a marked space") << QStringLiteral(" \u0301") << QStringLiteral("\u2423\u0301");
}

void TestNames::formatCharacters()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(core::visibleText(line), shown);
}

void TestNames::visibleFormsStayDistinct()
{
    // Names that look alike, or empty, when their invisible characters are not shown.
    const QStringList names{
        QString(),
        QStringLiteral(" "),
        QStringLiteral("  "),
        QStringLiteral("abcexe.txt"),
        QStringLiteral("abc\u202Etxt.exe"),
        QStringLiteral("abc\u202Dtxt.exe"),
        QStringLiteral("abc\u27E8U+202E\u27E9txt.exe"),
        QStringLiteral("abc\u27E8\u27E8U+202E\u27E9txt.exe"),
        QStringLiteral("abc\u27E8\u202Etxt.exe"),
        QStringLiteral("ab"),
        QStringLiteral("a\u200Bb"),
        QStringLiteral("a\u200Cb"),
        QStringLiteral("a\u200Db"),
        QStringLiteral("a\u2060b"),
        QStringLiteral("a\uFEFFb"),
        QStringLiteral("a\u00ADb"),
        QStringLiteral("a\u200B\u200Bb"),
        QStringLiteral("a\u2028b"),
    };
    QSet<QString> shown;
    for (const QString &n : names) {
        const QString v = core::visibleText(n);
        // No two forms may collide, and none may be empty but the empty name's own, so
        // alike-looking names stay apart once shown.
        QVERIFY2(!shown.contains(v), qPrintable(v));
        shown.insert(v);
        // Nothing left that draws as nothing or turns the text around.
        for (QChar c : v) {
            // The check runs per UTF-16 unit, so a supplementary character appears here as two
            // surrogate units and is not tested by these categories.
            QVERIFY2(
                c.category() != QChar::Other_Format && c.category() != QChar::Other_Control
                    && c.category() != QChar::Separator_Line && c.category() != QChar::Separator_Paragraph,
                qPrintable(QStringLiteral("U+%1 left in \"%2\"").arg(c.unicode(), 4, 16, QLatin1Char('0')).arg(v)));
        }
    }
}

void TestNames::visible()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(core::visibleText(line), shown);
}

void TestNames::lookAlikesDecodeBack_data()
{
    // Pairs of file names, as bytes, that print or show alike unless every blank,
    // invisible character and mark symbol is told.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("lookAlike");
    // Twenty marks against nineteen: both are past the stacking limit, so the extra marks show by
    // code point and the two forms differ in how many they hold.
    const QString W20 = QStringLiteral("W") + QStringLiteral("\u0301").repeated(20);
    const struct
    {
        const char *row;
        QString name;
        QString lookAlike;
    } pairs[] = {
        {"trailing blank", QStringLiteral("rapporto.txt "), QStringLiteral("rapporto.txt")},
        {"leading blank", QStringLiteral(" rapporto.txt"), QStringLiteral("rapporto.txt")},
        {"no-break space against a space", QStringLiteral("a\u00A0b"), QStringLiteral("a b")},
        {"ideographic space against a space", QStringLiteral("a\u3000b"), QStringLiteral("a b")},
        {"narrow against plain no-break space", QStringLiteral("a\u202Fb"), QStringLiteral("a\u00A0b")},
        {"control against its picture", QStringLiteral("sym\x01.txt"), QStringLiteral("sym\u2401.txt")},
        {"delete against its picture", QStringLiteral("x\x7f"), QStringLiteral("x\u2421")},
        {"two blanks against two open boxes", QStringLiteral("a  b"), QStringLiteral("a\u2423\u2423b")},
        {"only blanks against open boxes", QStringLiteral("  "), QStringLiteral("\u2423\u2423")},
        {"one blank against one open box", QStringLiteral(" "), QStringLiteral("\u2423")},
        {"hebrew turned around", QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt"),
         QStringLiteral("txt.\u05E9\u05DC\u05D5\u05DD")},
        {"only no-break spaces against blanks", QStringLiteral("\u00A0\u00A0"), QStringLiteral("  ")},
        {"only an ideographic space against a blank", QStringLiteral("\u3000"), QStringLiteral(" ")},
        {"combining grapheme joiner", QStringLiteral("a\u034Fb"), QStringLiteral("ab")},
        {"emoji variation selector", QStringLiteral("\u2764\uFE0F.txt"), QStringLiteral("\u2764.txt")},
        {"mongolian variation selector", QStringLiteral("\u1820\u180B"), QStringLiteral("\u1820")},
        {"supplementary variation selector", QStringLiteral("a\U000E0100"), QStringLiteral("a")},
        {"tag characters", QStringLiteral("\U0001F3F4\U000E0067\U000E007F"), QStringLiteral("\U0001F3F4")},
        {"hangul choseong filler", QStringLiteral("\u115F.txt"), QStringLiteral(".txt")},
        {"hangul jungseong filler", QStringLiteral("a\u1160b"), QStringLiteral("ab")},
        {"braille blank against a blank", QStringLiteral("a\u2800b"), QStringLiteral("a b")},
        {"hangul filler against a blank", QStringLiteral("x\u3164y"), QStringLiteral("x y")},
        {"halfwidth hangul filler", QStringLiteral("\uFFA0"), QStringLiteral("\u3164")},
        {"twenty accents on W", W20, W20.chopped(1)},
        {"mark on nothing against a spacing accent", QStringLiteral("\u0301a"), QStringLiteral("\u00B4a")},
        {"mark on a blank against a spacing accent", QStringLiteral("a \u0301b"), QStringLiteral("a \u00B4b")},
        {"override against its code spelled out", QStringLiteral("abc\u202Etxt.exe"),
         QStringLiteral("abc\u27E8U+202E\u27E9txt.exe")},
        {"bracket code against the blank it names", QStringLiteral("\u27E8U+00A0\u27E9"), QStringLiteral("\u00A0")},
        {"open box against a blank between letters", QStringLiteral("a\u2423b"), QStringLiteral("a b")},
        {"line separator against nothing", QStringLiteral("a\u2028"), QStringLiteral("a")},
        {"soft hyphen", QStringLiteral("ab\u00AD"), QStringLiteral("ab")},
        {"cr lf against its pictures", QStringLiteral("a\r\n"), QStringLiteral("a\u240D\u240A")},
    };
    // Each pair is stored as UTF-8 bytes, so it goes through the same name coding as a real file
    // name.
    for (const auto &p : pairs)
        QTest::newRow(p.row) << p.name.toUtf8() << p.lookAlike.toUtf8();

    // Bytes that are not UTF-8, through the name coding.
    QTest::newRow("invalid byte against its accent") << QByteArray("caf\xe9") << QByteArray("caf\xc3\xa9");
    QTest::newRow("invalid byte against its coding spelled out")
        << QByteArray("caf\xe9") << QStringLiteral("caf\uFFFDE9").toUtf8();
    QTest::newRow("invalid byte against a blank") << QByteArray("a\xa0z") << QByteArray("a\xc2\xa0z");
}

void TestNames::lookAlikesDecodeBack()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, lookAlike);
    QStringList shown;
    for (const QByteArray &bytes : {name, lookAlike}) {
        // The full path runs from bytes through nameToText and then visibleText. The form must be
        // non-empty and free of anything hiddenIn finds, and decodeShown followed by textToName
        // must give the starting bytes back.
        const QString form = core::visibleText(core::nameToText(bytes));
        QVERIFY2(!form.isEmpty(), "an empty row");
        QVERIFY2(hiddenIn(form).isEmpty(), qPrintable(hiddenIn(form) + QStringLiteral(" in ") + form));
        const std::optional<QString> decoded = decodeShown(form);
        QVERIFY2(decoded, qPrintable(form));
        QCOMPARE(core::textToName(*decoded), bytes);
        shown << form;
    }
    // Distinct look-alikes must end up with distinct forms; the failure message prints the shared
    // form.
    QVERIFY2(shown[0] != shown[1], qPrintable(shown[0]));
}

void TestNames::plainLinesAreShared_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("ascii") << QStringLiteral("readme.txt");
    QTest::newRow("single inner spaces") << QStringLiteral("foto delle vacanze 2026.jpg");
    QTest::newRow("accents") << QStringLiteral("perché è così.txt");
    QTest::newRow("hebrew") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt");
    QTest::newRow("emoji") << QStringLiteral("\U0001F4C4.pdf");
}

void TestNames::plainLinesAreShared()
{
    QFETCH(QString, line);
    const QString shown = core::visibleText(line);
    QCOMPARE(shown, line);
    // Equal data pointers show that visibleText hands back the caller's shared string, with no
    // copy, when nothing in it needs marking.
    QCOMPARE(shown.constData(), line.constData());
}

void TestNames::uncoveredCharacters_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii is never asked") << QStringLiteral("readme.txt") << QStringLiteral("readme.txt");
    QTest::newRow("covered accents") << QStringLiteral("perch\u00E9.txt") << QStringLiteral("perch\u00E9.txt");
    QTest::newRow("devanagari") << QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947.txt")
                                << QStringLiteral(
                                       "\u27E8U+0928\u27E9\u27E8U+092E\u27E9\u27E8U+0938\u27E9\u27E8U+094D\u27E9"
                                       "\u27E8U+0924\u27E9\u27E8U+0947\u27E9.txt");
    QTest::newRow("emoji between letters") << QStringLiteral("a\U0001F600b") << QStringLiteral("a\u27E8U+1F600\u27E9b");
    QTest::newRow("uncovered mark on a covered letter")
        << QStringLiteral("e\u20DD") << QStringLiteral("e\u27E8U+20DD\u27E9");
    QTest::newRow("marked characters are not asked")
        << QStringLiteral(" \t\u00A0") << QStringLiteral("\u2423\u2409\u27E8U+00A0\u27E9");
}

void TestNames::uncoveredCharacters()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    // Fonts for Latin-1 only, asked from the thread a print runs on.
    std::atomic<int> asciiAsked = 0;
    // The hook treats every code point below 0x100 as covered and counts every question about
    // ASCII; the test expects none, so ASCII characters must never be asked about.
    core::setFontCoverage([&asciiAsked](char32_t c) {
        if (c < 0x80)
            ++asciiAsked;
        return c < 0x100;
    });
    QString onThread;
    // The thread is joined with wait before onThread is read, so the string is never touched by
    // two threads at once.
    QScopedPointer<QThread> print(QThread::create([&] { onThread = core::visibleText(line); }));
    print->start();
    QVERIFY(print->wait());
    QCOMPARE(onThread, shown);
    QCOMPARE(core::visibleText(line), shown);
    QCOMPARE(asciiAsked.load(), 0);

    // An empty function clears the hook, after which the Devanagari letter marked in the row above
    // shows as itself.
    core::setFontCoverage({});
    QCOMPARE(core::visibleText(QStringLiteral("\u0928.txt")), QStringLiteral("\u0928.txt"));
}

void TestNames::cleanup()
{
    // Qt Test runs cleanup after every test function, even one that failed part-way, so a hook
    // left by uncoveredCharacters cannot reach a later test.
    core::setFontCoverage({});
}

// No application object is created; the tests need only core code and a plain thread.
QTEST_APPLESS_MAIN(TestNames)
#include "tst_names.moc"
