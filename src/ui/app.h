#pragma once

#include <QByteArray>

#include <functional>

class QApplication;
class MainWindow;

namespace app {

// Work for the first window that owes nothing to the display, for a second core
// while the display connection is made: the font configuration.
// Measured with bench/startup_bench.sh: about 18 ms less to the first window.
// Returns a wait for its end (done at once if no thread could be had).
std::function<void()> prepareEarly();

// Starts the session bus connection, which Qt's accessibility support waits for when
// the first control gets its text, on a thread of its own while the window is built.
// Measured with bench/startup_bench.sh under a session bus: about 2 ms less.
void connectSessionBusAside();

// What main returns: `code`, once the prints still being sent have been handed
// over to the print service or given up at their bound (a failure is still shown
// in a box). While other work is stuck (a bus that does not answer, a folder read
// on a hung share) the process then ends at once with `code` instead of waiting:
// the program has nothing to save at exit.
int finish(int code);

// Program-wide settings made once before any window: the program's identity, the
// Italian locale and standard buttons.
void configure(QApplication &application);

// Loads the main window with the CUPS print service, runs its load handler and
// shows it centred, off the task bar; with a folder, the window starts there (a
// folder that cannot be read is reported in a box and the current folder is used).
// The folder is looked up and read off the window's thread, so the window shows in
// its usual time even when the look-up hangs. Returns the window (it deletes itself
// when closed).
MainWindow *start(const QByteArray &folder = {});

} // namespace app
