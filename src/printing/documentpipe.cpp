/*
 * Carries a document from a writing thread to a reading thread. produce wraps the writer in a
 * PipeWriter, which gathers its bytes into chunks of at least 64 KiB and pushes them onto a shared
 * queue. drainInto pops the chunks and copies them out, and stop ends both sides. One mutex and
 * one condition variable guard the queue, its byte count and the done, stopped and failure flags,
 * and every change to them wakes all waiters.
 */
#include "printing/documentpipe.h"

#include <QIODevice>

namespace printing {

// The writing end: the writer's many small writes gathered into chunks of 64 KiB.
class PipeWriter : public QIODevice
{
public:
    explicit PipeWriter(DocumentPipe &pipe) : m_pipe(pipe) { m_chunk.reserve(Chunk); }
    bool flushChunk()
    {
        // With nothing gathered nothing is pushed; the result still reports whether an earlier
        // push failed.
        if (m_chunk.isEmpty())
            return !m_failed;
        // The gathered bytes go to the pipe whole and an empty buffer takes their place; the
        // reserve below restores its room.
        if (!m_pipe.push(std::exchange(m_chunk, QByteArray())))
            m_failed = true;
        m_chunk.reserve(Chunk);
        return !m_failed;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Small writes collect until the chunk reaches 64 KiB: writes of 40 KiB and then 30 KiB become
    // one chunk of 70 KiB.
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failed)
            return -1;
        m_chunk.append(data, size);
        if (m_chunk.size() >= Chunk && !flushChunk())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype Chunk = 64 * 1024;
    DocumentPipe &m_pipe;
    QByteArray m_chunk;
    bool m_failed = false;
};

bool DocumentPipe::push(QByteArray chunk)
{
    std::unique_lock lock(m_lock);
    // This waits only until fewer than capacity bytes are queued, so a chunk can take the count
    // past capacity by up to its own size.
    m_changed.wait(lock, [&] { return m_stopped || m_waiting < m_capacity; });
    if (m_stopped)
        return false;
    m_waiting += chunk.size();
    m_chunks.push_back(std::move(chunk));
    m_changed.notify_all();
    return true;
}

void DocumentPipe::produce(const std::function<void(QIODevice &out)> &write)
{
    std::exception_ptr failure;
    PipeWriter out(*this);
    // Unbuffered, so every write reaches writeData at once.
    out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    try {
        write(out);
    } catch (...) {
        failure = std::current_exception();
    }
    // What was written before a failure too: the reader gets it all, then the failure.
    out.flushChunk();
    const std::lock_guard lock(m_lock);
    m_failure = failure;
    m_done = true;
    m_changed.notify_all();
}

void DocumentPipe::drainInto(QIODevice &to)
{
    for (;;) {
        QByteArray chunk;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [&] { return !m_chunks.empty() || m_done; });
            // Done ends the reading only once the queue is empty, so every chunk written before a
            // failure is delivered before the failure is rethrown.
            if (m_chunks.empty()) {
                if (m_failure)
                    std::rethrow_exception(m_failure);
                return;
            }
            chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            m_waiting -= chunk.size();
            // Wakes a writer waiting for room.
            m_changed.notify_all();
        }
        // A short write stops the pipe, so a pending push returns false and later writes fail.
        // Reading then returns without the writer's failure.
        if (to.write(chunk) != chunk.size()) {
            stop();
            return;
        }
    }
}

void DocumentPipe::stop()
{
    const std::lock_guard lock(m_lock);
    m_stopped = true;
    m_chunks.clear();
    m_waiting = 0;
    m_changed.notify_all();
}

} // namespace printing
