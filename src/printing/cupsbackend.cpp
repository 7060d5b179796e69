#include "printing/cupsbackend.h"

#include "printing/cupsservice.h"
#include "printing/pdflayout.h"

namespace printing {

void CupsBackend::checkReady()
{
    defaultDestination();
}

void CupsBackend::submit(const tk::PrintDocument &doc)
{
    // Looked up again: the default printer may have changed since the document began.
    const Destination destination = defaultDestination();
    const QByteArray pdf = PdfLayout(destination.pageSize, destination.unprintable).render(doc);
    m_lastJobId = submitPdf(destination.name, pdf, QStringLiteral("Tabulino"));
}

} // namespace printing
