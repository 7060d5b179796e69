#pragma once

#include <QByteArray>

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
// Italian locale and standard buttons, the printer's service.
void configure(QApplication &application);

// Makes `folder` (raw path bytes) the program's current folder, where the folder
// tree and the file list start. Throws tk::Error, as for any folder that cannot be
// read, and the current folder stays.
void enterFolder(const QByteArray &folder);

// Loads the main window, runs its load handler and shows it centred, off the task
// bar; with a folder, the window starts there (a folder that cannot be read is
// reported in a box and the current folder is used). Returns the window (it deletes
// itself when closed).
Form1 *start(const QByteArray &folder = {});

} // namespace app
