#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace tk {

// What a finished print job hands to the print service: one font and size for the
// whole document and its lines, already broken at every CR LF.
struct PrintDocument
{
    QString fontName;
    float fontSize = 8.0f;
    QStringList lines;
};

// The service behind the Printer object. Implementations throw tk::Error with an
// Italian message (and the service's reason) when anything fails.
class PrintBackend
{
public:
    virtual ~PrintBackend() = default;
    // Called when a document is begun: fails when there is no default printer.
    virtual void checkReady() = 0;
    // Lays the document out and hands it to the default printer; returns only once
    // the service has accepted the whole job.
    virtual void submit(const PrintDocument &doc) = 0;
};

// The program's one shared printer, bound to the system's default printer.
// The document is kept in memory until EndDoc, so a job stopped by a failure
// leaves nothing at the printer (KillDoc drops it).
class Printer
{
public:
    static Printer &instance();
    // Replaces the service (tests); the previous one is returned.
    static std::unique_ptr<PrintBackend> setBackend(std::unique_ptr<PrintBackend> backend);

    void FontName(const QString &name);
    QString FontName() const { return m_doc.fontName; }
    void FontSize(float points);
    float FontSize() const { return m_doc.fontSize; }
    void Print(const QString &text);
    void EndDoc();
    void KillDoc();
    bool documentOpen() const { return m_open; }

private:
    Printer();
    void begin();

    std::unique_ptr<PrintBackend> m_backend;
    PrintDocument m_doc;
    bool m_open = false;
};

} // namespace tk
