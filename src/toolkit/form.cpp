/*
 * A top-level window that deletes itself when closed. It reports and takes its position and outer
 * size in twips, converted through Screen's twips-per-pixel factors. Each form calls
 * installWidgetHooks, so failures and busy state reach the widgets.
 */
#include "toolkit/form.h"

#include "toolkit/msgbox.h"

#include "toolkit/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace tk {

Form::Form(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    installWidgetHooks();
}

float Form::Left() const
{
    return float(pos().x()) * Screen::TwipsPerPixelX();
}

float Form::Top() const
{
    return float(pos().y()) * Screen::TwipsPerPixelY();
}

float Form::Width() const
{
    // Width and Height use the frame geometry, so the border and title bar are counted, not just
    // the client area.
    return float(frameGeometry().width()) * Screen::TwipsPerPixelX();
}

float Form::Height() const
{
    return float(frameGeometry().height()) * Screen::TwipsPerPixelY();
}

void Form::Move(float left, float top)
{
    // Rounded to whole pixels, so the position does not round-trip. At 15 twips per pixel, left
    // 100 becomes lround(6.67) = 7 pixels, and Left() then reads 105.
    move(int(std::lround(left / Screen::TwipsPerPixelX())), int(std::lround(top / Screen::TwipsPerPixelY())));
}

void Form::showGrabPointer(bool grabbed)
{
    if (grabbed)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void Form::Show()
{
    // A minimized window is restored first, since show() alone would leave it minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void Form::Unload()
{
    close();
}

void Form::centreOnScreen()
{
    // Falls back to the primary screen before the window has been given one. With no screen at
    // all, the window stays where it is.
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
