// Print layout speed: the PDF that goes to the print service for the longest
// print list (32767 lines after the title, the empty line and the rule), laid
// out by our code, against paps on the same lines at the same font size.
//
//   print_bench --write-lines FILE   writes the lines, one per text line
//   print_bench --layout FILE        lays them out once (timed from outside)
//   print_bench FILE [RUNS]          times our layout in this process (median)
//                                    and paps as a process, and prints the ratio
// bench/print_bench.sh runs all of it; see there.
#include "pdflayout.h"

#include "ui/toolkit/printer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

QStringList benchLines()
{
    const QStringList words{QStringLiteral("relazione"), QStringLiteral("fattura"), QStringLiteral("verbale"),
                            QStringLiteral("preventivo"), QStringLiteral("foto"), QStringLiteral("IMG"),
                            QStringLiteral("scansione"), QStringLiteral("bilancio"), QStringLiteral("contratto"),
                            QStringLiteral("Copia di"), QStringLiteral("bozza"), QStringLiteral("città"),
                            QStringLiteral("perché"), QStringLiteral("attività"), QStringLiteral("backup")};
    const QStringList extensions{QStringLiteral(".pdf"), QStringLiteral(".jpg"), QStringLiteral(".docx"),
                                 QStringLiteral(".xlsx"), QStringLiteral(".odt"), QStringLiteral(".png"),
                                 QStringLiteral(".txt"), QStringLiteral(".zip")};
    std::mt19937 random(20240613);
    const auto pick = [&](const QStringList &from) { return from[int(random() % from.size())]; };

    QStringList lines{QStringLiteral("Archivio documenti"), QString(), QString(42, QLatin1Char('#'))};
    int folder = 0;
    while (lines.size() < 3 + 32767) {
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
    lines.resize(3 + 32767);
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

tk::PrintDocument document(const QStringList &lines)
{
    tk::PrintDocument doc;
    doc.fontName = QStringLiteral("Arial");
    doc.fontSize = 8.0f;
    doc.lines = lines;
    return doc;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double papsMs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QProcess paps;
    paps.setStandardOutputFile(QProcess::nullDevice());
    paps.start(QStringLiteral("paps"), {QStringLiteral("--font=Liberation Sans 8"), path});
    if (!paps.waitForFinished(120000) || paps.exitCode() != 0) {
        std::fprintf(stderr, "paps failed: %s\n", paps.readAllStandardError().constData());
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    if (args.size() == 3 && args[1] == QLatin1String("--write-lines")) {
        QFile out(args[2]);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        out.write(benchLines().join(QLatin1Char('\n')).toUtf8() + '\n');
        return 0;
    }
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
    const tk::PrintDocument doc = document(readLines(path));
    const printing::PdfLayout layout;
    std::vector<double> ours, paps;
    qsizetype pdfBytes = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        pdfBytes = layout.render(doc).size();
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        paps.push_back(papsMs(path));
    }
    const double oursMs = median(ours);
    const double papsMedianMs = median(paps);
    std::printf("lines: %lld, PDF: %lld bytes, runs: %d\n", static_cast<long long>(doc.lines.size()),
                static_cast<long long>(pdfBytes), runs);
    std::printf("layout in process, median: %.1f ms\n", oursMs);
    std::printf("paps process, median:      %.1f ms\n", papsMedianMs);
    std::printf("ratio layout/paps:         %.2f (goal <= 0.50)\n", oursMs / papsMedianMs);
    std::printf("peak RSS of this process:  %ld KB\n", peakRssKb());
    return 0;
}
