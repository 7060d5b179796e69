#include "cupsmodule.h"

#include "ui/toolkit/error.h"

#define TABULINO_EXPORT extern "C" __attribute__((visibility("default")))

TABULINO_EXPORT int tabulino_cups_abi()
{
    return TABULINO_CUPS_MODULE_ABI;
}

TABULINO_EXPORT bool tabulino_cups_default_destination(printing::Destination *out, QString *error)
{
    try {
        *out = printing::defaultDestination();
        return true;
    } catch (const tk::Error &e) {
        *error = e.message();
    } catch (const std::exception &e) {
        *error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

TABULINO_EXPORT int tabulino_cups_submit_pdf(const QString *queue, const QByteArray *pdf, const QString *title,
                                             QString *error)
{
    try {
        return printing::submitPdf(*queue, *pdf, *title);
    } catch (const tk::Error &e) {
        *error = e.message();
    } catch (const std::exception &e) {
        *error = QString::fromLocal8Bit(e.what());
    }
    return 0;
}
