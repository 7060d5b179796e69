/*
 * Keeps one process-wide failure reporter: setFailureReporter replaces it, and reportFailure calls
 * it or, while none is set, logs the message with qWarning.
 */
#include "core/dispatch.h"

#include <utility>

namespace core {

namespace {

std::function<void(const QString &)> &failureReporter()
{
    // A function-local static, built on first use.
    static std::function<void(const QString &)> reporter;
    return reporter;
}

} // namespace

void setFailureReporter(std::function<void(const QString &)> reporter)
{
    failureReporter() = std::move(reporter);
}

void reportFailure(const QString &message)
{
    if (failureReporter())
        failureReporter()(message);
    else
        qWarning("%s", qPrintable(message));
}

} // namespace core
