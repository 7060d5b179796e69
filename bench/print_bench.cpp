// Print speed: the PDF that goes to the print service for the longest print list
// (32767 lines after the title, the empty line and the rule; or any count), laid
// out by our code, and the whole print through the print service.
//
//   print_bench --write-lines FILE [COUNT]  writes the lines, one per text line
//   print_bench --layout FILE               lays them out once (timed from outside)
//   print_bench --against-draw-text FILE [RUNS]  the layout against one QPainter::drawText
//                                           per line on the same writer, page and font
//   print_bench --print FILE [RUNS]         prints them on the default printer RUNS
//       times, each timed from the hand-over to the service (the user's "Sì") to
//       the job accepted; prints the median, and the RSS before the first print and
//       after the last
//   print_bench --sizes FILE                the PDF's size, an empty list's, and Qt's
//                                           QPdfWriter's for the same lines
//   print_bench FILE [RUNS]                 times our layout in this process (median)
// bench/print_bench.sh runs all of it and times paps (| lp) against it; see there.
#include "benchutil.h"
#include "printing/cupsbackend.h"
#include "printing/fonts.h"
#include "printing/pdflayout.h"
#include "printing/printdocument.h"

#include "core/failure.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

QStringList benchLines(qsizetype count)
{
    const QStringList words{QStringLiteral("relazione"),  QStringLiteral("fattura"),  QStringLiteral("verbale"),
                            QStringLiteral("preventivo"), QStringLiteral("foto"),     QStringLiteral("IMG"),
                            QStringLiteral("scansione"),  QStringLiteral("bilancio"), QStringLiteral("contratto"),
                            QStringLiteral("Copia di"),   QStringLiteral("bozza"),    QStringLiteral("città"),
                            QStringLiteral("perché"),     QStringLiteral("attività"), QStringLiteral("backup")};
    const QStringList extensions{QStringLiteral(".pdf"),  QStringLiteral(".jpg"), QStringLiteral(".docx"),
                                 QStringLiteral(".xlsx"), QStringLiteral(".odt"), QStringLiteral(".png"),
                                 QStringLiteral(".txt"),  QStringLiteral(".zip")};
    std::mt19937 random(20240613);
    const auto pick = [&](const QStringList &from) { return from[int(random() % from.size())]; };

    QStringList lines{QStringLiteral("Archivio documenti"), QString(), QString(42, QLatin1Char('#'))};
    int folder = 0;
    while (lines.size() < 3 + count) {
        if (random() % 400 == 0 || folder == 0) {
            // A folder block: separator, path, and the CR LF line printed as two empty lines.
            ++folder;
            lines << QString(70, QLatin1Char('-'))
                  << QStringLiteral("/home/utente/Documenti/Archivio %1/%2 %3")
                         .arg(2000 + folder % 25)
                         .arg(pick(words))
                         .arg(folder)
                  << QString() << QString();
            continue;
        }
        lines << QStringLiteral("%1 %2_%3%4")
                     .arg(pick(words), pick(words))
                     .arg(int(random() % 100000), 5, 10, QLatin1Char('0'))
                     .arg(pick(extensions));
    }
    lines.resize(3 + count);
    return lines;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

printing::PrintDocument document(const QStringList &lines)
{
    printing::PrintDocument doc;
    doc.fontName = QStringLiteral("Arial");
    doc.fontSize = 8.0f;
    doc.lines = lines;
    // As the program's document: the title, its empty line, the rule and the blocks'
    // empty lines print as they are; the rest are names.
    doc.asTyped.resize(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        doc.asTyped[size_t(i)] = i < 3 || lines[i].isEmpty();
    return doc;
}

// The resident set now, in KB: what the process holds, not its peak.
long residentKiB()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = -1;
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = -1;
        std::fclose(statm);
    }
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int printRuns(const printing::PrintDocument &doc, int runs)
{
    printing::CupsBackend backend;
    const std::atomic<bool> never{false};
    std::vector<double> times;
    const long before = residentKiB();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        double accepted = -1;
        QString error;
        // On a thread of its own, as the window sends it (printing::PrintJobs).
        std::thread sender([&] {
            try {
                backend.send(
                    doc,
                    [&](const QString &failure) {
                        if (failure.isEmpty())
                            accepted = double(timer.nsecsElapsed()) / 1e6;
                    },
                    never);
            } catch (const core::Error &e) {
                error = e.message();
            }
        });
        sender.join();
        malloc_trim(0); // as the program does once a print ends (printing::PrintJobs)
        if (!error.isEmpty()) {
            std::fprintf(stderr, "print failed: %s\n", qPrintable(error));
            return 1;
        }
        times.push_back(accepted);
    }
    const long after = residentKiB();
    std::printf("%.1f %ld %ld\n", bench::median(times), before, after);
    return 0;
}

} // namespace

// Qt's own PDF writer, the plain way: one QPainter::drawText per line, which shapes
// each line anew. The reference for the layout's time and its PDF's size.
QByteArray drawnLineByLine(const printing::PrintDocument &doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPainter painter(&writer);
    QFont font = printing::fontByName(doc.fontName, doc.fontSize);
    font.setKerning(false);
    painter.setFont(QFont(font, &writer));
    const QFontMetricsF metrics(painter.font(), &writer);
    const qreal height = writer.pageLayout().paintRectPixels(writer.resolution()).height();
    qreal y = metrics.ascent();
    for (const QString &line : doc.lines) {
        if (y + metrics.descent() > height) {
            writer.newPage();
            y = metrics.ascent();
        }
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
    painter.end();
    return buffer.data();
}

int againstDrawText(const printing::PrintDocument &doc, int runs)
{
    std::vector<double> ours, plain;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const QByteArray a = printing::PdfLayout().render(doc);
        ours.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const QByteArray b = drawnLineByLine(doc);
        plain.push_back(t.nsecsElapsed() / 1e6);
        if (a.isEmpty() || b.isEmpty())
            return 1;
    }
    std::sort(ours.begin(), ours.end());
    std::sort(plain.begin(), plain.end());
    const double o = ours[ours.size() / 2], p = plain[plain.size() / 2];
    std::printf("laying out %lld lines: ours %.0f ms, QPainter::drawText per line %.0f ms (medians of %d): %.2fx\n",
                static_cast<long long>(doc.lines.size()), o, p, runs, o / p);
    return 0;
}

// The PDF's size: an empty list's, and the list's against Qt's own writer (only for
// lists of at most 100,000 lines: Qt's takes minutes beyond).
int sizes(const printing::PrintDocument &doc)
{
    const printing::PdfLayout layout;
    const double empty = double(layout.render(document(doc.lines.mid(0, 3))).size()) / 1024;
    const double ours = double(layout.render(doc).size()) / 1024;
    std::printf("PDF of an empty list:        %.1f KB (goal <= 30)\n", empty);
    if (doc.lines.size() > 100003) {
        std::printf("PDF of %lld lines:    %.1f KB\n", static_cast<long long>(doc.lines.size() - 3), ours);
        return 0;
    }
    const double qt = double(drawnLineByLine(doc).size()) / 1024;
    std::printf("PDF of %lld lines:        %.1f KB, through QPdfWriter %.1f KB (goal: ours <= QPdfWriter's)\n",
                static_cast<long long>(doc.lines.size() - 3), ours, qt);
    return 0;
}

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    if ((args.size() == 3 || args.size() == 4) && args[1] == QLatin1String("--write-lines")) {
        QFile out(args[2]);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        const qsizetype count = args.size() == 4 ? args[3].toLongLong() : 32767;
        out.write(benchLines(count).join(QLatin1Char('\n')).toUtf8() + '\n');
        return 0;
    }
    if ((args.size() == 3 || args.size() == 4) && args[1] == QLatin1String("--print"))
        return printRuns(document(readLines(args[2])), args.size() == 4 ? qMax(1, args[3].toInt()) : 1);
    if ((args.size() == 3 || args.size() == 4) && args[1] == QLatin1String("--against-draw-text"))
        return againstDrawText(document(readLines(args[2])), args.size() == 4 ? qMax(1, args[3].toInt()) : 5);
    if (args.size() == 3 && args[1] == QLatin1String("--sizes"))
        return sizes(document(readLines(args[2])));
    if (args.size() == 3 && args[1] == QLatin1String("--layout")) {
        const QByteArray pdf = printing::PdfLayout().render(document(readLines(args[2])));
        return pdf.isEmpty() ? 1 : 0;
    }
    if (args.size() < 2 || args[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: print_bench --write-lines FILE | --layout FILE | FILE [RUNS]\n");
        return 2;
    }

    const QString path = args[1];
    const int runs = args.size() > 2 ? qMax(1, args[2].toInt()) : 7;
    const printing::PrintDocument doc = document(readLines(path));
    const printing::PdfLayout layout;
    std::vector<double> ours;
    qsizetype pdfBytes = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        pdfBytes = layout.render(doc).size();
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("lines: %lld, PDF: %lld bytes, runs: %d\n", static_cast<long long>(doc.lines.size()),
                static_cast<long long>(pdfBytes), runs);
    std::printf("layout in process, median: %.1f ms\n", bench::median(ours));
    std::printf("peak RSS of this process:  %ld KB\n", bench::statusKiB("VmHWM"));
    return 0;
}
