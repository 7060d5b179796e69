#include "printing/cupsservice.h"

#include "core/failure.h"

#include <QIODevice>
#include <QSizeF>

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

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

void readDefaultMedia(http_t *http, cups_dest_t *dest, Destination &into)
{
    cups_dinfo_t *info = cupsCopyDestInfo(http, dest);
    cups_size_t size{};
    if (info && cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) && size.width > 0
        && size.length > 0) {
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

// How often a wait on the service looks at its bound and at a call to give up.
constexpr std::chrono::milliseconds Tick{200};
// When the program is ending, a cancel gets this long.
constexpr std::chrono::milliseconds CancelBoundAtExit{500};
// Longer than any service takes to answer: waits that end only with an answer or
// a call to give up.
constexpr std::chrono::milliseconds NoBound = std::chrono::hours(24 * 365);

// A connection to the print service owned by the calling thread, on which no wait
// lasts longer than the bound or outlives a call to give up: libcups, left to
// itself, waits without end on a service that has stopped answering.
class Connection
{
public:
    Connection(std::chrono::milliseconds bound, const std::atomic<bool> *abandon)
        : m_bound(std::max(bound, std::chrono::milliseconds(1))), m_abandon(abandon)
    {
        const std::chrono::milliseconds tick = std::min(Tick, m_bound);
        m_tick = tick;
        // The connection's own wait, in milliseconds as an int: a bound beyond its
        // range (no bound at all) is the longest it can be.
        const int connectMs = int(std::min<std::chrono::milliseconds::rep>(m_bound.count(), INT_MAX));
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, connectMs, nullptr);
        if (!m_http) {
            m_connectError = errno;
            return;
        }
        httpSetTimeout(m_http, std::chrono::duration<double>(tick).count(), &Connection::onTimeout, this);
    }
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Null when the service could not be reached at all; connectError() says why.
    // Each use starts a new wait: a request answered is progress.
    http_t *http()
    {
        m_waited = {};
        return m_http;
    }
    QString connectError() const { return QString::fromLocal8Bit(strerror(m_connectError)); }

    // Nothing more goes to the service on this connection.
    void close()
    {
        if (m_http)
            httpClose(std::exchange(m_http, nullptr));
    }

    // The service kept a request waiting past the bound, or the wait was called off.
    bool gaveUp() const { return m_gaveUp; }
    bool abandoned() const { return m_abandon && m_abandon->load(); }

private:
    // libcups asks after each tick spent waiting whether to wait on (1) or give up (0).
    static int onTimeout(http_t *, void *self)
    {
        auto *c = static_cast<Connection *>(self);
        c->m_waited += c->m_tick;
        if (c->m_gaveUp || c->abandoned() || c->m_waited >= c->m_bound)
            c->m_gaveUp = true;
        return c->m_gaveUp ? 0 : 1;
    }

    http_t *m_http = nullptr;
    int m_connectError = 0;
    std::chrono::milliseconds m_bound;
    std::chrono::milliseconds m_tick{};
    std::chrono::milliseconds m_waited{};
    const std::atomic<bool> *m_abandon;
    bool m_gaveUp = false;
};

core::Error notAnswering(bool jobCancelled)
{
    return core::Error(jobCancelled ? QStringLiteral("Stampa non riuscita: il servizio di stampa non risponde; "
                                                   "il lavoro è stato annullato.")
                                  : QStringLiteral("Stampa non riuscita: il servizio di stampa non risponde."));
}

core::Error abandoned()
{
    return core::Error(QStringLiteral("Stampa interrotta: il programma si chiude."));
}

// Throws when the last request on c was given up.
void checkAnswered(const Connection &c, bool jobCancelled = false)
{
    if (c.abandoned())
        throw abandoned();
    if (c.gaveUp())
        throw notAnswering(jobCancelled);
}

// On a connection of its own: the first may be stuck in the failed request. A
// request left unread when its connection closes is dropped by the service, so
// this waits for the answer, however late; when the program ends it tries only
// briefly, and the job, held, stays unprinted.
void cancelJob(const QByteArray &queue, int job, const SendControl &control)
{
    const bool ending = control.abandon && control.abandon->load();
    Connection c(ending ? CancelBoundAtExit : NoBound, ending ? nullptr : control.abandon);
    if (c.http())
        cupsCancelJob2(c.http(), queue.constData(), job, 0);
}

// Lets a job the service holds print, now or when the user's own options say
// ("job-hold-until" of lpoptions), as lp -H resume does.
bool releaseJob(http_t *http, int job, const QByteArray &holdUntil)
{
    ipp_t *request = ippNewRequest(IPP_OP_SET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, holdUntil.constData());
    ippDelete(cupsDoRequest(http, request, "/jobs"));
    return !lastCallFailed();
}

} // namespace

Destination defaultDestination(const SendControl &control)
{
    Connection c(control.bound, control.abandon);
    if (!c.http())
        throw core::Error(QStringLiteral("Nessuna stampante predefinita: il servizio di stampa "
                                       "non risponde (%1).")
                            .arg(c.connectError()));
    const DestPtr dest(cupsGetNamedDest(c.http(), nullptr, nullptr));
    checkAnswered(c);
    if (!dest) {
        // Asked for the default alone, libcups says "not found" whether no printer is
        // the default or no service answers; listing the destinations tells them apart.
        cups_dest_t *all = nullptr;
        const int count = cupsGetDests2(c.http(), &all);
        cupsFreeDests(count, all);
        checkAnswered(c);
        if (lastCallFailed() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
            throw core::Error(QStringLiteral("Nessuna stampante predefinita: il servizio di stampa "
                                           "non risponde (%1).")
                                .arg(lastReason()));
        throw core::Error(QStringLiteral("Nessuna stampante predefinita: nessuna stampante "
                                       "è impostata come predefinita."));
    }
    Destination destination;
    destination.name = QString::fromUtf8(dest->name);
    readDefaultMedia(c.http(), dest.get(), destination);
    checkAnswered(c);
    return destination;
}

namespace {

// The queue as the user's print commands see it: the default printer when that is
// the queue (its instance and the user's options for it included), else the queue
// by name. Null when the service does not know it; cupsCreateJob then says why.
DestPtr jobDestination(Connection &c, const QByteArray &queue)
{
    DestPtr dest(cupsGetNamedDest(c.http(), nullptr, nullptr));
    checkAnswered(c);
    if (dest && queue == dest->name)
        return dest;
    dest.reset(cupsGetNamedDest(c.http(), queue.constData(), nullptr));
    checkAnswered(c);
    return dest;
}

struct Options
{
    int count = 0;
    cups_option_t *options = nullptr;
    Options() = default;
    Options(const Options &) = delete;
    Options &operator=(const Options &) = delete;
    ~Options() { cupsFreeOptions(count, options); }
    void add(const char *name, const char *value) { count = cupsAddOption(name, value, count, &options); }
};

} // namespace

namespace {

// Hands the document's bytes to the service in 64 KiB requests as they are made.
// The first refusal, timeout or call to give up fails every later write, and
// failed() says so: the writer of the document stops at its next check.
class RequestDevice : public QIODevice
{
public:
    RequestDevice(Connection &c, const SendControl &control) : m_c(c), m_control(control)
    {
        m_chunk.reserve(Chunk);
    }
    bool failed() const { return m_failed; }
    // Sends what is left; false when the service did not take it all.
    bool finish() { return send() && !m_failed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        for (qint64 left = size; left > 0;) {
            if (m_failed)
                return -1;
            const qint64 take = std::min<qint64>(left, Chunk - m_chunk.size());
            m_chunk.append(data, take);
            data += take;
            left -= take;
            if (m_chunk.size() == Chunk && send() && !m_partSent) {
                m_partSent = true;
                if (m_control.onStep)
                    m_control.onStep(SendStep::DocumentPartSent);
            }
        }
        return m_failed ? -1 : size;
    }

private:
    static constexpr qsizetype Chunk = 64 * 1024;

    bool send()
    {
        if (m_failed || m_chunk.isEmpty())
            return !m_failed;
        if (m_c.abandoned()
            || cupsWriteRequestData(m_c.http(), m_chunk.constData(), size_t(m_chunk.size())) != HTTP_STATUS_CONTINUE
            || m_c.gaveUp() || m_c.abandoned())
            m_failed = true;
        m_chunk.resize(0);
        return !m_failed;
    }

    Connection &m_c;
    const SendControl &m_control;
    QByteArray m_chunk;
    bool m_failed = false;
    bool m_partSent = false;
};

} // namespace

namespace {

// Throws the failure of the last request on c, as told to the user.
[[noreturn]] void throwServiceFailure(const Connection &c, const QByteArray &queue)
{
    if (c.abandoned())
        throw abandoned();
    if (c.gaveUp())
        throw notAnswering(true);
    throw core::Error(QStringLiteral("Stampa non riuscita: il documento non è arrivato alla stampante predefinita "
                                   "«%1» (%2); il lavoro è stato annullato.")
                        .arg(QString::fromUtf8(queue), lastReason()));
}

// Sends the job's document, made by write as it goes; throws when the service does
// not take it whole, or what write throws when it cannot make it.
void sendDocument(Connection &c, const QByteArray &queue, int job, const QByteArray &title,
                  const DocumentWriter &write, const SendControl &control)
{
    if (control.onStep)
        control.onStep(SendStep::JobCreated);
    // A call given up may still look like a success to libcups.
    const auto failed = [&](bool callFailed) { return callFailed || c.gaveUp() || c.abandoned(); };
    if (failed(c.abandoned()
               || cupsStartDocument(c.http(), queue.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1)
                   != HTTP_STATUS_CONTINUE))
        throwServiceFailure(c, queue);
    {
        RequestDevice out(c, control);
        out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        // The document could not be made to its end: the service's refusal when that
        // is why, else the writer's own failure.
        try {
            write(out);
        } catch (...) {
            if (out.failed())
                throwServiceFailure(c, queue);
            throw;
        }
        if (failed(!out.finish()))
            throwServiceFailure(c, queue);
    }
    if (failed(c.abandoned() || cupsFinishDocument(c.http(), queue.constData()) > IPP_STATUS_OK_CONFLICTING))
        throwServiceFailure(c, queue);
    if (control.onStep)
        control.onStep(SendStep::DocumentAccepted);
}

// Lets the job, whole and held, print; throws when the service does not take that
// within the bound: the job then stays held, and is to be cancelled.
void letPrint(Connection &c, const QByteArray &queue, int job, const QByteArray &holdUntil,
              const SendControl &control)
{
    QString refused = control.refuseRelease ? control.refuseRelease(job) : QString();
    if (refused.isEmpty() && !c.abandoned() && !releaseJob(c.http(), job, holdUntil))
        refused = lastReason();
    checkAnswered(c, true);
    if (!refused.isEmpty())
        throw core::Error(QStringLiteral("Stampa non riuscita: la stampante predefinita «%1» non ha lasciato "
                                       "stampare il lavoro (%2); il lavoro è stato annullato.")
                            .arg(QString::fromUtf8(queue), refused));
}

} // namespace

int submitPdf(const QString &queue, const QByteArray &pdf, const QString &title, const SendControl &control)
{
    return submitPdf(queue, [&pdf](QIODevice &out) { out.write(pdf); }, title, control);
}

int submitPdf(const QString &queue, const DocumentWriter &write, const QString &title, const SendControl &control)
{
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    Connection c(control.bound, control.abandon);
    if (!c.http())
        throw core::Error(
            QStringLiteral("Stampa non riuscita: il servizio di stampa non risponde (%1).").arg(c.connectError()));
    // The job carries the destination's options, as lp sends them: the server's
    // defaults and the user's lpoptions (two-sided, pages per sheet, ...).
    const DestPtr dest = jobDestination(c, name);
    Options options;
    QByteArray holdUntil("no-hold");
    for (int i = 0; dest && i < dest->num_options; ++i) {
        if (qstrcmp(dest->options[i].name, "job-hold-until") == 0)
            holdUntil = dest->options[i].value;
        else
            options.add(dest->options[i].name, dest->options[i].value);
    }
    // Held until the whole document is in: if the service stops answering halfway,
    // a document it gets in full later still cannot print before the cancel lands.
    options.add("job-hold-until", "indefinite");
    const int job = cupsCreateJob(c.http(), name.constData(), jobTitle.constData(), options.count, options.options);
    // Given up before the answer: a job the service may still create is held, so never printed.
    checkAnswered(c);
    if (job <= 0) {
        const QString why = lastReason();
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
            throw core::Error(QStringLiteral("Stampa non riuscita: la stampante predefinita «%1» "
                                           "non accetta lavori (%2).")
                                .arg(queue, why));
        if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            throw core::Error(QStringLiteral("Stampa non riuscita: il servizio di stampa non risponde (%1).").arg(why));
        throw core::Error(QStringLiteral("Stampa non riuscita: la stampante predefinita «%1» "
                                       "ha rifiutato il lavoro (%2).")
                            .arg(queue, why));
    }
    // From here on the job exists: whatever fails, the failure is told as soon as it
    // is certain, and then the job is cancelled, however long the service takes.
    QString failure;
    try {
        sendDocument(c, name, job, jobTitle, write, control);
        letPrint(c, name, job, holdUntil, control);
    } catch (const core::Error &e) {
        failure = e.message();
    } catch (const std::bad_alloc &) {
        failure = QStringLiteral("Stampa non riuscita: memoria insufficiente per preparare il documento; "
                                 "il lavoro è stato annullato.");
    } catch (...) {
        failure = QStringLiteral("Stampa non riuscita: il documento non si è potuto preparare; "
                                 "il lavoro è stato annullato.");
    }
    if (failure.isEmpty()) {
        if (control.accepted)
            control.accepted(job);
        if (control.known)
            control.known(QString());
        return job;
    }
    if (control.known)
        control.known(failure);
    // A request given up may still lie unread on this connection: it is closed before
    // the cancel goes, so nothing more of this print is sent after it.
    c.close();
    cancelJob(name, job, control);
    throw core::Error(failure);
}

} // namespace printing
