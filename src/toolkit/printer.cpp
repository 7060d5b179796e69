#include "toolkit/printer.h"

#include "toolkit/failure.h"

namespace tk {

namespace {

class NoService : public PrintBackend
{
public:
    void checkReady() override { throw Error(QStringLiteral("Nessun servizio di stampa disponibile.")); }
    void submit(const PrintDocument &) override { checkReady(); }
};

} // namespace

Printer::Printer() : m_backend(std::make_unique<NoService>()) { }

Printer &Printer::instance()
{
    static Printer printer;
    return printer;
}

std::unique_ptr<PrintBackend> Printer::setBackend(std::unique_ptr<PrintBackend> backend)
{
    Printer &p = instance();
    p.KillDoc();
    std::swap(p.m_backend, backend);
    if (!p.m_backend)
        p.m_backend = std::make_unique<NoService>();
    return backend;
}

void Printer::begin()
{
    if (m_open)
        return;
    // A document starts with its first operation; no printer, no document.
    m_backend->checkReady();
    m_doc.lines.clear();
    m_open = true;
}

void Printer::FontName(const QString &name)
{
    begin();
    m_doc.fontName = name;
}

void Printer::FontSize(float points)
{
    begin();
    if (!(points > 0.0f) || points > 1638.0f)
        throw Error(QStringLiteral("La grandezza del font %1 non è utilizzabile per la stampa.").arg(double(points)));
    m_doc.fontSize = points;
}

void Printer::Print(const QString &text)
{
    begin();
    // Each item starts a line; a CR LF inside it breaks the line there.
    qsizetype start = 0;
    for (;;) {
        const qsizetype crlf = text.indexOf(QLatin1String("\r\n"), start);
        if (crlf < 0)
            break;
        m_doc.lines.push_back(text.mid(start, crlf - start));
        start = crlf + 2;
    }
    m_doc.lines.push_back(start == 0 ? text : text.mid(start));
}

void Printer::EndDoc()
{
    begin();
    // The document is dropped whether the service takes it or not: a failed job is
    // never handed over twice or mixed into the next one.
    PrintDocument doc = std::move(m_doc);
    m_doc = PrintDocument{doc.fontName, doc.fontSize, {}};
    m_open = false;
    m_backend->submit(doc);
}

void Printer::KillDoc()
{
    m_doc.lines.clear();
    m_open = false;
}

} // namespace tk
