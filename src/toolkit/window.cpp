#include "toolkit/window.h"

#include "toolkit/msgbox.h"

#include "toolkit/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace tk {

Window::Window(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    installWidgetHooks();
}

float Window::leftInTwips() const
{
    return float(pos().x()) * Screen::twipsPerPixelX();
}

float Window::topInTwips() const
{
    return float(pos().y()) * Screen::twipsPerPixelY();
}

float Window::widthInTwips() const
{
    return float(frameGeometry().width()) * Screen::twipsPerPixelX();
}

float Window::heightInTwips() const
{
    return float(frameGeometry().height()) * Screen::twipsPerPixelY();
}

void Window::moveInTwips(float left, float top)
{
    move(int(std::lround(left / Screen::twipsPerPixelX())), int(std::lround(top / Screen::twipsPerPixelY())));
}

void Window::showGrabPointer(bool grabbed)
{
    if (grabbed)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void Window::showInFront()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void Window::centreOnScreen()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // The client area is placed: before the first show the frame's size is unknown,
    // and move() would put the frame's corner where the client's should be.
    const QSize client = size();
    setGeometry(
        QRect(QPoint(area.x() + (area.width() - client.width()) / 2, area.y() + (area.height() - client.height()) / 2),
              client));
}

} // namespace tk
