#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

class QIODevice;

namespace printing {

// A document written on one thread and read on another as it is written, with at
// most `capacity` bytes waiting between them: a print can be laid out while the
// print service is still making its job, without the document ever being held whole.
class DocumentPipe
{
public:
    explicit DocumentPipe(qsizetype capacity = 4 * 1024 * 1024) : m_capacity(capacity) { }
    DocumentPipe(const DocumentPipe &) = delete;
    DocumentPipe &operator=(const DocumentPipe &) = delete;

    // Writing thread: runs write(out), out passing the bytes into the pipe. What it
    // throws is kept for the reader. Once the reader has stopped, every write to
    // out fails, so a writer that checks its device ends early.
    void produce(const std::function<void(QIODevice &out)> &write);

    // Reading thread: copies the bytes to `to` until the writer is done, then throws
    // what the writer threw, if anything. A write `to` refuses stops the reading.
    void drainInto(QIODevice &to);

    // Either thread: no more reading; a writer waiting for room goes on, failing.
    void stop();

private:
    friend class PipeWriter;
    // Writing thread: false once the reader has stopped.
    bool push(QByteArray chunk);

    const qsizetype m_capacity;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_chunks;
    qsizetype m_waiting = 0; // bytes in m_chunks
    bool m_done = false; // the writer has ended
    bool m_stopped = false; // the reader has stopped
    std::exception_ptr m_failure;
};

} // namespace printing
