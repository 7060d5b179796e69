#pragma once

// What the print tests share: the private print server of the "cups" CTest fixture
// (scripts/cups-server.sh) and a document to hand to it.
#include "printing/printdocument.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace printserver {

// The rule under a printed list's title and the line that opens each folder's block.
inline const QString Rule(42, QLatin1Char('#'));
inline const QString Separator(70, QLatin1Char('-'));

// Where the default queue writes every job it accepts, as "job-<id>".
inline QString captureDir()
{
    return qEnvironmentVariable("TABULINO_CAPTURE_DIR");
}

inline QString queue()
{
    return qEnvironmentVariable("TABULINO_CUPS_QUEUE");
}

// The jobs written to the end, by name ("job-<id>"), sorted.
inline QStringList completedJobs()
{
    return QDir(captureDir()).entryList({QStringLiteral("job-*")}, QDir::Files, QDir::Name);
}

// Those of completedJobs() not in `before`, an earlier listing.
inline QStringList jobsSince(const QStringList &before)
{
    QStringList since;
    for (const QString &job : completedJobs())
        if (!before.contains(job))
            since.append(job);
    return since;
}

// The file of job `id` once the queue has written it to the end; "" if it never comes.
inline QString waitForJob(int id)
{
    const QString file = QDir(captureDir()).filePath(QStringLiteral("job-%1").arg(id));
    return QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 60000) ? file : QString();
}

// Runs a command against the private server (it inherits CUPS_SERVER).
inline bool shell(const QString &command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    process.closeWriteChannel();
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// What fontconfig itself makes of a font pattern, in fc-match's format ("%{file}",
// "%{postscriptname}", the way PDF font names spell it, ...).
inline QString fontconfigMatch(const QString &format, const QString &pattern)
{
    QProcess fcMatch;
    fcMatch.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), format, pattern});
    fcMatch.waitForFinished();
    return QString::fromUtf8(fcMatch.readAllStandardOutput()).trimmed();
}

inline printing::PrintDocument document(const QStringList &lines, const QString &font = QStringLiteral("Arial"),
                                        float size = 8.0f)
{
    return printing::PrintDocument{font, size, lines, {}};
}

} // namespace printserver
