#include "toolkit/msgbox.h"

#include "toolkit/textlistmodel.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tk {

namespace {
MsgBoxHook &hook()
{
    static MsgBoxHook h;
    return h;
}
} // namespace

MsgBoxHook setMsgBoxHook(MsgBoxHook h)
{
    std::swap(hook(), h);
    return h;
}

int MsgBox(const QString &prompt, int style, const QString &title)
{
    if (hook()) {
        if (const auto answer = hook()(MsgBoxCall{prompt, style, title}))
            return *answer;
    }

    // The lists go on showing what the handlers append while the box waits.
    const UpdateBatch::Pause pause;
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(prompt);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);

    const int buttons = style & 0x7;
    const int icon = style & 0x70;
    switch (icon) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case 32:
        box.setIcon(QMessageBox::Question);
        break;
    case 48:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
    }

    if (buttons == vbYesNo) {
        QAbstractButton *yes = box.addButton(QMessageBox::Yes);
        QAbstractButton *no = box.addButton(QMessageBox::No);
        yes->setText(QStringLiteral("Sì"));
        no->setText(QStringLiteral("No"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == no ? vbNo : vbYes;
    }
    QAbstractButton *ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return vbOK;
}

void showFailure(const QString &message)
{
    MsgBox(message, vbOKOnly | vbCritical, QStringLiteral("Tabulino"));
}

} // namespace tk
