#pragma once

class QApplication;
class Form1;

namespace app {

// Work for the first window that owes nothing to the display, for a second core
// while the display connection is made: the font configuration and the collation rules.
void prepareEarly();

// The session bus connection, which Qt's accessibility support waits for when the
// first control gets its text: asked for on a second core while the window is built.
void connectSessionBus();

// Program-wide settings made once before any window: the program's identity, the
// Italian locale and standard buttons.
void configure(QApplication &application);

// Loads the main window with the CUPS print service, runs its load handler and
// shows it centred, off the task bar. Returns the window (it deletes itself when closed).
Form1 *start();

} // namespace app
