#pragma once

// What the print tests share: the private print server of the "cups" CTest fixture
// (scripts/cups-server.sh) and a document to hand to it.
#include "ui/toolkit/printer.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace printserver {

// Where the default queue writes every job it accepts, as "job-<id>".
inline QString captureDir()
{
    return qEnvironmentVariable("TABULINO_CAPTURE_DIR");
}

inline QString queue()
{
    return qEnvironmentVariable("TABULINO_CUPS_QUEUE");
}

// Everything the queue wrote, a job still being written (".job-<id>.part") too.
inline QStringList capturedFiles()
{
    return QDir(captureDir()).entryList(QDir::Files | QDir::Hidden);
}

// Only the jobs written to the end.
inline QStringList completedJobs()
{
    return QDir(captureDir()).entryList({QStringLiteral("job-*")}, QDir::Files);
}

// Runs a command against the private server (it inherits CUPS_SERVER).
inline bool shell(const QString &command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    process.closeWriteChannel();
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

inline tk::PrintDocument document(const QStringList &lines, const QString &font = QStringLiteral("Arial"),
                                  float size = 8.0f)
{
    return tk::PrintDocument{font, size, lines};
}

} // namespace printserver
