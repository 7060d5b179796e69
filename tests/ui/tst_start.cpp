// The window started on a folder given on the command line (app::start): the folder
// tree and the file list open there; a folder that cannot be read is reported in a
// box titled "Tabulino" and the window opens on the current folder instead.
#include "fixture.h"

#include "ui/app.h"
#include "ui/mainwindow.h"
#include "windowparts.h"

#include "toolkit/folderviews.h"
#include "core/names.h"
#include "core/startfolder.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include <unistd.h>

class TestStart : public QObject
{
    Q_OBJECT

private slots:
    void opensFolder_data();
    void opensFolder();
    void unreadableCurrentFolder();
    void readAheadServesItsOwnStartOnly_data();
    void readAheadServesItsOwnStartOnly();
    void firstScreenfulThenTheRest();
    void restJoinsWhenANewerReadFails();
};

// The folders a start may ask for, in the current folder (which holds "qui.txt").
static void addStartFolders(const fixture::Folder &current)
{
    fixture::makeFolder(current / "foto");
    current.files({"foto/b.jpg", "foto/a.jpg"});
    fixture::makeFolder(current / "caf\xe9");
    current.files({"caf\xe9/menu.txt"});
}

void TestStart::opensFolder_data()
{
    QTest::addColumn<QByteArray>("argument"); // relative to the fixture; "/" for absolute
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("opened"); // the folder the window shows, in the fixture
    QTest::addColumn<QStringList>("files");

    const QStringList here{QStringLiteral("qui.txt")};
    const QStringList photos{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
    QTest::newRow("absolute") << QByteArray("/foto") << true << QByteArray("foto") << photos;
    QTest::newRow("relative") << QByteArray("foto") << true << QByteArray("foto") << photos;
    QTest::newRow("relative with a slash") << QByteArray("foto/") << true << QByteArray("foto") << photos;
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("/caf\xe9") << true << QByteArray("caf\xe9") << QStringList{QStringLiteral("menu.txt")};
    QTest::newRow("through a link") << QByteArray("/link") << true << QByteArray("foto") << photos;
    QTest::newRow("not there") << QByteArray("/manca") << false << QByteArray() << here;
    QTest::newRow("a file") << QByteArray("/qui.txt") << false << QByteArray() << here;
    QTest::newRow("not readable") << QByteArray("/chiusa") << false << QByteArray() << here;
    QTest::newRow("not enterable") << QByteArray("/sbarrata") << false << QByteArray() << here;
}

void TestStart::opensFolder()
{
    QFETCH(QByteArray, argument);
    QFETCH(bool, readable);
    QFETCH(QByteArray, opened);
    QFETCH(QStringList, files);

    fixture::CurrentFolder current({"qui.txt"});
    addStartFolders(current);
    QVERIFY(::symlink("foto", (current / "link").constData()) == 0);
    fixture::makeFolder(current / "chiusa", 0311);
    fixture::makeFolder(current / "sbarrata", 0644);
    const QByteArray folder = argument.startsWith('/') ? current.path + argument : argument;
    // The window names folders by their real path.
    char real[PATH_MAX];
    QVERIFY(::realpath(current.path.constData(), real));
    const QByteArray expected = opened.isEmpty() ? QByteArray(real) : QByteArray(real) + '/' + opened;

    fixture::MessageBoxes boxes;
    QPointer<MainWindow> form;
    // As a user, so that permission bits count.
    fixture::asUser([&] {
        form = app::start(folder);
        fixture::waitIdle();
    });
    QVERIFY(form);
    const auto close = qScopeGuard([&] { delete form; });
    if (readable) {
        QCOMPARE(boxes.shown.size(), 0);
    } else {
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].title, QStringLiteral("Tabulino"));
        QVERIFY2(boxes.shown[0].prompt.contains(core::nameToText(folder)), qPrintable(boxes.shown[0].prompt));
    }
    QCOMPARE(parts(form).folderTree->path(), core::nameToText(expected));
    QCOMPARE(parts(form).fileList->path(), core::nameToText(expected));
    QStringList listed;
    for (int i = 0; i < parts(form).fileList->count(); ++i)
        listed << parts(form).fileList->lineText(i);
    QCOMPARE(listed, files);
}

void TestStart::unreadableCurrentFolder()
{
    // Started in a folder the user cannot list: both views show its nearest readable
    // ancestor, and a box says why.
    fixture::Folder parent;
    parent.files({"fuori.txt"});
    fixture::makeFolder(parent / "chiusa", 0311);
    fixture::InFolder inside(parent / "chiusa");
    char real[PATH_MAX];
    QVERIFY(::realpath(parent.path.constData(), real));
    fixture::MessageBoxes boxes;
    QPointer<MainWindow> form;
    fixture::asUser([&] {
        form = app::start();
        fixture::waitIdle();
    });
    QVERIFY(form);
    const auto close = qScopeGuard([&] { delete form; });
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Tabulino"));
    QVERIFY2(boxes.shown[0].prompt.contains(QStringLiteral("permesso negato"))
                 && boxes.shown[0].prompt.contains(core::nameToText(QByteArray(real))),
             qPrintable(boxes.shown[0].prompt));
    QCOMPARE(parts(form).folderTree->path(), core::nameToText(QByteArray(real)));
    QCOMPARE(parts(form).fileList->path(), core::nameToText(QByteArray(real)));
    QCOMPARE(parts(form).fileList->items(), QStringList{"fuori.txt"});
}

void TestStart::readAheadServesItsOwnStartOnly_data()
{
    // The folder read while Qt starts, from the arguments as given, and the folder the
    // window then asks for, from the arguments Qt has left.
    QTest::addColumn<QByteArray>("readAhead");
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<bool>("movedMeanwhile"); // the current folder is another by then
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("filesLater"); // a second window's, once each folder gained a file
    const QStringList here{"qui.txt"};
    const QStringList hereLater{"nuovo.txt", "qui.txt"};
    QTest::newRow("the same folder") << QByteArray("foto") << QByteArray("foto") << false
                                     << QStringList{"a.jpg", "b.jpg"} << QStringList{"a.jpg", "b.jpg", "c.jpg"};
    QTest::newRow("another folder") << QByteArray("foto") << QByteArray("caf\xe9") << false << QStringList{"menu.txt"}
                                    << QStringList{"menu.txt", "nuovo.txt"};
    QTest::newRow("an argument read otherwise")
        << QByteArray("caf\xe9") << QByteArray("caf\xef\xbf\xbd") << false << here << hereLater;
    QTest::newRow("the current folder") << QByteArray() << QByteArray() << false << here << hereLater;
    QTest::newRow("the current folder, moved meanwhile")
        << QByteArray() << QByteArray() << true << QStringList{"altrove.txt"}
        << QStringList{"altrove.txt", "nuovo.txt"};
    QTest::newRow("none ahead, then the current folder")
        << QByteArray("foto") << QByteArray() << false << here << hereLater;
}

void TestStart::readAheadServesItsOwnStartOnly()
{
    QFETCH(QByteArray, readAhead);
    QFETCH(QByteArray, asked);
    QFETCH(bool, movedMeanwhile);
    QFETCH(QStringList, files);
    QFETCH(QStringList, filesLater);

    fixture::CurrentFolder current({"qui.txt"});
    addStartFolders(current);
    fixture::Folder elsewhere;
    elsewhere.files({"altrove.txt"});
    fixture::MessageBoxes boxes;

    core::readStartFolderAhead(readAhead);
    std::optional<fixture::InFolder> moved;
    if (movedMeanwhile)
        moved.emplace(elsewhere.path);
    QPointer<MainWindow> form = app::start(asked);
    fixture::waitIdle();
    QVERIFY(form);
    const auto close = qScopeGuard([&] { delete form; });
    QCOMPARE(parts(form).fileList->items(), files);
    QCOMPARE(parts(form).folderTree->path(), parts(form).fileList->path());

    // A read ahead serves one start: a second window reads the folder anew.
    current.files({"foto/c.jpg", "nuovo.txt", "caf\xe9/nuovo.txt"});
    elsewhere.files({"nuovo.txt"});
    QPointer<MainWindow> second = app::start(asked);
    fixture::waitIdle();
    const auto closeSecond = qScopeGuard([&] { delete second; });
    QCOMPARE(parts(second).fileList->items(), filesLater);
}

// A folder of more files than a screenful, named so that plain and accented names
// interleave in the order, made in an order unlike the list's. Returns the names in
// the list's order: "era N" and "èra N" are one word for the order, before "Erba",
// and numbers go by value; each number is used once (37 and `count` share no factor
// here), so no two names tie.
static QStringList manyFiles(fixture::Folder &folder, int count)
{
    QList<QByteArray> names;
    std::vector<std::tuple<bool, int, QString>> ordered; // (an "Erba" name, number, name)
    for (int i = 0; i < count; ++i) {
        const int number = (i * 37) % count;
        const char *const words[] = {"\xc3\xa8ra ", "era ", "Erba "};
        const QByteArray word(words[i % 3]);
        names << word + QByteArray::number(number) + ".txt";
        ordered.emplace_back(i % 3 == 2, number, QString::fromUtf8(names.last()));
    }
    folder.files(names);
    std::sort(ordered.begin(), ordered.end());
    QStringList expected;
    for (const auto &entry : ordered)
        expected << std::get<2>(entry);
    return expected;
}

void TestStart::firstScreenfulThenTheRest()
{
    // A large folder's first screenful may be shown before the rest is sorted; the
    // rest then joins it at the end: the rows shown never move, and the handlers
    // that use the list wait for the whole of it.
    fixture::Folder folder;
    const QStringList whole = manyFiles(folder, core::FirstScreenful + 100);
    QPointer<MainWindow> form = app::start(folder.path);
    QVERIFY(form);
    const auto close = qScopeGuard([&] { delete form; });
    QAbstractItemModel *model = parts(form).fileList->QListView::model();
    QStringList log;
    connect(model, &QAbstractItemModel::modelReset, this, [&] {
        log << QStringLiteral("reset %1").arg(model->rowCount());
        if (model->rowCount() > 0 && !parts(form).fileList->reads().pending())
            log << QStringLiteral("read no longer pending");
    });
    connect(model, &QAbstractItemModel::rowsMoved, this, [&] { log << QStringLiteral("moved"); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [&] { log << QStringLiteral("removed"); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { log << QStringLiteral("rows %1-%2").arg(first).arg(last); });
    fixture::waitIdle();
    QCOMPARE(parts(form).fileList->items(), whole);
    const QStringList screenful{QStringLiteral("reset %1").arg(core::FirstScreenful),
                                QStringLiteral("rows %1-%2").arg(core::FirstScreenful).arg(whole.size() - 1)};
    QCOMPARE(log, screenful);
}

void TestStart::restJoinsWhenANewerReadFails()
{
    // "Seleziona cartella" on a folder that cannot be read, asked while only the first
    // screenful is shown: the list keeps its folder, whole.
    fixture::Folder folder;
    const QStringList whole = manyFiles(folder, core::FirstScreenful + 100);
    fixture::MessageBoxes boxes;
    QPointer<MainWindow> form = app::start(folder.path);
    QVERIFY(form);
    const auto close = qScopeGuard([&] { delete form; });
    bool asked = false;
    connect(parts(form).fileList->QListView::model(), &QAbstractItemModel::modelReset, this, [&] {
        if (!asked && parts(form).fileList->count() == core::FirstScreenful) {
            asked = true;
            parts(form).fileList->showFolder(core::nameToText(folder / "manca"));
        }
    });
    fixture::waitIdle();
    QVERIFY(asked);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(parts(form).fileList->path(), core::nameToText(folder.path));
    QCOMPARE(parts(form).fileList->items(), whole);
}

QTEST_MAIN(TestStart)
#include "tst_start.moc"
