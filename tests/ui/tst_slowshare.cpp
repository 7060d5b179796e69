// The window on a slow and on a hung share (a FUSE file system started here): it
// goes on serving the user, keeps the order of the actions that wait for a read, and
// lets itself be closed while a read never ends.
#include "fixture.h"
#include "share.h"

#include "ui/form1.h"

#include "toolkit/controls.h"
#include "toolkit/folderviews.h"
#include "toolkit/names.h"
#include "toolkit/work.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>

#include <cstdio>

class TestSlowShare : public QObject
{
    Q_OBJECT
    std::unique_ptr<fixture::CurrentFolder> folder;
    QPointer<Form1> form;
    fixture::MessageBoxes boxes;

    QStringList lines() const
    {
        QStringList l;
        for (int i = 0; i < form->List1->ListCount(); ++i)
            l << form->List1->List(i);
        return l;
    }

private slots:
    void init()
    {
        folder = std::make_unique<fixture::CurrentFolder>(QList<QByteArray>{"qui.txt"});
        form = new Form1;
        form->Form_Load();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        fixture::waitIdle();
        boxes.shown.clear();
    }
    void cleanup()
    {
        delete form.data();
        folder.reset();
    }

    void orderKeptOnASlowShare_data();
    void orderKeptOnASlowShare();
    void hungShareHoldsNothing();
};

void TestSlowShare::orderKeptOnASlowShare_data()
{
    QTest::addColumn<QString>("delay");
    QTest::newRow("instant") << "0";
    QTest::newRow("slow") << "1.5";
}

void TestSlowShare::orderKeptOnASlowShare()
{
    // "Seleziona cartella >>>" then at once "Aggiungi alla lista >>>" while the tree
    // still reads the folder: the block is the new folder's, as with instant reads.
    QFETCH(QString, delay);
    fixture::Share share(delay);
    const QByteArray sotto = share.path + "/sotto";
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);

    form->Dir1->open(sotto);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    fixture::waitIdle();

    const QStringList block{QString(70, QLatin1Char('-')), tk::nameToText(sotto), QStringLiteral("\r\n"),
                            QStringLiteral("altro.txt"), QStringLiteral("dentro.txt")};
    QCOMPARE(lines(), block + block);
    QVERIFY(form->Command2->Enabled());
    QCOMPARE(form->File1->Path(), tk::nameToText(sotto));
    QVERIFY(boxes.shown.isEmpty());
    if (delay != QLatin1String("0"))
        QVERIFY2(ticks > 10, "the window's thread did not run while the share was read");
}

void TestSlowShare::hungShareHoldsNothing()
{
    auto share = std::make_unique<fixture::Share>(QStringLiteral("forever"));
    const QString before = form->Dir1->Path();
    form->Dir1->open(share->path);
    QTRY_VERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

    // The actions on the lists wait; "?" is served.
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    QTest::mouseClick(form->Label7, Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY(form->aboutWindow() && form->aboutWindow()->isVisible());
    QCOMPARE(form->List1->ListCount(), 0);
    QCOMPARE(form->Dir1->Path(), before); // the last good state

    // "x" closes the window with the read still stuck: nothing waits for it.
    QPointer<Form2> about = form->aboutWindow();
    QTest::mouseClick(form->Label3, Qt::LeftButton, {}, QPoint(6, 8));
    QTRY_VERIFY(!form);
    QTRY_VERIFY(tk::idle());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(tk::workThreadsRunning(), 1);
    delete about.data();
    // Once the share's server is gone the stuck read fails, and its late result is dropped.
    share.reset();
    QTRY_COMPARE_WITH_TIMEOUT(tk::workThreadsRunning(), 0, 10000);
    QCoreApplication::processEvents();
    QVERIFY(boxes.shown.isEmpty());
}

int main(int argc, char **argv)
{
    if (!fixture::fuseAvailable()) {
        std::puts("SKIP: /dev/fuse is missing, so no share can be mounted here");
        return 77;
    }
    QApplication app(argc, argv);
    TestSlowShare test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_slowshare.moc"
