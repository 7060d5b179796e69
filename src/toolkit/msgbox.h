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
    bool late = false; // shown later than the click that asked for it
};

// How long a box shown later than its click takes no key and no click: about the
// time a typist needs to notice that a box has come up under the typing.
constexpr int LateBoxGuardMs = 600;

// Shows a modal box and returns the button pressed. The buttons are in Italian;
// with Yes/No, Yes is the default and Escape answers No. A box asked for by a
// handler that runs later than its click (core::runningLate) takes no input for
// LateBoxGuardMs: keys typed for another control do not answer it.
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
