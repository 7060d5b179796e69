#pragma once

#include "toolkit/failure.h"
#include "toolkit/msgbox.h"
#include "toolkit/textlistmodel.h"

#include <QString>
#include <new>
#include <optional>

namespace tk {

// Runs one event handler to its end. A failing operation stops it at that step:
// what it did before stays done (appended lines are shown), and the user is told
// why in a box titled "Tabulino".
// The program goes on.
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
        showFailure(*failure);
}

} // namespace tk
