#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace tk {

// What a message box offers and shows.
enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Critical, Information };
enum class MessageAnswer { Ok, Yes, No };

struct MessageBoxCall
{
    QString prompt;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    QString title;
};

// Shows a modal box and returns the button pressed. The buttons are in Italian;
// with Yes/No, Yes is the default and Escape answers No.
MessageAnswer showMessage(const QString &prompt, MessageButtons buttons, MessageIcon icon, const QString &title);

// Tests answer modal boxes through this hook: it sees each call and returns the
// answer, or nothing to let the real box show.
using MessageBoxHook = std::function<std::optional<MessageAnswer>(const MessageBoxCall &)>;
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// How a failure that stopped a handler reaches the user.
void showFailure(const QString &message);

// Makes the work facility and the handlers' dispatch use the widgets: failures in a
// box titled "Tabulino", Qt's busy pointer while work lasts. Done by every window;
// idempotent.
void installWidgetHooks();

} // namespace tk
