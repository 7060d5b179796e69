#include "core/names.h"

#include <QSet>
#include <QTest>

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
};

void TestNames::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("readme.txt") << QStringLiteral("readme.txt");
    QTest::newRow("accents") << QByteArray("perch\xc3\xa9.txt") << QStringLiteral("perché.txt");
    QTest::newRow("latin1 byte") << QByteArray("caf\xe9") << QStringLiteral("caf\uFFFDE9");
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << QStringLiteral("a\uFFFD80z");
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\uFFFDC0\uFFFDAF");
    QTest::newRow("surrogate encoded") << QByteArray("\xed\xa0\x80") << QStringLiteral("\uFFFDED\uFFFDA0\uFFFD80");
    QTest::newRow("truncated at end") << QByteArray("x\xe2\x82") << QStringLiteral("x\uFFFDE2\uFFFD82");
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
    QTest::newRow("noncharacter U+FFFE is valid") << QByteArray("\xef\xbf\xbe") << QStringLiteral("\uFFFE");
    QTest::newRow("leading blanks") << QByteArray("  x ") << QStringLiteral("  x ");
}

void TestNames::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(tk::nameToText(bytes), text);
    QCOMPARE(tk::textToName(text), bytes);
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
        texts.insert(tk::nameToText(n));
    QCOMPARE(texts.size(), names.size());
}

void TestNames::visible_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("a b") << QStringLiteral("a b");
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
        << QStringLiteral("abc\u27E8U+202E\u27E9txt.exe") << QStringLiteral("abc\u27E8\u27E8U+202E\u27E9txt.exe");
    QTest::newRow("lone brackets") << QStringLiteral("\u27E8a\u27E9") << QStringLiteral("\u27E8\u27E8a\u27E9");
    QTest::newRow("bracket before a format character")
        << QStringLiteral("\u27E8\u200B") << QStringLiteral("\u27E8\u27E8\u27E8U+200B\u27E9");

    // Visible characters next to them stay as they are.
    QTest::newRow("hebrew stays") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt")
                                  << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt");
    QTest::newRow("combining accent stays") << QStringLiteral("e\u0301.txt") << QStringLiteral("e\u0301.txt");
    QTest::newRow("emoji stays") << QStringLiteral("\U0001F4C4.pdf") << QStringLiteral("\U0001F4C4.pdf");
    QTest::newRow("no-break space stays") << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b");
    QTest::newRow("narrow no-break space stays") << QStringLiteral("a\u202Fb") << QStringLiteral("a\u202Fb");
    QTest::newRow("angle quotation marks stay") << QStringLiteral("\u2039a\u203A") << QStringLiteral("\u2039a\u203A");

    // Spaces: visible only when they are the whole line.
    QTest::newRow("one space") << QStringLiteral(" ") << QStringLiteral("\u2423");
    QTest::newRow("three spaces") << QStringLiteral("   ") << QStringLiteral("\u2423\u2423\u2423");
    QTest::newRow("inner spaces") << QStringLiteral("a  b") << QStringLiteral("a  b");
    QTest::newRow("leading and trailing spaces") << QStringLiteral("  x ") << QStringLiteral("  x ");
    QTest::newRow("spaces and a tab") << QStringLiteral(" \t ") << QStringLiteral(" \u2409 ");
    QTest::newRow("spaces and a zero width space")
        << QStringLiteral(" \u200B ") << QStringLiteral(" \u27E8U+200B\u27E9 ");
    QTest::newRow("no-break spaces alone") << QStringLiteral("\u00A0\u00A0") << QStringLiteral("\u00A0\u00A0");
}

void TestNames::formatCharacters()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(tk::visibleText(line), shown);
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
        const QString v = tk::visibleText(n);
        QVERIFY2(!shown.contains(v), qPrintable(v));
        shown.insert(v);
        // Nothing left that draws as nothing or turns the text around.
        for (QChar c : v) {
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
    QCOMPARE(tk::visibleText(line), shown);
}

QTEST_APPLESS_MAIN(TestNames)
#include "tst_names.moc"
