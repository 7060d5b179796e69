// The file list's sort against QCollator's sort keys on the same names: the reason
// the sorter ranks plain ASCII names itself (src/core/folders.cpp).
// Usage: sort_bench [COUNT] [RUNS]   (default 100000 names, 9 runs; medians)
#include "core/folders.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Names as a camera, a download folder and a project give them, shuffled.
QStringList names(int count)
{
    QStringList out;
    out.reserve(count);
    const char *stems[] = {"IMG_", "Documento ", "foto", "report-", "Scan ", "file", "Fattura_2026_", "note"};
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1%2.%3")
                   .arg(QLatin1String(stems[i % 8]))
                   .arg((i * 7919) % (count * 3))
                   .arg(QLatin1String(i % 3 ? "jpg" : "txt"));
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    const QStringList input = names(count);
    // The collation rules and ranks loaded before any timing, as after the program's first sort.
    QStringList warm = input;
    core::sortNames(warm);

    std::vector<double> ours, keys;
    for (int r = 0; r < runs; ++r) {
        QStringList a = input;
        QElapsedTimer t;
        t.start();
        core::sortNames(a);
        ours.push_back(t.nsecsElapsed() / 1e6);

        QStringList b = input;
        t.restart();
        QCollator collator{QLocale(QLocale::Italian, QLocale::Italy)};
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::pair<QCollatorSortKey, qsizetype>> sortKeys;
        sortKeys.reserve(size_t(b.size()));
        for (qsizetype i = 0; i < b.size(); ++i)
            sortKeys.emplace_back(collator.sortKey(b[i]), i);
        std::sort(sortKeys.begin(), sortKeys.end(),
                  [](const auto &x, const auto &y) { return x.first.compare(y.first) < 0; });
        QStringList sorted;
        sorted.reserve(b.size());
        for (const auto &k : sortKeys)
            sorted << b[k.second];
        keys.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("sorting %d names: ours %.1f ms, QCollator sort keys %.1f ms (medians of %d): %.2fx\n", count,
                median(ours), median(keys), runs, median(ours) / median(keys));
    return 0;
}
