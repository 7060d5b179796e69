#pragma once

namespace printing {

struct PrintDocument;

// Where a finished document goes: the system's default printer. Plain data in,
// no widgets and no shared state, so a print may run off the window's thread.
class PrintService
{
public:
    virtual ~PrintService() = default;
    // Hands doc to the default printer and returns once the service has accepted
    // the whole job. Throws tk::Error with an Italian message (and the service's
    // reason) when it cannot; a document that failed is never printed in part.
    virtual void print(const PrintDocument &doc) = 0;
};

// Stands in where no service was given: every print fails with a message.
class NoPrintService final : public PrintService
{
public:
    void print(const PrintDocument &doc) override;
};

} // namespace printing
