#pragma once

#include "toolkit/printer.h"

namespace printing {

// The printer's service: the default destination of CUPS, which receives each
// document as one PDF job. Every failure of the service becomes a tk::Error.
class CupsBackend : public tk::PrintBackend
{
public:
    CupsBackend() = default;

    void checkReady() override;
    void submit(const tk::PrintDocument &doc) override;

    // The id of the last job the service accepted from this backend; 0 before the first.
    int lastJobId() const { return m_lastJobId; }

private:
    int m_lastJobId = 0;
};

} // namespace printing
