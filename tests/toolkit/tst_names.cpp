/*
 * Tests the two-way mapping between raw name bytes and display text. Well-formed UTF-8 decodes as
 * usual, while each byte outside valid UTF-8 becomes U+FFFD followed by its value in two
 * upper-case hex digits, and textToName must give back exactly the original bytes. A real U+FFFD
 * in a name comes out doubled, so the names listed in distinctNamesStayDistinct each decode to
 * different text. visibleText, tested apart, turns control characters into visible symbols.
 */
#include "toolkit/names.h"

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
};

void TestNames::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("readme.txt") << QStringLiteral("readme.txt");
    QTest::newRow("accents") << QByteArray("perch\xc3\xa9.txt") << QStringLiteral("perché.txt");
    // A lone byte that cannot start a UTF-8 sequence, here E9, becomes U+FFFD followed by "E9".
    QTest::newRow("latin1 byte") << QByteArray("caf\xe9") << QStringLiteral("caf\uFFFDE9");
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << QStringLiteral("a\uFFFD80z");
    // Overlong forms, encoded surrogates, values past U+10FFFF and cut-off sequences are not
    // decoded at all: each of their bytes is escaped on its own, even a lead byte that looks
    // valid.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\uFFFDC0\uFFFDAF");
    QTest::newRow("surrogate encoded") << QByteArray("\xed\xa0\x80") << QStringLiteral("\uFFFDED\uFFFDA0\uFFFD80");
    QTest::newRow("truncated at end") << QByteArray("x\xe2\x82") << QStringLiteral("x\uFFFDE2\uFFFD82");
    // A real U+FFFD comes out as two of them, so it cannot be read back as the escape of byte E9
    // that "latin1 byte" produces from different bytes.
    QTest::newRow("literal U+FFFD") << QByteArray("a\xef\xbf\xbd"
                                                  "E9")
                                    << QStringLiteral("a\uFFFD\uFFFDE9");
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x93\x84.pdf") << QStringLiteral("\U0001F4C4.pdf");
    QTest::newRow("control chars") << QByteArray("a\r\nb\tc") << QStringLiteral("a\r\nb\tc");
    // A byte order mark is kept as the character U+FEFF, not dropped, so the round trip restores
    // its three bytes.
    QTest::newRow("leading byte order mark") << QByteArray("\xef\xbb\xbf"
                                                           "a")
                                             << QStringLiteral("\uFEFFa");
    QTest::newRow("byte order mark before a bad byte")
        << QByteArray("\xef\xbb\xbf\xff") << QStringLiteral("\uFEFF\uFFFDFF");
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << QStringLiteral("\uFFFDE0\uFFFD80\uFFFDAF");
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                   << QStringLiteral("\uFFFDF4\uFFFD90\uFFFD80\uFFFD80");
    // Noncharacters are still valid UTF-8 and decode normally, unlike the invalid sequences above.
    QTest::newRow("noncharacter U+FFFE is valid") << QByteArray("\xef\xbf\xbe") << QStringLiteral("\uFFFE");
    QTest::newRow("leading blanks") << QByteArray("  x ") << QStringLiteral("  x ");
}

// Both directions run on the same row, so every escape must read back to exactly the bytes it came
// from.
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
    // The set keeps only distinct texts, so equal sizes mean that no two of the names decoded
    // alike.
    QCOMPARE(texts.size(), names.size());
}

void TestNames::visible_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("a b") << QStringLiteral("a b");
    // Control characters map to their Unicode Control Pictures: tab to U+2409, CR to U+240D, LF to
    // U+240A and DEL to U+2421, while a plain space stays as it is.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\u2409b");
    QTest::newRow("cr lf") << QStringLiteral("a\r\nb") << QStringLiteral("a\u240D\u240Ab");
    QTest::newRow("del") << QStringLiteral("\x7f") << QStringLiteral("\u2421");
}

void TestNames::visible()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(tk::visibleText(line), shown);
}

// No application object is created, since only strings are handled.
QTEST_APPLESS_MAIN(TestNames)
#include "tst_names.moc"
