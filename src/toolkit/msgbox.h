#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tk {

// Message box styles and answers, as the program's handlers name them.
enum MsgBoxStyle { vbOKOnly = 0, vbYesNo = 4, vbCritical = 16, vbInformation = 64 };
enum MsgBoxResult { vbOK = 1, vbYes = 6, vbNo = 7 };

struct MsgBoxCall
{
    QString prompt;
    int style = 0;
    QString title;
};

// Shows a modal box and returns the code of the button pressed. The buttons are in
// Italian; with Yes/No, Yes is the default and there is no icon.
int MsgBox(const QString &prompt, int style, const QString &title);

// Tests answer modal boxes through this hook: it sees each call and returns the
// button code, or nothing to let the real box show.
using MsgBoxHook = std::function<std::optional<int>(const MsgBoxCall &)>;
MsgBoxHook setMsgBoxHook(MsgBoxHook hook);

// How a failure that stopped a handler reaches the user.
void showFailure(const QString &message);

} // namespace tk
