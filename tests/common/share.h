#pragma once

// A share mounted by the test itself (tests/common/slowshare.cpp): its folder
// listings take a set time or never end. Unmounted when the object goes, however the
// test ends; the server is ended first, so a listing stuck on it fails and returns.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

namespace fixture {

inline bool fuseAvailable()
{
    return ::access("/dev/fuse", R_OK | W_OK) == 0;
}

class Share
{
public:
    // `delay`: seconds, or "forever"; `rules` as the share's server takes them
    // ("hang=/lento", "lookup=/nero", "vanish=/via").
    explicit Share(const QString &delay, const QStringList &rules = {})
        : path(QFile::encodeName(m_dir.path()) + "/share")
    {
        ::mkdir(path.constData(), 0755);
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(QStringLiteral(SLOWSHARE), QStringList{QFile::decodeName(path), delay} + rules);
        QVERIFY2(m_server.waitForStarted(), "the share's server does not start");
        // Mounted when the folder's device is no longer its parent's.
        const QDeadlineTimer deadline(10000);
        while (!mounted() && !deadline.hasExpired())
            QThread::msleep(10);
        QVERIFY2(mounted(), "the share is not mounted");
    }
    ~Share()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
        QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-uz"), QFile::decodeName(path)});
    }
    Share(const Share &) = delete;
    Share &operator=(const Share &) = delete;

    bool mounted() const
    {
        QFile mounts(QStringLiteral("/proc/self/mounts"));
        return mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(" " + path + " fuse");
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;

public:
    const QByteArray path;
};

} // namespace fixture
