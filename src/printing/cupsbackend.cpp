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
    const PdfLayout layout(destination.pageSize, destination.unprintable);
    // A size that cannot print fails here, before any job exists.
    layout.linesPerPage(doc.fontName, doc.fontSize);
    // Laid out while it is sent, never held whole: a 1,000,000-line PDF is 60 MB.
    // A layout or a send that fails midway cancels the job (submitPdf).
    submitPdf(destination.name, [&](QIODevice &out) { layout.render(doc, out); }, QStringLiteral("Tabulino"),
              control);
}

} // namespace printing
