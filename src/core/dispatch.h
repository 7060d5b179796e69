#pragma once

#include "core/failure.h"
#include "core/updatebatch.h"

#include <QString>
#include <functional>
#include <new>
#include <optional>

namespace core {

// Who tells the user of a failure: the widgets install a box titled "Tabulino"
// (core::installWidgetHooks); without them the message goes to the log.
void setFailureReporter(std::function<void(const QString &message)> reporter);
void reportFailure(const QString &message);

// Runs one event handler to its end. A failing operation stops it at that step:
// what it did before stays done (appended lines are shown), and the user is told
// why. The program goes on.
template<class Handler> void dispatch(Handler &&handler)
{
    std::optional<QString> failure;
    {
        UpdateBatch batch;
        try {
            handler();
        } catch (const Error &e) {
            failure = e.message();
        } catch (const std::bad_alloc &) {
            failure = QStringLiteral("Memoria insufficiente: l'operazione è stata interrotta.");
        }
    }
    if (failure)
        reportFailure(*failure);
}

} // namespace core
