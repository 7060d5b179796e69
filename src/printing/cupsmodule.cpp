#include "printing/cupsmodule.h"

#include "core/failure.h"

#include <exception>
#include <new>

namespace {

// Runs f; a failure becomes its Italian message in *error (exceptions stay on this
// side, and a foreign exception's English text never reaches the user).
template<typename F> bool reportingFailure(QString *error, F &&f)
{
    try {
        f();
        return true;
    } catch (const core::Error &e) {
        *error = e.message();
    } catch (const std::bad_alloc &) {
        *error = QStringLiteral("Stampa non riuscita: memoria insufficiente.");
    } catch (...) {
        *error = QStringLiteral("Stampa non riuscita: errore interno del modulo di stampa.");
    }
    return false;
}

bool defaultDestination(const printing::SendControl *control, printing::Destination *out, QString *error)
{
    return reportingFailure(error, [&] { *out = printing::defaultDestination(*control); });
}

int submitPdf(const QString *queue, const printing::DocumentWriter *write, const QString *title,
              const printing::SendControl *control, QString *error)
{
    int job = 0;
    reportingFailure(error, [&] { job = printing::submitPdf(*queue, *write, *title, *control); });
    return job;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const TabulinoCupsModule *tabulino_cups_module()
{
    static const TabulinoCupsModule module{TABULINO_CUPS_MODULE_ABI, &defaultDestination, &submitPdf};
    return &module;
}
