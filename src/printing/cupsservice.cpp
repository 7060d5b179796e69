#include "printing/cupsservice.h"

#include "toolkit/failure.h"

#include <QSizeF>

#include <cups/cups.h>

#include <memory>

namespace printing {

namespace {

// The service's reason, to be quoted in parentheses inside a sentence.
QString lastReason()
{
    const char *text = cupsLastErrorString();
    QString reason = QString::fromUtf8(text && *text ? text : ippErrorString(cupsLastError()));
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

bool lastCallFailed()
{
    return cupsLastError() > IPP_STATUS_OK_CONFLICTING;
}

// The default printer (lpoptions, LPDEST and PRINTER included), asked of the
// service by name alone: listing every destination would also browse the network.
struct DestDeleter
{
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

// The media the user's or the server's options name ("media" or "PageSize"), the
// first of a list such as "A4,tray-1"; empty when they name none.
QByteArray namedMedia(const cups_dest_t *dest)
{
    const char *media = cupsGetOption("media", dest->num_options, dest->options);
    if (!media || !*media)
        media = cupsGetOption("PageSize", dest->num_options, dest->options);
    if (!media)
        return {};
    QByteArray name(media);
    const qsizetype comma = name.indexOf(',');
    return comma < 0 ? name : name.left(comma);
}

QPageSize pageSizeOf(int widthHundredthMm, int lengthHundredthMm)
{
    return QPageSize(QSizeF(widthHundredthMm / 100.0, lengthHundredthMm / 100.0), QPageSize::Millimeter, QString(),
                     QPageSize::FuzzyMatch);
}

void readDefaultMedia(cups_dest_t *dest, Destination &into)
{
    cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    cups_size_t size{};
    if (info && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)
        && size.width > 0 && size.length > 0) {
        into.pageSize = pageSizeOf(size.width, size.length);
        constexpr qreal PointsPerHundredthMm = 72.0 / 2540.0;
        into.unprintable = QMarginsF(size.left, size.top, size.right, size.bottom) * PointsPerHundredthMm;
    }
    if (info)
        cupsFreeDestInfo(info);
    // A size the options name but the queue does not list (a queue without a driver
    // lists none) is still the size the user asked for: known by its standard name.
    const QByteArray named = namedMedia(dest);
    if (named.isEmpty())
        return;
    const pwg_media_t *media = pwgMediaForPWG(named.constData());
    if (!media)
        media = pwgMediaForLegacy(named.constData());
    if (!media)
        media = pwgMediaForPPD(named.constData());
    if (media && media->width > 0 && media->length > 0)
        into.pageSize = pageSizeOf(media->width, media->length);
}

// On a connection of its own: the default one may be stuck in the failed request.
void cancelJob(const QByteArray &queue, int job)
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http)
        return;
    cupsCancelJob2(http, queue.constData(), job, 0);
    httpClose(http);
}

} // namespace

Destination defaultDestination()
{
    const DestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (!dest) {
        // Asked for the default alone, libcups says "not found" whether no printer is
        // the default or no service answers; listing the destinations tells them apart.
        cups_dest_t *all = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &all);
        cupsFreeDests(count, all);
        if (lastCallFailed() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
            throw tk::Error(QStringLiteral("Nessuna stampante predefinita: il servizio di stampa "
                                           "non risponde (%1).")
                                .arg(lastReason()));
        throw tk::Error(QStringLiteral("Nessuna stampante predefinita: nessuna stampante "
                                       "è impostata come predefinita."));
    }
    Destination destination;
    destination.name = QString::fromUtf8(dest->name);
    readDefaultMedia(dest.get(), destination);
    return destination;
}

namespace {

// The queue as the user's print commands see it: the default printer when that is
// the queue (its instance and the user's options for it included), else the queue
// by name. Null when the service does not know it; cupsCreateJob then says why.
DestPtr jobDestination(const QByteArray &queue)
{
    DestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (dest && queue == dest->name)
        return dest;
    return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr));
}

} // namespace

int submitPdf(const QString &queue, const QByteArray &pdf, const QString &title)
{
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    // The job carries the destination's options, as lp sends them: the server's
    // defaults and the user's lpoptions (two-sided, pages per sheet, ...).
    const DestPtr dest = jobDestination(name);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(),
                                  dest ? dest->num_options : 0, dest ? dest->options : nullptr);
    if (job <= 0) {
        const QString why = lastReason();
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
            throw tk::Error(QStringLiteral("Stampa non riuscita: la stampante predefinita «%1» "
                                           "non accetta lavori (%2).")
                                .arg(queue, why));
        if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            throw tk::Error(QStringLiteral("Stampa non riuscita: il servizio di stampa non risponde (%1).").arg(why));
        throw tk::Error(QStringLiteral("Stampa non riuscita: la stampante predefinita «%1» "
                                       "ha rifiutato il lavoro (%2).")
                            .arg(queue, why));
    }

    const auto abandon = [&] {
        const QString why = lastReason();
        cancelJob(name, job);
        return tk::Error(QStringLiteral("Stampa non riuscita: il documento non è arrivato alla "
                                        "stampante predefinita «%1» (%2); il lavoro è stato annullato.")
                             .arg(queue, why));
    };

    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        throw abandon();
    constexpr qsizetype Chunk = 64 * 1024;
    for (qsizetype at = 0; at < pdf.size(); at += Chunk) {
        const qsizetype length = qMin(Chunk, pdf.size() - at);
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData() + at, size_t(length)) != HTTP_STATUS_CONTINUE)
            throw abandon();
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_CONFLICTING)
        throw abandon();
    return job;
}

} // namespace printing
