#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The program's command line: tabulino [CARTELLA], with --help and --version.
namespace commandline {

struct Request
{
    // Set when the program ends at once with this status: help or version shown, a
    // mistake in the arguments, or no display to open the window on.
    std::optional<int> exitStatus;
    // The folder to start in, as its raw path bytes; empty for the current folder.
    QByteArray folder;
};

// Reads the arguments as main() gets them, before any application object exists,
// so help and version need no display. Help and version go to standard output,
// mistakes and a missing display to standard error, in Italian. Qt's own options
// (-platform, -display, ...) are let through for the application object.
Request read(int argc, char **argv);

// Why the window cannot be shown on the platform Qt will use, as one Italian line;
// nothing when it can (or when that platform is not one checked here).
std::optional<QString> displayProblem(const QString &platform, const QString &display);

} // namespace commandline
