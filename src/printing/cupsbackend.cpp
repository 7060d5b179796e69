#include "printing/cupsbackend.h"

#include "printing/cupsservice.h"
#include "printing/pdflayout.h"
#include "printing/printdocument.h"

namespace printing {

void CupsBackend::send(const PrintDocument &doc, const Outcome &known)
{
    const SendControl control{m_bound, &m_abandon, m_onStep, known, [this](int job) { m_lastJobId = job; }};
    // Asked every time: the default printer may have changed since the last print.
    const Destination destination = defaultDestination(control);
    // Laid out in full before anything is sent: a document that cannot be built
    // never reaches the printer.
    const QByteArray pdf = PdfLayout(destination.pageSize, destination.unprintable).render(doc);
    submitPdf(destination.name, pdf, QStringLiteral("Tabulino"), control);
}

} // namespace printing
