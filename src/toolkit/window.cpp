#include "toolkit/window.h"

#include "toolkit/msgbox.h"

#include <QGuiApplication>
#include <QScreen>

namespace tk {

Window::Window(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    installWidgetHooks();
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
