#pragma once

#include "printing/printservice.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

class QIODevice;

namespace printing {

// The default printer as the print service describes it.
struct Destination
{
    QString name;
    QPageSize pageSize{QPageSize::A4}; // its default media; A4 when it names none
    QMarginsF unprintable; // points at each edge the printer cannot reach
};

// Where a job stands, for whoever watches it (tests stop the service at a given step).
enum class SendStep {
    JobCreated, // the service has given the job its id; no document yet
    DocumentPartSent, // the first part of the document has gone, the rest is being laid out
    DocumentAccepted, // the service has the whole document; the job is not yet let print
};

// How long the service may keep a print waiting, and who may call it off.
struct SendControl
{
    // Given up after this long without any answer from the service.
    std::chrono::milliseconds bound = PrintBound;
    // Set from another thread: give up at once (cancelling a job already created).
    const std::atomic<bool> *abandon = nullptr;
    // Called on the sending thread after each step.
    std::function<void(SendStep)> onStep;
    // Told the outcome as soon as it is certain (PrintService::send): success once
    // the service has the whole document and has let the job print; a failure once
    // it is certain, before the job is cancelled. submitPdf then waits, without the
    // bound, for the cancel to be taken, and throws that same failure.
    PrintService::Outcome known;
    // Given the job's id once the job has been let print, before `known`.
    std::function<void(int job)> accepted;
    // Tests: asked before a job is let print; a reason returned stands for the
    // service's refusal of the release (none: the job is let print as usual).
    std::function<QString(int job)> refuseRelease;
};

// Asks the print service for the default printer, afresh on every call.
// Throws core::Error ("Nessuna stampante predefinita: …") when no printer is the
// default or no print service answers.
Destination defaultDestination(const SendControl &control = {});

// Sends pdf to the queue as one job and returns the job's id once the service
// has accepted the whole document and let the job print. Otherwise throws
// core::Error with the reason, in Italian, after cancelling a job already created,
// so nothing partial prints; so does any failure of the document's writer,
// whatever it throws. The job is held by the service until its document is whole:
// a job whose cancel never reaches a hung service stays held, and never prints.
int submitPdf(const QString &queue, const QByteArray &pdf, const QString &title, const SendControl &control = {});

// Writes a document's bytes, as they are made, to the device it is given; throws
// core::Error when it cannot make them all.
using DocumentWriter = std::function<void(QIODevice &out)>;

// The same, with the document written to the service while write makes it, so it
// is never held whole. A failure of write or of the service midway cancels the
// job: nothing prints half.
int submitPdf(const QString &queue, const DocumentWriter &write, const QString &title,
              const SendControl &control = {});

} // namespace printing
