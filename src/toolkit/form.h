#pragma once

#include <QWidget>

namespace tk {

// A top-level window of the program. Positions are twips on the screen.
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);

    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    // Moves the window; its size is unchanged.
    void Move(float left, float top);

    // The pointer over the window: the four-way arrow while it is grabbed, else the usual one.
    void showGrabPointer(bool grabbed);

    // Shows the window modeless and brings it to the front.
    void Show();
    // Closes the window; it is deleted with its controls.
    void Unload();

    // Centres the window on the screen that holds it.
    void centreOnScreen();

private:
};

} // namespace tk
