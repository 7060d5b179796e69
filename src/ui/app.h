#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class QApplication;
class Form1;

namespace app {

// Work for the first window that needs no window system, or waits on another process,
// done on a second core while the main thread gets on: the font configuration and
// the collation rules while the display connection is set up, then the session bus
// connection (Qt's accessibility support waits for it when the first control gets
// its text) while the window is built.
class EarlyStart
{
public:
    EarlyStart();
    ~EarlyStart();
    EarlyStart(const EarlyStart &) = delete;
    EarlyStart &operator=(const EarlyStart &) = delete;

    // Once the application object exists: waits for the fonts and the collation,
    // then lets the bus connection begin.
    void applicationReady();
    // Waits for the rest; while the application object still exists.
    void finish();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_firstPartDone = false;
    bool m_applicationReady = false;
    bool m_cancelled = false;
    std::thread m_thread;
};

// Program-wide settings made once before any window: Italian locale and standard
// buttons, font substitutes for the Windows font names, the printer's service.
void configure(QApplication &application);

// Loads the main window, runs its load handler and shows it centred, off the task
// bar. Returns the window (it deletes itself when closed).
Form1 *start();

} // namespace app
