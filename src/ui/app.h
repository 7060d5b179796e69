#pragma once

#include <QByteArray>

class QApplication;
class Form1;

namespace app {

// Work for the first window that owes nothing to the display, for a second core
// while the display connection is made: the font configuration and the collation rules.
// Measured with bench/startup_bench.sh: about 18 ms less to the first window.
void prepareEarly();

// Starts the session bus connection, which Qt's accessibility support waits for when
// the first control gets its text, on a thread of its own while the window is built.
// Measured with bench/startup_bench.sh under a session bus: about 2 ms less.
void connectSessionBusAside();

// What main returns: `code`, once the bus connection has ended and the prints
// still being sent have ended or been cancelled. While one of them is stuck (a bus
// or a print service that does not answer, a folder read on a hung share) the process ends at once with `code`
// instead of waiting: the program has nothing to save at exit.
int finish(int code);

// Program-wide settings made once before any window: the program's identity, the
// Italian locale and standard buttons.
void configure(QApplication &application);

// Makes `folder` (raw path bytes) the program's current folder, where the folder
// tree and the file list start. Throws tk::Error, as for any folder that cannot be
// read, and the current folder stays.
void enterFolder(const QByteArray &folder);

// Loads the main window with the CUPS print service, runs its load handler and shows it centred, off the task
// bar; with a folder, the window starts there (a folder that cannot be read is
// reported in a box and the current folder is used). Returns the window (it deletes
// itself when closed).
Form1 *start(const QByteArray &folder = {});

} // namespace app
