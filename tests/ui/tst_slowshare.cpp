// The window on a slow and on a hung share (a FUSE file system started here): it
// goes on serving the user, keeps the order of the actions that wait for a read, and
// lets itself be closed while a read never ends.
#include "fixture.h"
#include "share.h"

#include "ui/mainwindow.h"
#include "windowparts.h"

#include "printing/printdocument.h"
#include "printing/printservice.h"

#include "toolkit/controls.h"
#include "toolkit/folderviews.h"
#include "core/names.h"
#include "core/textlistmodel.h"
#include "core/work.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <QMessageBox>

#include <cstdio>
#include <iterator>
#include <mutex>

namespace {

// Keeps every document handed to the print service, from the print's own thread.
struct Recorder : printing::PrintService
{
    std::mutex mutex;
    QList<printing::PrintDocument> submitted;
    void print(const printing::PrintDocument &doc) override
    {
        std::lock_guard lock(mutex);
        submitted.push_back(doc);
    }
    QList<printing::PrintDocument> documents()
    {
        std::lock_guard lock(mutex);
        return submitted;
    }
};

const QString Separator(70, QLatin1Char('-'));

QStringList block(const QByteArray &folder, const QStringList &names)
{
    return QStringList{Separator, core::nameToText(folder), QStringLiteral("\r\n")} + names;
}

// The same block on paper: its line break prints as two empty lines.
QStringList printedBlock(const QByteArray &folder, const QStringList &names)
{
    return QStringList{Separator, core::nameToText(folder), QString(), QString()} + names;
}

} // namespace

class TestSlowShare : public QObject
{
    Q_OBJECT
    std::unique_ptr<fixture::CurrentFolder> folder;
    QPointer<MainWindow> form;
    Recorder *printer = nullptr; // owned by the window
    fixture::MessageBoxes boxes;

    // Opens the folder of the tree's row named `name`, as a user does: the row made
    // current, then Return.
    void openInTree(const QString &name)
    {
        for (int row = 0; row < parts(form).folderTree->model()->rowCount(); ++row) {
            const QModelIndex index = parts(form).folderTree->model()->index(row, 0);
            if (index.data().toString() == name) {
                parts(form).folderTree->setCurrentIndex(index);
                QTest::keyClick(parts(form).folderTree, Qt::Key_Return);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row named %1 in the tree").arg(name)));
    }
    void waitPrinted(int documents)
    {
        QTRY_COMPARE_WITH_TIMEOUT(printer->documents().size(), documents, 20000);
        QTRY_VERIFY(!form->printPending());
    }

    QStringList lines() const
    {
        QStringList l;
        for (int i = 0; i < parts(form).printList->count(); ++i)
            l << parts(form).printList->lineText(i);
        return l;
    }

private slots:
    void init()
    {
        folder = std::make_unique<fixture::CurrentFolder>(QList<QByteArray>{"qui.txt"});
        auto recorder = std::make_unique<Recorder>();
        printer = recorder.get();
        form = new MainWindow(std::move(recorder));
        form->load();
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

    void clicksAhead_data();
    void clicksAhead();
    void impatientPrintClicks();
    void lateQuestionTakesNoTyping();
    void orderKeptOnASlowShare_data();
    void orderKeptOnASlowShare();
    void hungShareHoldsNothing();
    void siblingOfAHungFolderOpens();
    void printQueuedBehindSlowReads();
    void folderRemovedDuringItsRead();
    void listShownUnderAModalBox();
};

void TestSlowShare::clicksAhead_data()
{
    // Steps: "o/x" opens the share's folder /x in the tree, "w" waits until every
    // read is in, "s" Seleziona, "a" Aggiungi, "p" Stampa. /lento is the folder whose
    // read is pending: the rule says when its listing is slow or hung.
    QTest::addColumn<QString>("delay"); // of /lento's pending listing
    QTest::addColumn<QString>("rule"); // slow: every listing of /lento; later: all but its first
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("blocks"); // folders of the list's blocks, in order
    QTest::addColumn<QStringList>("told"); // actions told as not done
    QTest::addColumn<int>("prints");

    const QString slow = QStringLiteral("2.5"), hung = QStringLiteral("forever");
    const QString addLento = QStringLiteral("«Aggiungi alla lista >>>» per la cartella «%share/lento»");
    const QString selectLento = QStringLiteral("«Seleziona cartella >>>» per la cartella «%share/lento»");
    // The file list's read of A pending: A's block, then B's, never B's twice.
    const QString listSteps = QStringLiteral("o/lento w s a o/sotto s a");
    QTest::newRow("slow file list read, then another folder") << slow << "later" << listSteps
                                                             << QStringList{"lento", "sotto"} << QStringList() << 0;
    QTest::newRow("hung file list read, then another folder") << hung << "later" << listSteps
                                                             << QStringList{"sotto"} << QStringList{addLento} << 0;
    // The tree's read of A pending: the first Seleziona carries A, never B.
    const QString treeSteps = QStringLiteral("o/lento s a o/sotto s a");
    QTest::newRow("slow tree read, then another folder") << slow << "slow" << treeSteps
                                                        << QStringList{"lento", "sotto"} << QStringList() << 0;
    QTest::newRow("hung tree read, then another folder")
        << hung << "slow" << treeSteps << QStringList{"sotto"} << QStringList{selectLento, addLento} << 0;
    // A print behind an Aggiungi that is dropped is dropped with it.
    const QString printSteps = QStringLiteral("o/lento w s a p o/sotto s a");
    QTest::newRow("slow file list read, print behind it") << slow << "later" << printSteps
                                                         << QStringList{"lento", "sotto"} << QStringList() << 1;
    QTest::newRow("hung file list read, print behind it")
        << hung << "later" << printSteps << QStringList{"sotto"} << QStringList{addLento, "«Stampa»"} << 0;
    // A Seleziona clicked again across a pending read: the newer one alone counts.
    const QString againSteps = QStringLiteral("o/lento w s o/sotto s a");
    QTest::newRow("slow file list read, Seleziona again") << slow << "later" << againSteps << QStringList{"sotto"}
                                                         << QStringList() << 0;
    QTest::newRow("hung file list read, Seleziona again") << hung << "later" << againSteps << QStringList{"sotto"}
                                                         << QStringList() << 0;
    // Nothing waits on a tree read the user moved on from.
    const QString siblingSteps = QStringLiteral("o/lento o/sotto s a p");
    QTest::newRow("slow tree read left for a sibling") << slow << "slow" << siblingSteps << QStringList{"sotto"}
                                                      << QStringList() << 1;
    QTest::newRow("hung tree read left for a sibling") << hung << "slow" << siblingSteps << QStringList{"sotto"}
                                                      << QStringList() << 1;
}

void TestSlowShare::clicksAhead()
{
    QFETCH(QString, delay);
    QFETCH(QString, rule);
    QFETCH(QString, steps);
    QFETCH(QStringList, blocks);
    QFETCH(QStringList, told);
    QFETCH(int, prints);
    // Longer than the slow share takes, shorter than the program's own bound.
    core::testing::setAbandonedReadBound(6000);
    const auto restore = qScopeGuard([] { core::testing::setAbandonedReadBound(core::AbandonedReadBoundMs); });
    fixture::Share share(delay, {rule + QStringLiteral("=/lento")});
    const QByteArray lento = share.path + "/lento", sotto = share.path + "/sotto";
    parts(form).folderTree->open(share.path);
    fixture::waitIdle();
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step.startsWith(QLatin1Char('o')))
            parts(form).folderTree->open(share.path + step.mid(1).toUtf8());
        else if (step == QLatin1String("w"))
            fixture::waitIdle();
        else if (step == QLatin1String("s"))
            QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
        else if (step == QLatin1String("a"))
            QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
        else if (step == QLatin1String("p"))
            QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
    }
    fixture::waitIdle(30000);
    QStringList expected;
    for (const QString &b : blocks)
        expected += b == QLatin1String("lento") ? block(lento, {QStringLiteral("fermo.txt")})
                                                : block(sotto, {QStringLiteral("altro.txt"), QStringLiteral("dentro.txt")});
    QCOMPARE(lines(), expected);
    QStringList failures;
    for (const tk::MessageBoxCall &c : boxes.shown)
        if (c.buttons == tk::MessageButtons::Ok)
            failures << c.prompt;
    if (told.isEmpty()) {
        QCOMPARE(failures, QStringList());
    } else {
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0].split(QLatin1Char('\n')).mid(1),
                 told.replaceInStrings(QStringLiteral("%share"), core::nameToText(share.path)));
    }
    if (prints > 0)
        waitPrinted(prints);
    QCOMPARE(printer->documents().size(), prints);
}

void TestSlowShare::impatientPrintClicks()
{
    // Three "Stampa" clicks during a slow read: the queued question takes the second
    // and third, as the open box would with instant reads.
    fixture::Share share(QStringLiteral("2"), {QStringLiteral("slow=/lento")});
    parts(form).folderTree->open(share.path);
    fixture::waitIdle();
    parts(form).folderTree->open(share.path + "/lento");
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
    fixture::waitIdle();
    waitPrinted(1);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].prompt, QStringLiteral("Avvio la stampa su stampante predefinita"));
    QVERIFY(boxes.shown[0].late);
    QCOMPARE(printer->documents().size(), 1);
    // Once answered, a click asks again.
    QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
    waitPrinted(2);
    QCOMPARE(boxes.shown.size(), 2);
    QVERIFY(!boxes.shown[1].late);
}

void TestSlowShare::lateQuestionTakesNoTyping()
{
    // "Stampa" queued behind a slow read, and the user typing a title meanwhile: the
    // question comes up under the typing and the keys (spaces, Return) answer nothing.
    const auto restore = qScopeGuard([hook = tk::setMessageBoxHook({})] { tk::setMessageBoxHook(hook); });
    fixture::Share share(QStringLiteral("1.5"), {QStringLiteral("slow=/lento")});
    parts(form).folderTree->open(share.path);
    fixture::waitIdle();
    parts(form).folderTree->open(share.path + "/lento");
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
    parts(form).titleBox->setFocus();

    // Keys go where the focus is: the box once it is up.
    const Qt::Key keys[] = {Qt::Key_X, Qt::Key_Space, Qt::Key_Return, Qt::Key_Y, Qt::Key_Enter, Qt::Key_Space};
    int typed = 0, typedAtTheBox = 0, printedWhileOpen = -1;
    bool answered = false;
    QElapsedTimer boxUp;
    QTimer typist;
    connect(&typist, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (box && !boxUp.isValid())
            boxUp.start();
        if (boxUp.isValid() && boxUp.elapsed() > 400) {
            typist.stop();
            printedWhileOpen = printer->documents().size();
            return;
        }
        QTest::keyClick(box ? box : static_cast<QWidget *>(parts(form).titleBox), keys[typed++ % std::size(keys)]);
        if (box)
            ++typedAtTheBox;
    });
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || typist.isActive())
            return;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QStringLiteral("Sì") && b->isEnabled()) {
                answerer.stop();
                answered = true;
                b->click();
            }
    });
    typist.start(25);
    answerer.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
    QVERIFY2(typedAtTheBox > 5, "the keys did not reach the box");
    QCOMPARE(printedWhileOpen, 0);
    waitPrinted(1);
    QVERIFY(parts(form).titleBox->text().contains(QLatin1Char('x')));
}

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

    parts(form).folderTree->open(sotto);
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    fixture::waitIdle();

    const QStringList block{QString(70, QLatin1Char('-')), core::nameToText(sotto), QStringLiteral("\r\n"),
                            QStringLiteral("altro.txt"), QStringLiteral("dentro.txt")};
    QCOMPARE(lines(), block + block);
    QVERIFY(parts(form).printButton->isEnabled());
    QCOMPARE(parts(form).fileList->path(), core::nameToText(sotto));
    QVERIFY(boxes.shown.isEmpty());
    if (delay != QLatin1String("0"))
        QVERIFY2(ticks > 10, "the window's thread did not run while the share was read");
}

void TestSlowShare::hungShareHoldsNothing()
{
    auto share = std::make_unique<fixture::Share>(QStringLiteral("forever"));
    const QString before = parts(form).folderTree->path();
    parts(form).folderTree->open(share->path);
    QTRY_VERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

    // "Aggiungi" waits for no read of the tree: the file list's folder is appended,
    // as with instant reads; "?" is served.
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).aboutLabel, Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY(form->aboutWindow() && form->aboutWindow()->isVisible());
    QCOMPARE(lines(), block(folder->path, {QStringLiteral("qui.txt")}));
    QCOMPARE(parts(form).folderTree->path(), before); // the last good state

    // "x" closes the window with the read still stuck: nothing waits for it.
    QPointer<AboutWindow> about = form->aboutWindow();
    QTest::mouseClick(parts(form).closeLabel, Qt::LeftButton, {}, QPoint(6, 8));
    QTRY_VERIFY(!form);
    QTRY_VERIFY(core::idle());
    QVERIFY(!QGuiApplication::overrideCursor());
    QTRY_COMPARE(core::workThreadsRunning(), 1);
    delete about.data();
    // Once the share's server is gone the stuck read fails, and its late result is dropped.
    share.reset();
    QTRY_COMPARE_WITH_TIMEOUT(core::workThreadsRunning(), 0, 10000);
    QCoreApplication::processEvents();
    QVERIFY(boxes.shown.isEmpty());
}

void TestSlowShare::siblingOfAHungFolderOpens()
{
    // The listing of "lento" never ends, as on a share whose server is gone for it.
    fixture::Share share(QStringLiteral("0"), {QStringLiteral("hang=/lento")});
    parts(form).folderTree->open(share.path);
    fixture::waitIdle();
    openInTree(QStringLiteral("lento"));
    QVERIFY(parts(form).folderTree->reads().pending());
    // The sibling opens: its read supersedes the stuck one, and what the user does
    // next waits for it alone.
    openInTree(QStringLiteral("sotto"));
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(core::idle(), 10000);
    const QByteArray sotto = share.path + "/sotto";
    QCOMPARE(parts(form).folderTree->path(), core::nameToText(sotto));
    waitPrinted(1);
    const QStringList printed = printer->documents()[0].lines;
    QCOMPARE(printed.mid(3), printedBlock(sotto, {QStringLiteral("altro.txt"), QStringLiteral("dentro.txt")}));
    QCOMPARE(boxes.shown.size(), 1); // the question, and no failure
    QTRY_COMPARE(core::workThreadsRunning(), 1); // the stuck read, left behind
}

void TestSlowShare::printQueuedBehindSlowReads()
{
    // An empty list, a slow folder, then "Seleziona", "Aggiungi" and "Stampa" at once:
    // the question comes once the reads are in, and the print holds the block and
    // the title the box held at the click.
    fixture::Share share(QStringLiteral("1"));
    const QByteArray sotto = share.path + "/sotto";
    const QString title = parts(form).titleBox->text();
    parts(form).folderTree->open(sotto);
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
    parts(form).titleBox->setText(QStringLiteral("scritto dopo il clic"));
    QVERIFY(boxes.shown.isEmpty());
    fixture::waitIdle();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].prompt, QStringLiteral("Avvio la stampa su stampante predefinita"));
    waitPrinted(1);
    const QStringList printed = printer->documents()[0].lines;
    QCOMPARE(printed.value(0), title);
    QCOMPARE(printed.mid(3), printedBlock(sotto, {QStringLiteral("altro.txt"), QStringLiteral("dentro.txt")}));
}

void TestSlowShare::folderRemovedDuringItsRead()
{
    // "via" lists once for the tree, then goes while the file list reads it.
    fixture::Share share(QStringLiteral("1"), {QStringLiteral("vanish=/via")});
    const QByteArray via = share.path + "/via";
    parts(form).folderTree->open(via);
    fixture::waitIdle();
    QCOMPARE(parts(form).folderTree->path(), core::nameToText(via));
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    fixture::waitIdle();
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY2(boxes.shown[0].prompt.contains(QStringLiteral("non esiste più")), qPrintable(boxes.shown[0].prompt));
    // The file list keeps its folder, and the block pairs that folder with its own names.
    QCOMPARE(parts(form).fileList->path(), core::nameToText(folder->path));
    QCOMPARE(lines(), block(folder->path, {QStringLiteral("qui.txt")}));
}

void TestSlowShare::listShownUnderAModalBox()
{
    // A real box (the credits) open while a queued "Aggiungi" runs: the print list
    // shows the new block at once, not when the box closes.
    const auto restore = qScopeGuard([hook = tk::setMessageBoxHook({})] { tk::setMessageBoxHook(hook); });
    fixture::Share share(QStringLiteral("1"));
    parts(form).folderTree->open(share.path + "/sotto");
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    int rowsSeen = -1;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(core::idle(), 10000);
        rowsSeen = parts(form).printList->model()->rowCount();
        QApplication::activeModalWidget()->close();
    });
    QTest::mouseClick(parts(form).logo, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(rowsSeen, 5);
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
