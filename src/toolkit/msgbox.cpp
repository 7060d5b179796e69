#include "toolkit/msgbox.h"

#include "core/dispatch.h"
#include "core/textlistmodel.h"
#include "core/work.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>

namespace tk {

namespace {
MessageBoxHook &hook()
{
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
} // namespace

MessageBoxHook setMessageBoxHook(MessageBoxHook h)
{
    std::swap(hook(), h);
    return h;
}

MessageAnswer showMessage(const QString &prompt, MessageButtons buttons, MessageIcon icon, const QString &title)
{
    if (hook()) {
        if (const auto answer = hook()(MessageBoxCall{prompt, buttons, icon, title}))
            return *answer;
    }

    // The lists go on showing what the handlers append while the box waits.
    const core::UpdateBatch::Pause pause;
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(prompt);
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
        box.exec();
        return box.clickedButton() == no ? MessageAnswer::No : MessageAnswer::Yes;
    }
    QAbstractButton *ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

void showFailure(const QString &message)
{
    showMessage(message, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Tabulino"));
}

void installWidgetHooks()
{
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
