/*
 * Exercises the toolkit's list box, folder tree, file list, combo box, line edit and message boxes
 * through Qt Test. It drives them with simulated mouse and key input and checks both the widgets'
 * own accessors and what their item models hand to the view. initTestCase installs the widget
 * hooks once and replaces message boxes with a recorder that keeps each prompt in shownMessages
 * and answers Ok. init empties that record before each test, so a test can count the messages it
 * caused. Folder tests build a scratch tree with the fixture helpers, open it as the current
 * folder and call fixture::waitIdle before checking, because the tree and file list fill
 * themselves after construction. realMessageBoxes alone sets the recorder aside to show real
 * boxes.
 */
#include "fixture.h"

#include "toolkit/controls.h"
#include "core/dispatch.h"
#include "toolkit/folderviews.h"
#include "printing/fonts.h"
#include "toolkit/msgbox.h"
#include "core/names.h"
#include "core/textlistmodel.h"

#include <QApplication>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <unistd.h>

class TestControls : public QObject
{
    Q_OBJECT
    QStringList shownMessages;

    // Reads column 0 of every model row as text, top to bottom. The order checks compare against
    // this, with the root first and the open folder's children last.
    QStringList treeRows(const tk::FolderTree &tree)
    {
        QStringList rows;
        for (int i = 0; i < tree.model()->rowCount(); ++i)
            rows << tree.model()->index(i, 0).data().toString();
        return rows;
    }
    void doubleClickRow(tk::FolderTree &tree, int row)
    {
        // Lays the rows out first, as a shown window would have.
        tree.scrollTo(tree.model()->index(row, 0));
        // The rectangle is read after scrollTo, so the click lands on the row where it is laid out
        // now.
        const QRect r = tree.visualRect(tree.model()->index(row, 0));
        // The first press of a double-click comes as a click.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, r.center());
    }

private slots:
    // Runs once before all tests. The recording hook stays in place for every test except
    // realMessageBoxes, which puts it back when it ends.
    void initTestCase()
    {
        tk::installWidgetHooks(); // as every window does
        // Answering from the hook keeps a real box from opening, so no test blocks on a modal
        // dialog. The prompt is kept for tests that expect a failure message.
        tk::setMessageBoxHook([this](const tk::MessageBoxCall &c) -> std::optional<tk::MessageAnswer> {
            shownMessages << c.prompt;
            return tk::MessageAnswer::Ok;
        });
    }
    // shownMessages.size() then counts only the current test's messages.
    void init() { shownMessages.clear(); }

    void listBoxAppendsAtTheEnd();
    void listBoxBatchShowsOnceAtTheEnd();
    void listBoxCrLfLineIsAnEmptyRow();
    void listBoxIndexOutOfRange();
    void listBoxMixedAppendsKeepOrder_data();
    void listBoxMixedAppendsKeepOrder();
    void listBoxSharesAppendedNames();
    void listBoxRightToLeftNamesKeepTheirOrder_data();
    void listBoxRightToLeftNamesKeepTheirOrder();
    void listBoxFontName_data();
    void listBoxFontName();

    void treeStartsAtCurrentFolder();
    void treeShowsOpenFolder_data();
    void treeShowsOpenFolder();
    void treeClickHighlightsDoubleClickOpens();
    void treeEnterOpensAndAncestorsGoUp();
    void treeRoot();
    void treeFolderRemovedAfterShown();
    void treeOddFolderNamesOpen();
    // Uses the list box's rows, so both widgets are checked against the same pair of names.
    void treeRightToLeftNamesKeepTheirOrder_data() { listBoxRightToLeftNamesKeepTheirOrder_data(); }
    void treeRightToLeftNamesKeepTheirOrder();

    void fileListSwitchesFolder();
    void fileListFailureKeepsPreviousEntries();

    void textBoxFocusEventsOnlyForTheBox();
    void comboBoxKeepsTypedText_data();
    void comboBoxKeepsTypedText();
    void realMessageBoxes_data();
    void realMessageBoxes();
};

void TestControls::listBoxFontName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("drawnWith"); // the family fontconfig resolves it to
    // Without the real fonts, fontconfig's metric aliases stand in (fonts-liberation).
    QTest::newRow("Arial") << QStringLiteral("Arial") << QStringLiteral("Liberation Sans");
    QTest::newRow("Courier New") << QStringLiteral("Courier New") << QStringLiteral("Liberation Mono");
    // Names fontconfig has no alias for get its sans face, never a serif or symbol one.
    QTest::newRow("MS Sans Serif") << QStringLiteral("MS Sans Serif") << QStringLiteral("DejaVu Sans");
    // A made-up family falls back to the same sans face as a name with no alias.
    QTest::newRow("unknown") << QStringLiteral("Carattere Inesistente") << QStringLiteral("DejaVu Sans");
    QTest::newRow("a symbol font's look-alike name") << QStringLiteral("Wingdings") << QStringLiteral("DejaVu Sans");
    QTest::newRow("Times New Roman") << QStringLiteral("Times New Roman") << QStringLiteral("Liberation Serif");
    // Family matching ignores case, so the lower-case name resolves to the serif alias too.
    QTest::newRow("typed in lower case") << QStringLiteral("times new roman") << QStringLiteral("Liberation Serif");
    QTest::newRow("a local family") << QStringLiteral("DejaVu Serif") << QStringLiteral("DejaVu Serif");
}

// Checks that the list keeps the requested name apart from the family actually used, that setting
// a name leaves the size alone, and that a later name replaces the stored one.
void TestControls::listBoxFontName()
{
    QFETCH(QString, name);
    QFETCH(QString, drawnWith);
    tk::ListBox list(nullptr);
    list.setFontSize(12);
    list.setFontName(name);
    // The list reports the name it was given, whatever font stands in for it.
    QCOMPARE(list.fontName(), name);
    // QFontInfo reports the family that was matched, not the one asked for, so this is where
    // fallbacks show.
    QCOMPARE(QFontInfo(list.font()).family(), drawnWith);
    QCOMPARE(list.fontSize(), 12.0f);
    // A name with no matching font is still stored exactly as given.
    list.setFontName(QStringLiteral("Carattere Inesistente"));
    QCOMPARE(list.fontName(), QStringLiteral("Carattere Inesistente"));
}

void TestControls::listBoxRightToLeftNamesKeepTheirOrder_data()
{
    // Each name against its parts turned around: laid out with a base direction
    // taken from the first letter, the two draw pixel for pixel alike.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("turnedAround");
    QTest::newRow("hebrew") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt")
                            << QStringLiteral("txt.\u05E9\u05DC\u05D5\u05DD");
    QTest::newRow("arabic") << QStringLiteral("\u0633\u0644\u0627\u0645.txt")
                            << QStringLiteral("txt.\u0633\u0644\u0627\u0645");
}

void TestControls::listBoxRightToLeftNamesKeepTheirOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, turnedAround);
    // Each call builds, shows and grabs a fresh list, so the two images come from identical
    // widgets that differ only in text. A null image means the window was never exposed.
    const auto drawn = [](const QString &line) {
        tk::ListBox list(nullptr);
        list.setFontName(QStringLiteral("DejaVu Sans"));
        list.setFontSize(12);
        list.resize(300, 100);
        list.addEntry(line);
        list.show();
        if (!QTest::qWaitForWindowExposed(&list))
            return QImage();
        // Only row 0's rectangle is grabbed, so nothing outside the row takes part in the
        // comparison.
        return list.viewport()->grab(list.visualRect(list.model()->index(0, 0))).toImage();
    };
    const QImage shown = drawn(name);
    // Two null images would compare equal and prove nothing, so a real image is required first.
    QVERIFY(!shown.isNull());
    QCOMPARE(drawn(name), shown); // the same name draws the same
    // Under a first-letter base direction these two would be equal. Different pixels show the
    // parts are kept in their typed order.
    QVERIFY(shown != drawn(turnedAround));
}

// An entry added while row 0 is current still goes to the end: 'c' lands at row 2. clear empties
// both the list's own count and the model.
void TestControls::listBoxAppendsAtTheEnd()
{
    tk::ListBox list(nullptr);
    list.addEntry(QStringLiteral("b"));
    list.addEntry(QStringLiteral("a"));
    list.setCurrentIndex(list.model()->index(0, 0));
    list.addEntry(QStringLiteral("c"));
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.lineText(0), QStringLiteral("b"));
    QCOMPARE(list.lineText(2), QStringLiteral("c"));
    list.clear();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.model()->rowCount(), 0);
}

// While a core::UpdateBatch is alive, additions reach the list's own data at once but reach the
// model only when the batch ends, as one rowsInserted for all 1000 rows.
void TestControls::listBoxBatchShowsOnceAtTheEnd()
{
    tk::ListBox list(nullptr);
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    {
        // The batch lives until the closing brace. Leaving the block is what hands the rows to the
        // model.
        core::UpdateBatch batch;
        for (int i = 0; i < 1000; ++i)
            list.addEntry(QString::number(i));
        QCOMPARE(list.count(), 1000); // the handler sees its lines at once
        QCOMPARE(list.model()->rowCount(), 0); // the view sees them at the end
    }
    // One signal rather than 1000 shows the rows arrived as one block.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(list.model()->rowCount(), 1000);
    QCOMPARE(list.model()->index(999, 0).data().toString(), QStringLiteral("999"));
}

// A line break from addLines and a text entry that is literally CR LF keep the same stored text
// but differ in kind. The break shows as an empty row, while the text entry and the tab in row 1
// show with their control characters replaced by other characters in the model.
void TestControls::listBoxCrLfLineIsAnEmptyRow()
{
    tk::ListBox list(nullptr);
    list.addLines({core::ListLine::lineBreak()});
    list.addEntry(QStringLiteral("a\tb"));
    list.addEntry(QStringLiteral("\r\n")); // a text that happens to be CR LF
    // The break's stored text is CR LF, just like the text entry in row 2.
    QCOMPARE(list.lineText(0), QStringLiteral("\r\n"));
    QCOMPARE(list.line(0).kind, core::ListLine::LineBreak);
    QCOMPARE(list.model()->index(0, 0).data().toString(), QString());
    QCOMPARE(list.model()->index(1, 0).data().toString(), QStringLiteral("a\u2409b"));
    QCOMPARE(list.line(2).kind, core::ListLine::Text);
    QCOMPARE(list.model()->index(2, 0).data().toString(), QStringLiteral("\u240d\u240a"));
}

// Reading after the last row or before the first throws core::Error. It does not return an empty
// text.
void TestControls::listBoxIndexOutOfRange()
{
    tk::ListBox list(nullptr);
    list.addEntry(QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(core::Error, list.lineText(1));
    QVERIFY_THROWS_EXCEPTION(core::Error, list.lineText(-1));
}

// Steps: "i:x" AddItem, "b" AddLines of a line break, "t:x,y" AddText, "c" Clear.
void TestControls::listBoxMixedAppendsKeepOrder_data()
{
    // texts holds every row in order once all steps are done. breaks holds the rows that must be
    // line breaks, whose stored text is CR LF and whose model text is empty.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("breaks");

    QTest::newRow("names into an empty list") << QStringList{"t:a,b"} << QStringList{"a", "b"} << QList<int>{};
    // Two blocks: rows 0 and 1 come from items, row 2 is the break and rows 3 and 4 come from
    // AddText. The same pattern puts the second break at row 7.
    QTest::newRow("two blocks") << QStringList{"i:-", "i:/a", "b", "t:x,y", "i:-", "i:/b", "b", "t:z"}
                                << QStringList{"-", "/a", "\r\n", "x", "y", "-", "/b", "\r\n", "z"}
                                << QList<int>{2, 7};
    QTest::newRow("lines after shared names") << QStringList{"t:x", "i:after", "t:y,z", "i:end"}
                                              << QStringList{"x", "after", "y", "z", "end"} << QList<int>{};
    // An empty AddText adds no row, so 'a' and 'b' end up next to each other.
    QTest::newRow("no names adds nothing") << QStringList{"i:a", "t:", "i:b"} << QStringList{"a", "b"} << QList<int>{};
    // Clear drops texts and breaks alike, so rows count again from 0.
    QTest::newRow("cleared, then again") << QStringList{"t:x,y", "b", "c", "i:a", "t:b"} << QStringList{"a", "b"}
                                         << QList<int>{};
}

void TestControls::listBoxMixedAppendsKeepOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, breaks);
    tk::ListBox list(nullptr);
    for (const QString &step : steps) {
        // Each argument follows a two-character prefix. For 'b' and 'c' it is empty and unused.
        const QString arg = step.mid(2);
        if (step.startsWith(QLatin1String("i:")))
            list.addEntry(arg);
        else if (step == QLatin1String("b"))
            list.addLines({core::ListLine::lineBreak()});
        else if (step.startsWith(QLatin1String("t:")))
            list.addTexts(arg.isEmpty() ? QStringList() : arg.split(QLatin1Char(',')));
        else
            list.clear();
    }
    // items() holds the text of every row, breaks included.
    QCOMPARE(list.items(), texts);
    QCOMPARE(list.model()->rowCount(), int(texts.size()));
    QList<core::ListLine> expected;
    for (int i = 0; i < texts.size(); ++i) {
        const bool isBreak = breaks.contains(i);
        expected.append(core::ListLine{texts[i], isBreak ? core::ListLine::LineBreak : core::ListLine::Text});
        QCOMPARE(list.lineText(i), texts[i]);
        QCOMPARE(list.line(i).kind, expected.last().kind);
        QCOMPARE(list.model()->index(i, 0).data().toString(), isBreak ? QString() : texts[i]);
    }
    QCOMPARE(list.lines(), expected);
    // The snapshot must report the same lines as the live list, however the appends were stored.
    QCOMPARE(list.snapshot().lines(), expected);
}

void TestControls::listBoxSharesAppendedNames()
{
    // A file list's names are handed over shared, not copied a name at a time.
    tk::ListBox files(nullptr), print(nullptr);
    files.addTexts({QStringLiteral("a"), QStringLiteral("b")});
    // Two calls give the same data pointer, so items() hands out a shared list and does not build
    // a copy each time.
    QCOMPARE(files.items().constData(), files.items().constData());
    print.addLines({core::ListLine{QStringLiteral("head")}});
    print.addTexts(files.items());
    // The last part of print's snapshot points at the files list's data, so addTexts kept the list
    // shared and did not copy its names.
    QCOMPARE(print.snapshot().parts.back().constData(), files.items().constData());
    // Lines added after them go elsewhere: the file list's names stay as they are.
    print.addEntry(QStringLiteral("c"));
    QCOMPARE(files.items(), QStringList({"a", "b"}));
    QCOMPARE(print.items(), QStringList({"head", "a", "b", "c"}));
}

// A tree and file list created without a path open the current folder. The tree lists the root
// first and the folder's children last, in natural order, with the open folder's row current.
void TestControls::treeStartsAtCurrentFolder()
{
    fixture::Folder f;
    f.folders({"b", "a10", "a2"});
    f.files({"file"});
    const fixture::InFolder current(f.path.constData());
    tk::FolderTree tree(nullptr);
    tk::FileList files(nullptr);
    fixture::waitIdle();
    QCOMPARE(tree.path(), core::nameToText(f.path));
    QCOMPARE(files.path(), tree.path());
    // Only 'file' counts, because the three subfolders are not file entries.
    QCOMPARE(files.count(), 1);
    const QStringList rows = treeRows(tree);
    QCOMPARE(rows.first(), QStringLiteral("/"));
    // a2 sorts before a10 because numbers compare by value.
    QCOMPARE(rows.mid(rows.size() - 3), (QStringList{"a2", "a10", "b"}));
    QCOMPARE(tree.currentIndex().row(), tree.openFolderRow());
}

void TestControls::treeShowsOpenFolder_data()
{
    QTest::addColumn<bool>("openedWhileShown");
    QTest::newRow("opened before the tree is shown") << false;
    QTest::newRow("opened while shown") << true;
}

void TestControls::treeShowsOpenFolder()
{
    // The open folder's row is scrolled into view, even when it lies far below
    // the top of a short tree.
    QFETCH(bool, openedWhileShown);
    fixture::Folder f;
    QByteArray deep = f.path;
    // Forty nested levels put the open folder's row far below the top of a 120-pixel-high tree.
    for (int i = 0; i < 40; ++i) {
        deep += "/livello" + QByteArray::number(i);
        fixture::makeFolder(deep);
    }
    // The tree either starts in the deep folder, or starts at the top and is sent down with open()
    // once it is shown.
    const fixture::InFolder current((openedWhileShown ? f.path : deep).constData());
    tk::FolderTree tree(nullptr);
    tree.resize(200, 120);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    fixture::waitIdle();
    if (openedWhileShown)
        tree.open(deep);
    fixture::waitIdle();
    QCOMPARE(tree.path(), core::nameToText(deep));
    // Row 0 is the root and each of the 40 levels adds a row, so the open folder is surely out of
    // the first screenful.
    QVERIFY(tree.openFolderRow() > 40);
    const auto inSight = [&] {
        const QRect row = tree.visualRect(tree.currentIndex());
        return row.top() >= 0 && row.bottom() < tree.viewport()->height();
    };
    // QTRY retries until its timeout, because scrolling may happen after the path is already set.
    QTRY_VERIFY2(inSight(), "the open folder is out of sight");
}

void TestControls::treeClickHighlightsDoubleClickOpens()
{
    fixture::Folder f;
    f.folders({"one", "two"});
    const fixture::InFolder current(f.path.constData());
    tk::FolderTree tree(nullptr);
    tree.resize(200, 600);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    fixture::waitIdle();
    // Children follow the open folder's row in order, so +1 is 'one' and +2 is 'two'.
    const int two = tree.openFolderRow() + 2;
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(tree.model()->index(two, 0)).center());
    QCOMPARE(tree.currentIndex().row(), two);
    QCOMPARE(tree.path(), core::nameToText(f.path)); // highlighted, not opened
    doubleClickRow(tree, two);
    fixture::waitIdle();
    QCOMPARE(tree.path(), core::nameToText(f / "two"));
    // No failure message was recorded while opening.
    QVERIFY(shownMessages.isEmpty());
}

void TestControls::treeEnterOpensAndAncestorsGoUp()
{
    fixture::Folder f;
    f.folders({"sub"});
    fixture::makeFolder(f / "sub/deeper");
    const fixture::InFolder current(f.path.constData());
    tk::FolderTree tree(nullptr);
    fixture::waitIdle();
    // The row just below the open folder is its first child. Return, and Enter on the keypad, both
    // open it.
    tree.setCurrentIndex(tree.model()->index(tree.openFolderRow() + 1, 0));
    QTest::keyClick(&tree, Qt::Key_Return);
    fixture::waitIdle();
    QCOMPARE(tree.path(), core::nameToText(f / "sub"));
    tree.setCurrentIndex(tree.model()->index(tree.openFolderRow() + 1, 0));
    QTest::keyClick(&tree, Qt::Key_Enter);
    fixture::waitIdle();
    QCOMPARE(tree.path(), core::nameToText(f / "sub/deeper"));
    // Opening an ancestor row goes back up to it.
    tree.openRow(tree.openFolderRow() - 2);
    fixture::waitIdle();
    // From deeper's row, one row up is sub and two rows up is f itself, one row per ancestor.
    QCOMPARE(tree.path(), core::nameToText(f.path));
}

// Opening row 0 opens the root. It becomes the open folder row, its children are listed, and a
// file list shown at the tree's path also reports the root.
void TestControls::treeRoot()
{
    fixture::Folder f;
    const fixture::InFolder current(f.path.constData());
    tk::FolderTree tree(nullptr);
    fixture::waitIdle();
    tree.openRow(0);
    fixture::waitIdle();
    QCOMPARE(tree.path(), QStringLiteral("/"));
    QCOMPARE(tree.openFolderRow(), 0);
    QVERIFY(treeRows(tree).contains(QStringLiteral("tmp")));
    tk::FileList files(nullptr);
    files.showFolder(tree.path());
    fixture::waitIdle();
    QCOMPARE(files.path(), QStringLiteral("/"));
}

// A folder removed after the tree listed it: opening its row records one failure message and
// leaves the path and the rows unchanged. The tree can still open another row afterwards.
void TestControls::treeFolderRemovedAfterShown()
{
    fixture::Folder f;
    f.folders({"doomed", "kept"});
    const fixture::InFolder current(f.path.constData());
    tk::FolderTree tree(nullptr);
    tree.resize(200, 600);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    fixture::waitIdle();
    const QStringList before = treeRows(tree);
    QVERIFY(::rmdir((f / "doomed").constData()) == 0);
    doubleClickRow(tree, tree.openFolderRow() + 1);
    fixture::waitIdle();
    QCOMPARE(shownMessages.size(), 1);
    QVERIFY(shownMessages[0].contains(QStringLiteral("non esiste più")));
    QCOMPARE(tree.path(), core::nameToText(f.path));
    // The stale row is not removed, so the tree shows exactly what it showed before.
    QCOMPARE(treeRows(tree), before);
    // Still usable.
    doubleClickRow(tree, tree.openFolderRow() + 2);
    fixture::waitIdle();
    QCOMPARE(tree.path(), core::nameToText(f / "kept"));
}

// A folder named with raw bytes and a tab opens through the tree, and its file is listed. The
// tree's text path must convert back to the exact bytes.
void TestControls::treeOddFolderNamesOpen()
{
    fixture::Folder f;
    const QByteArray odd("caf\xe9 \t\xff");
    f.folders({odd});
    fixture::makeFile(f / odd + "/inside");
    const fixture::InFolder current(f.path.constData());
    tk::FolderTree tree(nullptr);
    fixture::waitIdle();
    tree.openRow(tree.openFolderRow() + 1);
    fixture::waitIdle();
    // Round trip: textToName of the shown path gives back the original bytes.
    QCOMPARE(core::textToName(tree.path()), f / odd);
    tk::FileList files(nullptr);
    files.showFolder(tree.path());
    fixture::waitIdle();
    QCOMPARE(files.count(), 1);
    QCOMPARE(files.lineText(0), QStringLiteral("inside"));
    // QTemporaryDir cannot remove a name that is not UTF-8.
    ::unlink((f / odd + "/inside").constData());
    ::rmdir((f / odd).constData());
}

// Both names are rows of one tree here, so the two grabs come from the same widget. The rows must
// still draw differently.
void TestControls::treeRightToLeftNamesKeepTheirOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, turnedAround);
    fixture::Folder f;
    f.folders({name.toUtf8(), turnedAround.toUtf8()});
    const fixture::InFolder current(f.path.constData());
    tk::FolderTree tree(nullptr);
    tree.resize(300, 400);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    fixture::waitIdle();
    const QStringList rows = treeRows(tree);
    // Only the two created folders follow the open folder's row.
    QCOMPARE(rows.size(), tree.openFolderRow() + 3);
    const auto drawn = [&](const QString &folder) {
        // A name not found gives a null image, which fails the check below rather than grabbing
        // the wrong row.
        const int row = int(rows.indexOf(folder));
        return row < 0 ? QImage() : tree.viewport()->grab(tree.visualRect(tree.model()->index(row, 0))).toImage();
    };
    const QImage shown = drawn(name);
    QVERIFY(!shown.isNull());
    QVERIFY(shown != drawn(turnedAround));
}

// showFolder replaces the entries with the other folder's files, sorted without regard to case, so
// X1 comes before x2.
void TestControls::fileListSwitchesFolder()
{
    fixture::Folder f;
    f.folders({"sub"});
    f.files({"top"});
    fixture::makeFile(f / "sub/x2");
    fixture::makeFile(f / "sub/X1");
    const fixture::InFolder current(f.path.constData());
    tk::FileList files(nullptr);
    fixture::waitIdle();
    // At the start only 'top' counts; 'sub' is a folder, not a file.
    QCOMPARE(files.count(), 1);
    files.showFolder(core::nameToText(f / "sub"));
    fixture::waitIdle();
    QCOMPARE(files.count(), 2);
    QCOMPARE(files.lineText(0), QStringLiteral("X1"));
    QCOMPARE(files.lineText(1), QStringLiteral("x2"));
    QCOMPARE(files.model()->rowCount(), 2);
}

// A failed showFolder records one message and leaves the path, the entries and the model rows as
// they were.
void TestControls::fileListFailureKeepsPreviousEntries()
{
    fixture::Folder f;
    f.files({"a", "b"});
    const fixture::InFolder current(f.path.constData());
    tk::FileList files(nullptr);
    fixture::waitIdle();
    files.showFolder(core::nameToText(f / "missing"));
    fixture::waitIdle();
    QCOMPARE(shownMessages.size(), 1);
    QVERIFY2(shownMessages[0].contains(QStringLiteral("non esiste più")), qPrintable(shownMessages[0]));
    QCOMPARE(files.path(), core::nameToText(f.path));
    QCOMPARE(files.count(), 2);
    QCOMPARE(files.model()->rowCount(), 2);
}

void TestControls::comboBoxKeepsTypedText_data()
{
    QTest::addColumn<QString>("typed");
    // Beginnings of entries: nothing may complete them.
    QTest::newRow("beginning of an entry") << QStringLiteral("Ar");
    QTest::newRow("other case") << QStringLiteral("times");
    QTest::newRow("not an entry") << QStringLiteral("Carattere mio");
    // Even a whole entry typed in full stays typed text, not a choice.
    QTest::newRow("a whole entry") << QStringLiteral("Arial");
}

// Typed text must stay as typed, with no completion to an entry, even after Tab moves the focus
// away. chosen must never fire.
void TestControls::comboBoxKeepsTypedText()
{
    QFETCH(QString, typed);
    QWidget window;
    auto *combo = new tk::ComboBox(&window);
    for (const char *font : {"Times New Roman", "MS Sans Serif", "Arial"})
        combo->addEntry(QString::fromLatin1(font));
    QSignalSpy clicks(combo, &tk::ComboBox::chosen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->setFocus();
    QTest::keyClicks(combo, typed);
    QCOMPARE(combo->text(), typed);
    QTest::keyClick(combo, Qt::Key_Tab);
    QCOMPARE(combo->text(), typed);
    QCOMPARE(clicks.count(), 0); // typing is not a selection
}

void TestControls::textBoxFocusEventsOnlyForTheBox()
{
    QWidget window;
    auto *first = new tk::LineEdit(QStringLiteral("1"), &window);
    auto *box = new tk::LineEdit(QStringLiteral("2"), &window);
    box->move(0, 40);
    QSignalSpy got(box, &tk::LineEdit::focusGained);
    QSignalSpy lost(box, &tk::LineEdit::focusLost);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus goes to the first box first, so moving it to box is a real change that counts once.
    first->setFocus(Qt::TabFocusReason);
    box->setFocus(Qt::TabFocusReason);
    QCOMPARE(got.size(), 1);
    // Another window taking and giving back the focus is not the box's business.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(box, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(box, &in);
    QCOMPARE(got.size(), 1);
    QCOMPARE(lost.size(), 0);
    // Moving focus away with the mouse counts as one loss.
    first->setFocus(Qt::MouseFocusReason);
    QCOMPARE(lost.size(), 1);
}

void TestControls::realMessageBoxes_data()
{
    QTest::addColumn<tk::MessageButtons>("offered");
    QTest::addColumn<tk::MessageIcon>("shownIcon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    // The icon is kept as the int of a QMessageBox::Icon, so it compares straight with the box's
    // icon.
    QTest::addColumn<int>("icon");
    QTest::addColumn<tk::MessageAnswer>("pressEnter");
    QTest::addColumn<tk::MessageAnswer>("pressEscape");
    using B = tk::MessageButtons;
    using I = tk::MessageIcon;
    using A = tk::MessageAnswer;
    // For Yes/No, Return takes the default Yes and Escape gives No.
    QTest::newRow("yes/no") << B::YesNo << I::None << QStringList{"Sì", "No"} << "Sì" << int(QMessageBox::NoIcon)
                            << A::Yes << A::No;
    // With OK as the only button, both keys answer Ok.
    QTest::newRow("information") << B::Ok << I::Information << QStringList{"OK"} << "OK"
                                 << int(QMessageBox::Information) << A::Ok << A::Ok;
    QTest::newRow("failure") << B::Ok << I::Critical << QStringList{"OK"} << "OK" << int(QMessageBox::Critical)
                             << A::Ok << A::Ok;
}

void TestControls::realMessageBoxes()
{
    QFETCH(tk::MessageButtons, offered);
    QFETCH(tk::MessageIcon, shownIcon);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(int, icon);
    QFETCH(tk::MessageAnswer, pressEnter);
    QFETCH(tk::MessageAnswer, pressEscape);
    // Real boxes here; the recording hook is back however the test ends.
    struct RealBoxes
    {
        // Setting an empty hook gives back the old one. It is kept here, and the destructor
        // restores it on any exit.
        tk::MessageBoxHook saved = tk::setMessageBoxHook({});
        ~RealBoxes() { tk::setMessageBoxHook(std::move(saved)); }
    } realBoxes;
    for (const auto &[key, expected] :
         {std::pair{Qt::Key_Return, pressEnter}, std::pair{Qt::Key_Escape, pressEscape}}) {
        // Recorded and answered while open, compared after: a check failing while
        // the box is open would return before the key and leave the box waiting.
        struct Shown
        {
            bool modal = false;
            bool closedByKey = false;
            QString title, text, defaultButton;
            QStringList buttons;
            int icon = -1;
        } shown;
        QObject scope; // no answer left pending if no box shows
        // A zero-delay timer runs inside the modal loop once the box is up. Tied to scope, it is
        // dropped if showMessage returns without showing a box.
        QTimer::singleShot(0, &scope, [&shown, key = key] {
            QMessageBox *box = nullptr;
            // The visible QMessageBox among the top-level widgets is the one showMessage opened.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                    box = b;
            if (!box)
                return;
            shown.modal = box == QApplication::activeModalWidget();
            shown.title = box->windowTitle();
            shown.text = box->text();
            for (QAbstractButton *b : box->buttons())
                shown.buttons << b->text();
            // Sorting keeps the check free of the buttons' layout order.
            shown.buttons.sort();
            if (box->defaultButton())
                shown.defaultButton = box->defaultButton()->text();
            shown.icon = int(box->icon());
            QTest::keyClick(box, key);
            shown.closedByKey = !box->isVisible();
            // If the key did not close the box, it is closed here. showMessage then returns and
            // the test fails on closedByKey instead of hanging.
            if (!shown.closedByKey)
                box->done(0);
        });
        // Blocks until the box closes. The timer above records it and then closes it.
        const tk::MessageAnswer answer = tk::showMessage(QStringLiteral("Avvio la stampa su stampante predefinita"),
                                                         offered, shownIcon, QStringLiteral("Tabulino"));
        QVERIFY2(shown.modal, "no modal message box showed");
        QVERIFY(shown.closedByKey);
        QCOMPARE(shown.title, QStringLiteral("Tabulino"));
        QCOMPARE(shown.text, QStringLiteral("Avvio la stampa su stampante predefinita"));
        QStringList want = buttons;
        want.sort();
        QCOMPARE(shown.buttons, want);
        QCOMPARE(shown.defaultButton, defaultButton);
        QCOMPARE(shown.icon, icon);
        QCOMPARE(answer, expected);
    }
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
