/*
 * Checks that a folder's block in the print list is a separator, the folder path as text, one line
 * break, then each name as text. The block is built the way the add button fills the list:
 * folderBlockHead's lines are appended one by one, then all names go in through one appendText
 * call. The result is compared both through the list's snapshot and row by row through kindAt.
 */
#include "core/listline.h"
#include "core/textlistmodel.h"

#include <QTest>

using core::folderBlockHead;
using core::ListLine;
using core::TextListModel;

namespace {

// Makes an expected Text row from a UTF-8 literal, so names and paths are expected as text even
// when they hold CR LF.
ListLine text(const char *t)
{
    return ListLine{QString::fromUtf8(t), ListLine::Text};
}

// The block's own empty line; only this row has the LineBreak kind.
const ListLine Break{QStringLiteral("\r\n"), ListLine::LineBreak};
const ListLine Separator = text("----------------------------------------------------------------------");

} // namespace

class TestPrintList : public QObject
{
    Q_OBJECT
private slots:
    void folderBlock_data();
    void folderBlock();
};

void TestPrintList::folderBlock_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<ListLine>>("expected");

    QTest::newRow("two names, in the order given")
        << "/home/utente/Documenti" << QStringList{"b.txt", "a.txt"}
        << QList<ListLine>{Separator, text("/home/utente/Documenti"), Break, text("b.txt"), text("a.txt")};
    // An empty name list adds no rows, so the block is only its three head lines.
    QTest::newRow("no names: three lines")
        << "/tmp" << QStringList{} << QList<ListLine>{Separator, text("/tmp"), Break};
    QTest::newRow("the root") << "/" << QStringList{"x"} << QList<ListLine>{Separator, text("/"), Break, text("x")};
    // A name is text whatever it holds; only the block's own empty line is a break.
    QTest::newRow("names holding CR LF") << "/srv/strano" << QStringList{"cr\r\nlf.txt", "\r\n", "  spazi ", "tab\t"}
                                         << QList<ListLine>{
                                                Separator,    text("/srv/strano"), Break,        text("cr\r\nlf.txt"),
                                                text("\r\n"), text("  spazi "),    text("tab\t")};
    // The expected path is split into two literals so that the hex escape ends before "E9".
    QTest::newRow("a path with odd characters") << "/home/u/caf\uFFFDE9" << QStringList{"perché.odt"}
                                                << QList<ListLine>{Separator,
                                                                   text("/home/u/caf\xEF\xBF\xBD"
                                                                        "E9"),
                                                                   Break, text("perché.odt")};
}

void TestPrintList::folderBlock()
{
    QFETCH(QString, path);
    QFETCH(QStringList, names);
    QFETCH(QList<ListLine>, expected);
    // As "Aggiungi alla lista >>>" fills the print list: the head line by line, then
    // the names as one shared part.
    TextListModel list;
    // Each head line keeps the kind folderBlockHead gave it.
    for (const ListLine &line : folderBlockHead(path))
        list.append(line.text, line.kind);
    list.appendText(names);
    QCOMPARE(list.snapshot().lines(), expected);
    // The kinds are also read back from the model one row at a time, not only through the
    // snapshot.
    for (qsizetype row = 0; row < expected.size(); ++row)
        QCOMPARE(list.kindAt(row), expected[row].kind);
}

QTEST_GUILESS_MAIN(TestPrintList)
#include "tst_printlist.moc"
