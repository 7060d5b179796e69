/*
 * Tests printing::makeDocument and printing::fontSizeFromText under an Italian default locale. The
 * lines cases check that each document starts with the title, an empty line and the Rule, followed
 * by the list entries, with asTyped giving one flag per printed line. The fontSettings cases check
 * that the font name is kept exactly and that a size written with a comma or a point is parsed, up
 * to 1638 inclusive. The unusableSizes cases check that both functions throw core::Error for bad
 * size text, with a message that says why.
 */
#include "printing/printdocument.h"

#include "core/failure.h"

#include <QLocale>
#include <QTest>

using printing::PrintSettings;
using core::ListLine;

namespace {

// The separator line expected third in every document, after the title and an empty line.
const QString Rule = QStringLiteral("##########################################");

// Wraps a string as a Text entry, which the document prints as a name, so its asTyped flag is
// false.
ListLine text(const QString &t)
{
    return ListLine{t, ListLine::Text};
}

// A LineBreak entry; the folder-block row shows it becomes two empty lines, both printed as typed.
const ListLine Break{QStringLiteral("\r\n"), ListLine::LineBreak};

} // namespace

class TestPrintDocument : public QObject
{
    Q_OBJECT
private slots:
    // initTestCase runs before any data function, so "8,5" is read with the Italian decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void lines_data();
    void lines();
    void fontSettings_data();
    void fontSettings();
    void unusableSizes_data();
    void unusableSizes();
};

void TestPrintDocument::lines_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<ListLine>>("list");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<std::vector<bool>>("asTyped"); // which lines print as they are, not as names

    // The three header lines (title, empty line, Rule) are always printed as typed.
    const std::vector<bool> head{true, true, true};
    QTest::newRow("untouched title, empty list")
        << "Dai un titolo alla lista" << QList<ListLine>{} << QStringList{"Dai un titolo alla lista", "", Rule} << head;
    QTest::newRow("empty title: two empty lines, then the rule")
        << "" << QList<ListLine>{} << QStringList{"", "", Rule} << head;
    QTest::newRow("a title of blanks and marks is the user's own")
        << "   ⟨A⟩ ␣" << QList<ListLine>{} << QStringList{"   ⟨A⟩ ␣", "", Rule} << head;
    // Five entries give nine lines: three header lines, then the dashes and the path as names,
    // then the Break as two typed empty lines, then two names.
    QTest::newRow("a folder block: its line break prints as two empty lines")
        << "Foto" << QList<ListLine>{text(QString(70, u'-')), text("/home/u/Foto"), Break, text("a.jpg"), text("b.jpg")}
        << QStringList{"Foto", "", Rule, QString(70, u'-'), "/home/u/Foto", "", "", "a.jpg", "b.jpg"}
        << std::vector<bool>{true, true, true, false, false, true, true, false, false};
    // A name holding CR LF is one name and one line; the layout draws its controls.
    QTest::newRow("a name holding CR LF stays one line")
        << "T" << QList<ListLine>{text("cr\r\nlf.txt")} << QStringList{"T", "", Rule, "cr\r\nlf.txt"}
        << std::vector<bool>{true, true, true, false};
    // The Text entry "\r\n" is flagged false; only the Break after it yields the two true flags.
    QTest::newRow("a name that is CR LF alone is a name")
        << "T" << QList<ListLine>{text("\r\n"), Break} << QStringList{"T", "", Rule, "\r\n", "", ""}
        << std::vector<bool>{true, true, true, false, true, true};
    QTest::newRow("a title holding CR LF stays one line")
        << "a\r\nb" << QList<ListLine>{} << QStringList{"a\r\nb", "", Rule} << head;
    QTest::newRow("empty lines and blanks kept")
        << "T" << QList<ListLine>{text(""), text("  ")} << QStringList{"T", "", Rule, "", "  "}
        << std::vector<bool>{true, true, true, false, false};
    // More lines than a 16-bit count holds: every one, in order.
    QList<ListLine> many;
    QStringList manyLines{"Tutto", "", Rule};
    // 32768 is one more than a signed 16-bit count can hold.
    for (int i = 0; i < 32768; ++i) {
        const QString name = QStringLiteral("f%1").arg(i);
        many << text(name);
        manyLines << name;
    }
    std::vector<bool> manyTyped = head;
    // Pads the three true header flags with false, one per name, for 32771 entries.
    manyTyped.resize(manyLines.size(), false);
    QTest::newRow("a list longer than a 16-bit count, whole") << "Tutto" << many << manyLines << manyTyped;
}

void TestPrintDocument::lines()
{
    QFETCH(QString, title);
    QFETCH(QList<ListLine>, list);
    QFETCH(QStringList, expected);
    // Font and size are fixed here, so only the title and the list vary between rows.
    const printing::PrintDocument doc = printing::makeDocument(PrintSettings{"Arial", "8", title}, list);
    QCOMPARE(doc.lines, expected);
    QFETCH(std::vector<bool>, asTyped);
    // A plain equality check, since the flags are a std::vector<bool> and not a Qt type.
    QVERIFY(doc.asTyped == asTyped);
}

void TestPrintDocument::fontSettings_data()
{
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<float>("size");

    QTest::newRow("a listed font, 12") << "Times New Roman"
                                       << "12" << 12.0f;
    QTest::newRow("no font chosen") << ""
                                    << "8" << 8.0f;
    QTest::newRow("typed name kept as typed, blanks too") << " mio Font "
                                                          << "10" << 10.0f;
    QTest::newRow("Italian decimal comma") << "Arial"
                                           << "8,5" << 8.5f;
    QTest::newRow("decimal point") << "Arial"
                                   << "9.5" << 9.5f;
    // 1637 and 1638 both pass while 1638,5 fails below, so the upper bound is inclusive.
    QTest::newRow("just under the limit") << "Arial"
                                          << "1637" << 1637.0f;
    QTest::newRow("at the limit") << "Arial"
                                  << "1638" << 1638.0f;
}

void TestPrintDocument::fontSettings()
{
    QFETCH(QString, fontName);
    QFETCH(QString, sizeText);
    QFETCH(float, size);
    const printing::PrintDocument doc = printing::makeDocument(PrintSettings{fontName, sizeText, "T"}, {});
    QCOMPARE(doc.fontName, fontName);
    QCOMPARE(doc.fontSize, size);
    // The standalone parser must give the same value that makeDocument stored.
    QCOMPARE(printing::fontSizeFromText(sizeText), size);
}

void TestPrintDocument::unusableSizes_data()
{
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<QString>("reason");

    QTest::newRow("letters") << "ab"
                             << "non è un numero";
    // Empty text, letters and a lone sign get the not-a-number message; numeric text out of range
    // gets the range message.
    QTest::newRow("empty") << ""
                           << "non è un numero";
    QTest::newRow("lone sign") << "-"
                               << "non è un numero";
    QTest::newRow("zero") << "0"
                          << "maggiore di zero e non oltre 1638";
    QTest::newRow("negative") << "-8"
                              << "maggiore di zero e non oltre 1638";
    QTest::newRow("just over the limit") << "1638,5"
                                         << "maggiore di zero e non oltre 1638";
    // "1e4" is read as 10000, so it is rejected by range rather than as text.
    QTest::newRow("far over the limit") << "1e4"
                                        << "maggiore di zero e non oltre 1638";
}

void TestPrintDocument::unusableSizes()
{
    QFETCH(QString, sizeText);
    QFETCH(QString, reason);
    // Round 0 goes through makeDocument with a non-empty list, round 1 through fontSizeFromText
    // alone; both must throw.
    for (int round = 0; round < 2; ++round) {
        try {
            if (round == 0)
                printing::makeDocument(PrintSettings{"Arial", sizeText, "T"}, {text("riga")});
            else
                printing::fontSizeFromText(sizeText);
            // Reached only when neither call threw.
            QFAIL("an unusable size was taken");
        } catch (const core::Error &e) {
            // Only core::Error is caught; its message is shown if it lacks the reason.
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }
}

// No application object is created; these tests call only plain functions.
QTEST_APPLESS_MAIN(TestPrintDocument)
#include "tst_printdocument.moc"
