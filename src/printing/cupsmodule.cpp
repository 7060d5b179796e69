#include "printing/cupsmodule.h"

#include <exception>

#define TABULINO_EXPORT extern "C" __attribute__((visibility("default")))

TABULINO_EXPORT int tabulino_cups_abi()
{
    return TABULINO_CUPS_MODULE_ABI;
}

namespace {

// Runs f; a failure becomes its message in *error (exceptions stay on this side).
template<typename F> bool reportingFailure(QString *error, F &&f)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what()); // tk::Error's is its UTF-8 message
    } catch (...) {
        *error = QStringLiteral("errore sconosciuto nel modulo di stampa");
    }
    return false;
}

} // namespace

TABULINO_EXPORT bool tabulino_cups_default_destination(const printing::SendControl *control, printing::Destination *out,
                                                       QString *error)
{
    return reportingFailure(error, [&] { *out = printing::defaultDestination(*control); });
}

TABULINO_EXPORT int tabulino_cups_submit_pdf(const QString *queue, const printing::DocumentWriter *write,
                                             const QString *title, const printing::SendControl *control,
                                             QString *error)
{
    int job = 0;
    reportingFailure(error, [&] { job = printing::submitPdf(*queue, *write, *title, *control); });
    return job;
}
