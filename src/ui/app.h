#pragma once

class QApplication;
class Form1;

namespace app {

// Program-wide settings made once before any window: Italian locale and standard
// buttons, font substitutes for the Windows font names, the printer's service.
void configure(QApplication &application);

// Loads the main window, runs its load handler and shows it centred, off the task
// bar. Returns the window (it deletes itself when closed).
Form1 *start();

} // namespace app
