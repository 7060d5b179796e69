#pragma once

#include "printing/printservice.h"

#include <atomic>

namespace printing {

// The print service of CUPS: each document becomes one PDF job on the default
// destination, looked up afresh for every print. Every failure of the service
// becomes a tk::Error.
class CupsBackend final : public PrintService
{
public:
    CupsBackend() = default;

    void print(const PrintDocument &doc) override;

    // The id of the last job the service accepted from this backend; 0 before the first.
    int lastJobId() const { return m_lastJobId.load(); }

private:
    std::atomic<int> m_lastJobId{0};
};

} // namespace printing
