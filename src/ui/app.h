#pragma once

#include <thread>

class QApplication;
class Form1;

namespace app {

// Work the first window needs that owes nothing to the display: reading the font
// configuration and loading the collation rules. Started before the application
// object, it runs on a second core while the display connection is set up.
class EarlyStart
{
public:
    EarlyStart();
    ~EarlyStart();
    EarlyStart(const EarlyStart &) = delete;
    EarlyStart &operator=(const EarlyStart &) = delete;

    // Waits for it; before the first window is built.
    void finish();

private:
    std::thread m_thread;
};

// Program-wide settings made once before any window: Italian locale and standard
// buttons, font substitutes for the Windows font names, the printer's service.
void configure(QApplication &application);

// Loads the main window, runs its load handler and shows it centred, off the task
// bar. Returns the window (it deletes itself when closed).
Form1 *start();

} // namespace app
