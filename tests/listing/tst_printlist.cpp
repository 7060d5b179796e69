/*
 * Tests the print list handlers: appending a block for the current folder, clearing the print
 * list, and carrying the tree's folder over to the file list. Each test builds a real folder,
 * changes the working directory into it and then constructs Controls, whose tree and file list
 * open there. A block is a rule of 70 dashes, the folder path, a line holding a carriage return
 * and line feed, then the file list's names, and block() rebuilds that shape for comparison.
 * Message boxes go to a hook that records each prompt and answers OK, so reported errors show up
 * in messages instead of waiting for a click.
 */
#include "fixture.h"

#include "listing/printlist.h"

#include "toolkit/controls.h"
#include "toolkit/dispatch.h"
#include "toolkit/folderviews.h"
#include "toolkit/msgbox.h"
#include "toolkit/names.h"
#include "toolkit/textlistmodel.h"

#include <QTest>
#include <unistd.h>

namespace {

// A file list whose reading breaks at one entry: the only way to make a toolkit
// operation fail in the middle of a block.
class BreakingFileList : public tk::FileListBox
{
public:
    // Index at which List throws; the default -1 is never a valid index, so reading never breaks
    // until a test sets it.
    int breakAt = -1;
    using tk::FileListBox::FileListBox;
    QString List(int index) const override
    {
        // Throwing here makes appendFolderBlock fail after it has already appended the names
        // before this index.
        if (index == breakAt)
            throw tk::Error(QStringLiteral("Lettura interrotta."));
        return tk::FileListBox::List(index);
    }
};

// The controls the print list handlers work on; the tree opens at the current folder.
struct Controls
{
    tk::CommandButton print{QStringLiteral("Stampa"), nullptr};
    tk::ListBox list{nullptr};
    tk::DirListBox tree{nullptr};
    BreakingFileList files{nullptr};
    Controls()
    {
        // Starts disabled so the tests can see whether appending a block enables it.
        print.Enabled(false);
        fixture::waitIdle(); // the tree and the file list have read the current folder
    }

    // Appends one block to the print list, with the path taken from the tree and the names from
    // the file list.
    void add() { listing::appendFolderBlock(print, list, tree, files); }
    // Reads the print list back row by row through its own accessors.
    QStringList lines() const
    {
        QStringList l;
        for (int i = 0; i < list.ListCount(); ++i)
            l << list.List(i);
        return l;
    }
};

QStringList block(const QString &path, const QStringList &names)
{
    // Three header lines, then the names: with two names a block has five lines, which is why
    // tests count 3 plus the names.
    return QStringList{QString(70, QLatin1Char('-')), path, QStringLiteral("\r\n")} + names;
}

} // namespace

class TestPrintList : public QObject
{
    Q_OBJECT
    QStringList messages;

private slots:
    void initTestCase()
    {
        // Every message box is answered with OK without being shown, and its prompt is kept so
        // tests can check which errors were reported.
        tk::setMsgBoxHook([this](const tk::MsgBoxCall &c) -> std::optional<int> {
            messages << c.prompt;
            return tk::vbOK;
        });
    }
    // Clearing before each test keeps one test's messages out of another's emptiness or count
    // checks.
    void init() { messages.clear(); }
    // Each test changes into its own fixture folder; going back to the root afterwards means no
    // test starts inside the previous test's folder.
    void cleanup() { QVERIFY(::chdir("/") == 0); }

    void blockLines_data();
    void blockLines();
    void blocksFollowEachOther();
    void printButtonStates_data();
    void printButtonStates();
    void treeMovedAfterCarryingOver();
    void failurePartWayKeepsPartialBlock();
    void folderCannotBeCarriedOver_data();
    void folderCannotBeCarriedOver();
    void folderWithoutExecutePermissionLists();
    void oddNamesAppendedExactly();
    void hundredThousandFiles();
};

void TestPrintList::blockLines_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QList<QByteArray>>("folders");
    QTest::addColumn<QStringList>("names");
    // Files are created unsorted and the expected names come back sorted; subfolders never appear
    // among the names.
    QTest::newRow("two files") << QList<QByteArray>{"b.txt", "a.txt"} << QList<QByteArray>{}
                               << QStringList{"a.txt", "b.txt"};
    QTest::newRow("empty folder") << QList<QByteArray>{} << QList<QByteArray>{} << QStringList{};
    QTest::newRow("only subfolders") << QList<QByteArray>{} << QList<QByteArray>{"x", "y"} << QStringList{};
    // The expected order keeps the hidden .config, puts img9 before img10 and leaves the subfolder
    // sub out.
    QTest::newRow("natural order, hidden too")
        << QList<QByteArray>{"img10.png", "img9.png", ".config", "Img1.png"} << QList<QByteArray>{"sub"}
        << QStringList{".config", "Img1.png", "img9.png", "img10.png"};
}

void TestPrintList::blockLines()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QList<QByteArray>, folders);
    QFETCH(QStringList, names);
    fixture::Folder f;
    f.files(files);
    f.folders(folders);
    QVERIFY(::chdir(f.path.constData()) == 0);
    Controls c;
    c.add();
    QCOMPARE(c.lines(), block(tk::nameToText(f.path), names));
    // Appending enables printing even when the block has no names, as the empty-folder rows show.
    QVERIFY(c.print.Enabled());
}

void TestPrintList::blocksFollowEachOther()
{
    fixture::Folder f;
    f.files({"one"});
    QVERIFY(::chdir(f.path.constData()) == 0);
    Controls c;
    c.add();
    // A selected row in the print list does not change where lines go.
    c.list.setCurrentIndex(c.list.model()->index(1, 0));
    c.add();
    const QStringList one = block(tk::nameToText(f.path), {"one"});
    // The two blocks are equal because the folder did not change between the appends.
    QCOMPARE(c.lines(), one + one);
}

void TestPrintList::printButtonStates_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("lines");
    // Each letter of actions is one step: a appends a block, any other letter clears the print
    // list.
    QTest::newRow("start") << "" << false << 0;
    QTest::newRow("clear at start") << "c" << false << 0;
    // One file gives four lines, the three header lines plus its name.
    QTest::newRow("add") << "a" << true << 4;
    // Clearing empties the list but leaves the print button as it was, so once a block was added
    // it stays enabled.
    QTest::newRow("add, clear") << "ac" << true << 0;
    QTest::newRow("add, clear, clear") << "acc" << true << 0;
    QTest::newRow("add, clear, add") << "aca" << true << 4;
}

void TestPrintList::printButtonStates()
{
    QFETCH(QString, actions);
    QFETCH(bool, enabled);
    QFETCH(int, lines);
    fixture::Folder f;
    f.files({"only"});
    QVERIFY(::chdir(f.path.constData()) == 0);
    Controls c;
    for (QChar a : actions) {
        if (a == u'a')
            c.add();
        else
            listing::clearPrintList(c.list);
    }
    QCOMPARE(c.print.Enabled(), enabled);
    QCOMPARE(c.list.ListCount(), lines);
}

void TestPrintList::treeMovedAfterCarryingOver()
{
    fixture::Folder f;
    f.folders({"a", "b"});
    fixture::makeFile(f / "a/from-a");
    fixture::makeFile(f / "b/from-b");
    QVERIFY(::chdir(f.path.constData()) == 0);
    Controls c;
    c.tree.open(f / "a");
    fixture::waitIdle();
    // Moves the file list to folder a; the tree is then opened at b without carrying it over.
    listing::carryFolderOver(c.tree, c.files);
    fixture::waitIdle();
    c.tree.open(f / "b");
    fixture::waitIdle();
    c.add();
    // The path is the tree's folder, the names the file list's.
    QCOMPARE(c.lines(), block(tk::nameToText(f / "b"), {"from-a"}));
}

void TestPrintList::failurePartWayKeepsPartialBlock()
{
    fixture::Folder f;
    f.files({"1", "2", "3", "4"});
    QVERIFY(::chdir(f.path.constData()) == 0);
    Controls c;
    c.add();
    // The second append reads names 1 and 2, then fails on index 2, the third name.
    c.files.breakAt = 2;
    // Runs through the toolkit dispatcher, which turns the thrown error into a message box that
    // the hook records.
    tk::dispatch([&] { c.add(); });
    QCOMPARE(messages, QStringList{"Lettura interrotta."});
    QVERIFY(c.print.Enabled());
    const QStringList full = block(tk::nameToText(f.path), {"1", "2", "3", "4"});
    // The first block stays whole; the second keeps its three header lines and the two names read
    // before the break, so 8 + 5 = 13 lines.
    QCOMPARE(c.lines(), full + full.mid(0, 3 + 2));
    QCOMPARE(c.list.model()->rowCount(), c.list.ListCount()); // the partial block is shown
}

void TestPrintList::folderCannotBeCarriedOver_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("removed after being opened") << "removed"
                                                << "non esiste più";
    QTest::newRow("no read permission") << "unreadable"
                                        << "permesso negato";
}

// Names can be read without the right to enter the folder: it lists like any other.
void TestPrintList::folderWithoutExecutePermissionLists()
{
    fixture::Folder f;
    f.folders({"target"});
    fixture::makeFile(f / "target/inside");
    QVERIFY(::chdir(f.path.constData()) == 0);
    Controls c;
    c.tree.open(f / "target");
    fixture::waitIdle();
    ::chmod((f / "target").constData(), 0644);
    fixture::asUser([&] {
        tk::dispatch([&] { listing::carryFolderOver(c.tree, c.files); });
        fixture::waitIdle();
    });
    ::chmod((f / "target").constData(), 0755);
    QVERIFY(messages.isEmpty());
    QCOMPARE(c.files.ListCount(), 1);
    QCOMPARE(c.files.List(0), QStringLiteral("inside"));
}

void TestPrintList::folderCannotBeCarriedOver()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    fixture::Folder f;
    f.folders({"target"});
    fixture::makeFile(f / "target/inside");
    f.files({"here"});
    QVERIFY(::chdir(f.path.constData()) == 0);
    Controls c;
    c.add();
    const QStringList before = c.lines();
    c.tree.open(f / "target");
    fixture::waitIdle();
    // Either the folder disappears after the tree opened it, or it keeps execute but loses read
    // permission (0311).
    if (fault == QLatin1String("removed")) {
        ::unlink((f / "target/inside").constData());
        QVERIFY(::rmdir((f / "target").constData()) == 0);
    } else {
        ::chmod((f / "target").constData(), 0311);
    }
    fixture::asUser([&] {
        tk::dispatch([&] { listing::carryFolderOver(c.tree, c.files); });
        fixture::waitIdle();
    });
    ::chmod((f / "target").constData(), 0755);
    // Exactly one message box, whose prompt must carry the reason text; the prompt is printed when
    // it does not.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(reason), qPrintable(messages[0]));
    // The file list keeps its folder and entries; the print list every line.
    QCOMPARE(c.files.Path(), tk::nameToText(f.path));
    QCOMPARE(c.files.ListCount(), 1);
    QCOMPARE(c.lines(), before);
    c.add();
    // The tree still points at target, so the next block takes its path from there but its names
    // from the unchanged file list.
    QCOMPARE(c.lines().mid(before.size()), block(tk::nameToText(f / "target"), {"here"}));
}

void TestPrintList::oddNamesAppendedExactly()
{
    fixture::Folder f;
    const QList<QByteArray> odd{"caf\xe9",
                                "a\r\nb",
                                "tab\t",
                                "  lead",
                                "\xef\xbf\xbd"
                                "E9",
                                "caf\xc3\xa9"};
    f.files(odd);
    QVERIFY(::chdir(f.path.constData()) == 0);
    Controls c;
    c.add();
    const QStringList l = c.lines();
    // Three header lines plus one line per name: six names give nine lines.
    QCOMPARE(l.size(), 3 + odd.size());
    // Compared as sets, so order does not matter, only that textToName turns each line back into
    // exactly the bytes on disk.
    QSet<QByteArray> back;
    for (const QString &name : l.mid(3))
        back.insert(tk::textToName(name));
    QCOMPARE(back, QSet<QByteArray>(odd.cbegin(), odd.cend()));
    for (const QByteArray &n : odd)
        ::unlink((f / n).constData());
}

void TestPrintList::hundredThousandFiles()
{
    fixture::Folder f;
    const QByteArray big = f / "big";
    fixture::makeFolder(big);
    for (int i = 0; i < 100000; ++i)
        fixture::makeFile(big + "/f" + QByteArray::number(i));
    QVERIFY(::chdir(big.constData()) == 0);
    Controls c;
    // The file list must have read every entry before the append is tried.
    QCOMPARE(c.files.ListCount(), 100000);
    tk::dispatch([&] { c.add(); });
    QVERIFY(messages.isEmpty());
    // 100000 names plus the three header lines; index 3 is the first name and 100002 the last.
    QCOMPARE(c.list.ListCount(), 100003);
    QCOMPARE(c.list.List(3), QStringLiteral("f0"));
    QCOMPARE(c.list.List(4), QStringLiteral("f1"));
    QCOMPARE(c.list.List(100002), QStringLiteral("f99999"));
    // The model has to show every row, not only the count the list reports.
    QCOMPARE(c.list.model()->rowCount(), 100003);
}

QTEST_MAIN(TestPrintList)
#include "tst_printlist.moc"
