#pragma once

class QWidget;

// Asks the X11 window manager to leave the window off the task bar. Must run before
// the window is first shown; does nothing on other platforms.
void setSkipTaskbar(QWidget *window);
