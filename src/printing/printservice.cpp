/*
 * Every print through NoPrintService fails at once, throwing core::Error with an Italian message.
 */
#include "printing/printservice.h"

#include "core/failure.h"

namespace printing {

void NoPrintService::print(const PrintDocument &)
{
    throw core::Error(QStringLiteral("Nessun servizio di stampa disponibile."));
}

} // namespace printing
