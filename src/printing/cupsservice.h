#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>
#include <QString>

namespace printing {

// The default printer as the print service describes it.
struct Destination
{
    QString name;
    QPageSize pageSize{QPageSize::A4}; // its default media; A4 when it names none
    QMarginsF unprintable; // points at each edge the printer cannot reach
};

// Asks the print service for the default printer, afresh on every call.
// Throws tk::Error ("Nessuna stampante predefinita: …") when no printer is the
// default or no print service answers.
Destination defaultDestination();

// Sends pdf to the queue as one job and returns the job's id once the service
// has accepted the whole document. Otherwise throws tk::Error with the service's
// reason, after cancelling a job already created, so nothing partial prints.
int submitPdf(const QString &queue, const QByteArray &pdf, const QString &title);

} // namespace printing
