// The window started on a folder given on the command line (app::start): the folder
// tree and the file list open there; a folder that cannot be read is reported in a
// box titled "Tabulino" and the window opens on the current folder instead.
#include "fixture.h"

#include "ui/app.h"
#include "ui/mainwindow.h"

#include "toolkit/folderviews.h"
#include "core/names.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <unistd.h>

class TestStart : public QObject
{
    Q_OBJECT

private slots:
    void opensFolder_data();
    void opensFolder();
    void unreadableCurrentFolder();
};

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
    fixture::makeFolder(current / "foto");
    current.files({"foto/b.jpg", "foto/a.jpg"});
    fixture::makeFolder(current / "caf\xe9");
    current.files({"caf\xe9/menu.txt"});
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
        QVERIFY2(boxes.shown[0].prompt.contains(tk::nameToText(folder)), qPrintable(boxes.shown[0].prompt));
    }
    QCOMPARE(form->folderTree->path(), tk::nameToText(expected));
    QCOMPARE(form->fileList->path(), tk::nameToText(expected));
    QStringList listed;
    for (int i = 0; i < form->fileList->count(); ++i)
        listed << form->fileList->lineText(i);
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
                 && boxes.shown[0].prompt.contains(tk::nameToText(QByteArray(real))),
             qPrintable(boxes.shown[0].prompt));
    QCOMPARE(form->folderTree->path(), tk::nameToText(QByteArray(real)));
    QCOMPARE(form->fileList->path(), tk::nameToText(QByteArray(real)));
    QCOMPARE(form->fileList->items(), QStringList{"fuori.txt"});
}

QTEST_MAIN(TestStart)
#include "tst_start.moc"
