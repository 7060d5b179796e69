#include "printing/cupsbackend.h"

#include "printing/cupsservice.h"
#include "printing/documentpipe.h"
#include "printing/pdflayout.h"
#include "printing/printdocument.h"

#include <QScopeGuard>

#include <system_error>
#include <thread>

namespace printing {

void CupsBackend::print(const PrintDocument &doc)
{
    const std::atomic<bool> never{false};
    send(doc, {}, never);
}

void CupsBackend::send(const PrintDocument &doc, const Outcome &known, const std::atomic<bool> &abandon)
{
    const SendControl control{m_bound, &abandon, m_onStep, known, [this](int job) { m_lastJobId = job; },
                              m_refuseRelease};
    // Asked every time: the default printer may have changed since the last print.
    const Destination destination = defaultDestination(control);
    const PdfLayout layout(destination.pageSize, destination.unprintable);
    // A size that cannot print fails here, before any job exists.
    layout.linesPerPage(doc.fontName, doc.fontSize);
    const auto render = [&](QIODevice &out) {
        if (m_onLayout)
            m_onLayout();
        layout.render(doc, out);
    };
    const QString title = QStringLiteral("Tabulino");

    // Laid out on a thread of its own while the service makes the job, and sent as it
    // comes: the service's round trips do not wait for the layout, nor the layout
    // for them (bench/print_bench.sh). Never held whole: a 1,000,000-line PDF is 60 MB,
    // and at most 4 MB of it wait. A layout or a send that fails midway cancels the
    // job (submitPdf).
    DocumentPipe pipe;
    std::thread layOut;
    try {
        layOut = std::thread([&] { pipe.produce(render); });
    } catch (const std::system_error &) {
        submitPdf(destination.name, render, title, control);
        return;
    }
    // However the send ends, the layout is stopped and waited for.
    const auto join = qScopeGuard([&] {
        pipe.stop();
        layOut.join();
    });
    submitPdf(destination.name, [&](QIODevice &out) { pipe.drainInto(out); }, title, control);
}

} // namespace printing
