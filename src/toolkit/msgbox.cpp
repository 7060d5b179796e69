/*
 * Shows modal message boxes with Italian buttons, letting a test hook answer first. Boxes that
 * come up late are guarded against keystrokes meant for other controls. For a late call, exec puts
 * an InputGuard on the box for LateBoxGuardMs. installWidgetHooks, run once per process, routes
 * the work facility's failures to showFailure and its busy state to the override cursor.
 */
#include "toolkit/msgbox.h"

#include "core/dispatch.h"
#include "core/textlistmodel.h"
#include "core/work.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

namespace tk {

namespace {
MessageBoxHook &hook()
{
    // One hook for the whole program, made on first use and empty until setMessageBoxHook gives
    // one.
    static MessageBoxHook h;
    return h;
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Eats the keys and clicks meant for `box` while it lives, its buttons shown disabled.
class InputGuard : public QObject
{
public:
    explicit InputGuard(QMessageBox &box) : QObject(&box), m_box(box)
    {
        // Filtering on the application sees each event before the box's own widgets do.
        qApp->installEventFilter(this);
        for (QAbstractButton *b : box.buttons())
            b->setEnabled(false);
    }
    ~InputGuard() override
    {
        qApp->removeEventFilter(this);
        for (QAbstractButton *b : m_box.buttons())
            b->setEnabled(true);
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto *w = qobject_cast<QWidget *>(watched);
            // Only input aimed at widgets in the box's window is eaten; other events pass on
            // unchanged.
            return w && w->window() == &m_box;
        }
        default:
            return false;
        }
    }

private:
    QMessageBox &m_box;
};

void exec(QMessageBox &box, bool late)
{
    // The guard ends with its moment, or when the box is answered sooner (closed from
    // its frame): while the box and its buttons still exist, since it enables them.
    QPointer<InputGuard> guard;
    if (late) {
        guard = new InputGuard(box);
        // The timer's context is the guard, so the timer is dropped if the guard is deleted first.
        QTimer::singleShot(LateBoxGuardMs, guard, [g = guard.data()] { delete g; });
    }
    box.exec();
    // Removes the filter and re-enables the buttons when the box was answered before the guard
    // time ran out.
    delete guard;
}

} // namespace

MessageBoxHook setMessageBoxHook(MessageBoxHook h)
{
    // Hands back the previous hook so a test can put it back afterwards.
    std::swap(hook(), h);
    return h;
}

MessageAnswer showMessage(const QString &prompt, MessageButtons buttons, MessageIcon icon, const QString &title)
{
    const bool late = core::runningLate();
    if (hook()) {
        if (const auto answer = hook()(MessageBoxCall{prompt, buttons, icon, title, late}))
            return *answer;
    }

    // The lists go on showing what the handlers append while the box waits.
    const core::UpdateBatch::Pause pause;
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(prompt);
    // Plain text, so a prompt containing "<" or "&" is shown as written.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(qtIcon(icon));

    if (buttons == MessageButtons::YesNo) {
        QAbstractButton *yes = box.addButton(QMessageBox::Yes);
        QAbstractButton *no = box.addButton(QMessageBox::No);
        yes->setText(QStringLiteral("Sì"));
        no->setText(QStringLiteral("No"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(no);
        exec(box, late);
        // Only the No button gives No. Escape answers through it too, because it is the escape
        // button.
        return box.clickedButton() == no ? MessageAnswer::No : MessageAnswer::Yes;
    }
    QAbstractButton *ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    box.setDefaultButton(QMessageBox::Ok);
    exec(box, late);
    // Ok is returned however the box was closed.
    return MessageAnswer::Ok;
}

void showFailure(const QString &message)
{
    showMessage(message, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Tabulino"));
}

void installWidgetHooks()
{
    // The lambda runs on the first call only, so later windows do not install the reporters again.
    static const bool installed = [] {
        core::setFailureReporter(&showFailure);
        core::setBusyIndicator([](bool busy) {
            if (busy)
                QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
            else
                QGuiApplication::restoreOverrideCursor();
        });
        return true;
    }();
    static_cast<void>(installed);
}

} // namespace tk
