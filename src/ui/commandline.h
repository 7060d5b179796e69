#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The program's command line: tabulino [CARTELLA], with --help and --version, and
// Qt's own options (-platform, -display, -style, ...), which the application object
// takes for itself: whatever it leaves is the program's.
namespace commandline {

// Before any application object, so that they need no display: --help and
// --version print (in Italian, to standard output) and give the status to end with.
std::optional<int> helpOrVersion(int argc, char **argv);

// While it lives, a display that cannot be opened ends the program with one Italian
// line on standard error and status 1, instead of Qt's abort. What Qt says meanwhile
// is held back, and said once the application object stands.
class DisplayFailureCaught
{
public:
    DisplayFailureCaught(int argc, char **argv);
    ~DisplayFailureCaught();
    DisplayFailureCaught(const DisplayFailureCaught &) = delete;
    DisplayFailureCaught &operator=(const DisplayFailureCaught &) = delete;
};

struct Request
{
    // Set when the program ends at once with this status: a mistake in the arguments.
    std::optional<int> exitStatus;
    // The folder to start in, as its raw path bytes; empty for the current folder.
    QByteArray folder;
};

// The folder the arguments most likely ask for, read before the application object
// takes its own options out, so that the folder can be read meanwhile: empty for the
// current folder (no argument), the one argument that is not an option, else none.
// Only a guess: read() has the last word.
std::optional<QByteArray> likelyFolder(int argc, char **argv);

// Reads the arguments the application object has left: its constructor takes Qt's
// own options out of argc and argv in place (QCoreApplication::arguments() lists the
// same). At most one folder, kept as the system gives its bytes, whether or not they
// are UTF-8, and no option of its own but --help and --version. A mistake is said on
// standard error, in Italian.
Request read(int argc, char **argv);

} // namespace commandline
