// Listing speed against `ls -1` on the same folder, in the same run:
//  - a folder of N files read, sorted and shown in the file list (read off the
//    window's thread), and the longest stall of the window's event loop meanwhile;
//  - a block of N names appended to the print list (one handler run);
//  - the memory the program needs to hold that block;
//  - on a real main window whose print list holds the block: each action on it
//    (append, font, size, the print's question, clear, close) and the longest gap
//    of the window's event loop meanwhile;
//  - "Seleziona cartella >>>" clicked 12 and 30 times in a row on the folder: the
//    memory held afterwards and the peak, against one read (VmRSS and VmHWM).
#include "benchutil.h"

#include "core/listline.h"

#include "toolkit/controls.h"
#include "core/dispatch.h"
#include "toolkit/folderviews.h"
#include "core/names.h"
#include "core/work.h"
#include "toolkit/msgbox.h"

#include "printing/printdocument.h"
#include "printing/printservice.h"
#include "ui/mainwindow.h"
#include "windowparts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

double timeLs(const QString &folder)
{
    QElapsedTimer t;
    t.start();
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    ls.start(QStringLiteral("ls"), {QStringLiteral("-1"), folder});
    ls.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e6;
}

// Takes every document and drops it: the print's cost on the window's side only.
class DiscardService final : public printing::PrintService
{
public:
    void print(const printing::PrintDocument &) override { }
};

// The longest interval between the ticks of a 2 ms timer, from start() to stop().
class GapMeter
{
public:
    GapMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, double(m_since.nsecsElapsed()) / 1e6);
            m_since.restart();
            ++m_ticks;
        });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_ticker.start(2);
        settle();
    }
    // A few ticks, so that the gap before the last one is counted.
    void settle()
    {
        const int until = m_ticks + 3;
        while (m_ticks < until)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    double stop()
    {
        settle();
        m_ticker.stop();
        return m_longest;
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_since;
    double m_longest = 0;
    int m_ticks = 0;
};

// Until no read or queued handler is left and the list's rows are laid out. Lists
// freed aside may still be going: that is not the window's time.
void waitDone(QListView *list)
{
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!core::idle())
            continue;
        list->repaint();
        // Batched layout goes on in slices: done once the scroll range covers every row.
        const int rows = list->model()->rowCount();
        if (list->verticalScrollBar()->maximum() >= rows - list->viewport()->height())
            return;
    }
}

struct Action
{
    const char *name;
    std::vector<double> total = {}, gap = {};
};

} // namespace

// Until no read, queued handler or thread of the program's own is left.
void waitSettled()
{
    while (!core::idle() || core::workThreadsRunning() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Memory after `clicks` clicks on "Seleziona cartella >>>" on a window whose tree is
// on `folder`, against one read; the program hands memory back by itself, so none is
// trimmed here after the clicks.
void measureRepeatedSelect(const QByteArray &folder, int n)
{
    QPointer<MainWindow> form = new MainWindow(std::make_unique<DiscardService>());
    form->show();
    waitSettled();
    parts(form).folderTree->open(folder);
    waitSettled();
    malloc_trim(0);
    // The peak is counted from here (Linux: "5" resets VmHWM).
    const auto resetPeak = [] {
        if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
    };
    const long base = bench::statusKiB("VmRSS");
    resetPeak();
    emit parts(form).selectFolderButton->activated();
    waitSettled();
    const long onePeak = bench::statusKiB("VmHWM") - base;
    malloc_trim(0);
    const long one = bench::statusKiB("VmRSS") - base;
    std::printf("  one Seleziona on %d names: holds +%.1f MB, peak +%.1f MB\n", n, one / 1024.0, onePeak / 1024.0);
    for (int clicks : {12, 30}) {
        resetPeak();
        for (int i = 0; i < clicks; ++i) {
            emit parts(form).selectFolderButton->activated();
            QCoreApplication::processEvents();
        }
        waitSettled();
        const long after = bench::statusKiB("VmRSS") - base, peak = bench::statusKiB("VmHWM") - base;
        std::printf("  Seleziona x%-2d on %d names: one read +%.1f MB; after +%.1f MB, %.2fx (goal <= 1.25x); "
                    "peak +%.1f MB, %.2fx one read's peak (goal <= 2x)\n",
                    clicks, n, one / 1024.0, after / 1024.0, double(after) / double(one), peak / 1024.0,
                    double(peak) / double(onePeak));
    }
    delete form.data();
    waitSettled();
}

// A folder of n empty files with realistic names: words, numbers, mixed case, some
// accents.
static bool makeFolder(const QByteArray &folder, int n)
{
    if (::mkdir(folder.constData(), 0755) != 0)
        return false;
    const char *stems[] = {"Foto", "documento", "Relazione_", "fattura-", "Perché ", "readme", "IMG_", "appunti."};
    for (int i = 0; i < n; ++i) {
        const QByteArray name = folder + '/' + stems[i % 8] + QByteArray::number(i * 7919 % 1000003) + ".txt";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

int main(int argc, char **argv)
{
    // The same folder for bench/first_names_bench.sh: listing_bench --make-folder DIR N.
    if (argc == 4 && std::strcmp(argv[1], "--make-folder") == 0)
        return makeFolder(argv[2], atoi(argv[3])) ? 0 : 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? atoi(argv[2]) : 9;

    QTemporaryDir tmp;
    const QByteArray folder = QFile::encodeName(tmp.path()) + "/many";
    if (!makeFolder(folder, n))
        return 1;
    // The window starts in a folder without files; memory is measured from there.
    if (::chdir(QFile::encodeName(tmp.path()).constData()) != 0)
        return 1;
    // listing_bench N RUNS --select-only: the repeated "Seleziona" alone.
    if (argc > 3 && std::strcmp(argv[3], "--select-only") == 0) {
        std::printf("folder of %d files\n", n);
        measureRepeatedSelect(folder, n);
        return 0;
    }

    // Memory of the program with its window and no block yet.
    tk::Button print(QStringLiteral("Stampa"), nullptr);
    tk::ListBox list(nullptr);
    tk::FolderTree tree(nullptr);
    tk::FileList files(nullptr);
    while (!core::idle())
        app.processEvents(QEventLoop::WaitForMoreEvents);
    list.resize(440, 116);
    files.resize(440, 305);
    list.show();
    files.show();
    app.processEvents();
    // Memory is read with the heap's free pages handed back, so it is what is held.
    malloc_trim(0);
    const long rssEmpty = bench::statusKiB("VmRSS");
    files.showFolder(core::nameToText(folder));
    waitSettled();
    malloc_trim(0);
    const long rssNames = bench::statusKiB("VmRSS");

    // The event loop's longest gap between the ticks of a 2 ms timer while a read runs.
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });

    std::vector<double> ls, show, laidOut, append, stall;
    for (int r = 0; r < runs; ++r) {
        ls.push_back(timeLs(QFile::decodeName(folder)));

        QElapsedTimer t;
        t.start();
        longestGap = 0;
        sinceTick.start();
        ticker.start(2);
        files.showFolder(core::nameToText(folder));
        while (!core::idle())
            app.processEvents(QEventLoop::WaitForMoreEvents);
        files.repaint(); // shown: the visible rows are drawn
        show.push_back(double(t.nsecsElapsed()) / 1e6);
        // The rows below the first screens are laid out in slices after that; the
        // stall counts until the scroll range covers every row.
        while (files.verticalScrollBar()->maximum() < files.count() - files.height())
            app.processEvents(QEventLoop::WaitForMoreEvents);
        laidOut.push_back(double(t.nsecsElapsed()) / 1e6);
        ticker.stop();
        stall.push_back(longestGap);

        list.clear();
        tree.open(folder);
        while (!core::idle())
            app.processEvents(QEventLoop::WaitForMoreEvents);
        app.processEvents();
        t.restart();
        core::dispatch([&] {
            print.setEnabled(true);
            // As "Aggiungi alla lista >>>" appends it: the head, then the shared names.
            list.addLines(core::folderBlockHead(tree.path()));
            list.addTexts(files.items());
        });
        list.repaint();
        append.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    app.processEvents();
    // Names freed off the window's thread have gone before memory is read.
    while (core::workThreadsRunning() > 0)
        app.processEvents(QEventLoop::AllEvents, 10);
    malloc_trim(0);
    const long rssBlock = bench::statusKiB("VmRSS");

    // The actions on a real window whose print list holds the block.
    std::vector<Action> actions{{"append the block (Aggiungi)"}, {"change the font"}, {"change the size"},
                                {"print (Yes), to sent"}, {"clear the list (Cancella)"},
                                {"close the window"}};
    std::vector<double> ask;
    std::optional<QElapsedTimer> askedAt;
    double askMs = 0;
    tk::setMessageBoxHook([&](const tk::MessageBoxCall &) -> std::optional<tk::MessageAnswer> {
        askMs = double(askedAt->nsecsElapsed()) / 1e6;
        return tk::MessageAnswer::Yes;
    });
    GapMeter gaps;
    for (int r = 0; r < runs; ++r) {
        QPointer<MainWindow> form = new MainWindow(std::make_unique<DiscardService>(), folder);
        form->show();
        waitDone(parts(form).fileList);
        // Two blocks before the one measured: the view is laid out, the list is long.
        emit parts(form).appendButton->activated();
        waitDone(parts(form).printList);
        auto measure = [&](Action &a, const std::function<void()> &act, QListView *list) {
            QElapsedTimer t;
            gaps.start();
            t.start();
            act();
            if (list)
                waitDone(list);
            else
                while (!core::idle())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            a.total.push_back(double(t.nsecsElapsed()) / 1e6);
            a.gap.push_back(gaps.stop());
            while (core::workThreadsRunning() > 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        };
        measure(actions[0], [&] { emit parts(form).appendButton->activated(); }, parts(form).printList);
        measure(actions[1], [&] {
            parts(form).fontBox->setText(r % 2 ? QStringLiteral("Arial") : QStringLiteral("Times New Roman"));
            emit parts(form).fontBox->chosen();
        }, parts(form).printList);
        measure(actions[2], [&] {
            parts(form).fontSizeBox->setText(r % 2 ? QStringLiteral("9") : QStringLiteral("12"));
            emit parts(form).fontSizeBox->focusLost();
        }, parts(form).printList);
        // The question is answered Yes at once: the gap covers the click, the question
        // and the document's making and hand-over.
        measure(actions[3], [&] {
            askedAt.emplace();
            askedAt->start();
            emit parts(form).printButton->activated();
            while (form->printPending() || askMs == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ask.push_back(askMs);
            askMs = 0;
        }, nullptr);
        measure(actions[4], [&] { emit parts(form).clearListButton->activated(); }, parts(form).printList);
        emit parts(form).appendButton->activated();
        waitDone(parts(form).printList);
        measure(actions[5], [&] {
            emit parts(form).closeLabel->clicked();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }, nullptr);
        if (form)
            return 2; // the window should have gone
    }
    tk::setMessageBoxHook({});

    const double lsMs = bench::median(ls), showMs = bench::median(show), appendMs = bench::median(append);
    std::printf("folder of %d files, %d runs, medians\n", n, runs);
    std::printf("  ls -1                          %8.1f ms\n", lsMs);
    std::printf("  file list read, sorted, shown  %8.1f ms   ratio %.2fx ls -1 (goal <= 1.0x)\n", showMs,
                showMs / lsMs);
    std::printf("  ... laid out to its last row   %8.1f ms   ratio %.2fx ls -1\n", bench::median(laidOut),
                bench::median(laidOut) / lsMs);
    std::printf("  longest stall of the window    %8.1f ms   (worst run; goal <= 50 ms)\n",
                *std::max_element(stall.begin(), stall.end()));
    // The goal stands for folders up to 100,000 names; beyond, the figure is shown as it is.
    std::printf("  append %d-name block           %8.1f ms   %s\n", n, appendMs,
                n <= 100000 ? "(goal < 50 ms)" : "(no goal at this size)");
    std::printf("  memory: empty window %ld KB; holding the %d names %ld KB, +%.1f MB (goal <= +150 MB)\n", rssEmpty, n,
                rssNames, double(rssNames - rssEmpty) / 1024.0);
    std::printf("          and with the block in the print list too %ld KB, +%.1f MB\n", rssBlock,
                double(rssBlock - rssEmpty) / 1024.0);
    std::printf("  print list lines: %d\n", list.count());
    std::printf("on a window whose print list holds %d lines before each action, %d runs\n", n + 3, runs);
    std::printf("  %-30s %10s %22s\n", "action", "median ms", "longest gap (worst run)");
    for (const Action &a : actions) {
        const double worst = *std::max_element(a.gap.begin(), a.gap.end());
        std::printf("  %-30s %10.1f %14.1f ms  %s\n", a.name, bench::median(a.total), worst,
                    worst <= 50 ? "ok (goal <= 50 ms)" : "STALL (goal <= 50 ms)");
    }
    std::printf("  the print's question came %.1f ms after the click (median)\n", bench::median(ask));
    measureRepeatedSelect(folder, n);
    return 0;
}
