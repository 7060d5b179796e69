#pragma once

#include <QWidget>

namespace tk {

// A top-level window of the program.
class Window : public QWidget
{
    Q_OBJECT
public:
    explicit Window(QWidget *parent = nullptr);

    // The pointer over the window: the four-way arrow while it is grabbed, else the usual one.
    void showGrabPointer(bool grabbed);

    // Shows the window modeless and brings it to the front.
    void showInFront();
    // close() deletes the window with its controls (Qt::WA_DeleteOnClose).

    // Centres the window on the screen that holds it.
    void centreOnScreen();
};

} // namespace tk
