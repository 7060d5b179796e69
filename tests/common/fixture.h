#pragma once

// Folders on disk for the tests, built with raw POSIX calls so that names are
// exactly the bytes given (Qt would re-encode them), and message boxes answered
// in the user's place.
#include "toolkit/msgbox.h"
#include "core/work.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixture {

inline void makeFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    ::close(fd);
}

inline void makeFolder(const QByteArray &path, mode_t mode = 0755)
{
    QVERIFY2(::mkdir(path.constData(), mode) == 0 || errno == EEXIST, path.constData());
    ::chmod(path.constData(), mode);
}

// Folders are read off the window's thread: waits until every read has been taken
// in and every handler queued behind them has run.
inline void waitIdle(int timeoutMs = 20000)
{
    QTRY_VERIFY_WITH_TIMEOUT(core::idle(), timeoutMs);
}

// A temporary folder others may traverse (tests switch to an unprivileged user).
struct Folder
{
    QTemporaryDir dir;
    QByteArray path;
    Folder() : path(QFile::encodeName(dir.path())) { ::chmod(path.constData(), 0755); }
    QByteArray operator/(const QByteArray &name) const { return path + '/' + name; }
    void files(const QList<QByteArray> &names) const
    {
        for (const QByteArray &n : names)
            makeFile(*this / n);
    }
    void folders(const QList<QByteArray> &names) const
    {
        for (const QByteArray &n : names)
            makeFolder(*this / n);
    }
};

// Makes `path` the current folder while it lives; the folder that was current
// before is current again afterwards, however the test ends.
class InFolder
{
public:
    explicit InFolder(const QByteArray &path)
    {
        char *before = ::getcwd(nullptr, 0);
        m_before = before ? QByteArray(before) : QByteArray("/");
        ::free(before);
        if (::chdir(path.constData()) != 0)
            QTest::qFail("cannot enter the test folder", __FILE__, __LINE__);
    }
    ~InFolder()
    {
        if (::chdir(m_before.constData()) != 0)
            qWarning("cannot go back to the folder that was current");
    }
    InFolder(const InFolder &) = delete;
    InFolder &operator=(const InFolder &) = delete;

private:
    QByteArray m_before;
};

// The current folder while it lives, holding the given files: windows list the
// current folder when they load.
struct CurrentFolder : Folder
{
    explicit CurrentFolder(const QList<QByteArray> &names) : entered((files(names), path)) { }
    InFolder entered;
};

// Answers every message box in the user's place and keeps what each one said: a
// Yes/No question gets `answer`, any other box OK.
struct MessageBoxes
{
    QList<tk::MessageBoxCall> shown;
    tk::MessageAnswer answer = tk::MessageAnswer::Yes;

    MessageBoxes()
    {
        // Failures of handlers and of work reach the user as boxes, as in the program.
        tk::installWidgetHooks();
        tk::setMessageBoxHook([this](const tk::MessageBoxCall &c) -> std::optional<tk::MessageAnswer> {
            shown << c;
            return c.buttons == tk::MessageButtons::YesNo ? answer : tk::MessageAnswer::Ok;
        });
    }
    ~MessageBoxes() { tk::setMessageBoxHook({}); }
    MessageBoxes(const MessageBoxes &) = delete;
    MessageBoxes &operator=(const MessageBoxes &) = delete;
};

// Runs `f` as an unprivileged user when the tests run as root, so that permission
// bits mean what they mean for a user.
template<class F> void asUser(F &&f)
{
    const bool root = ::geteuid() == 0;
    if (root && ::seteuid(65534) != 0)
        QFAIL("cannot switch to an unprivileged user");
    struct Back
    {
        bool root;
        ~Back()
        {
            if (root && ::seteuid(0) != 0)
                qFatal("cannot switch back to root");
        }
    } back{root};
    f();
}

} // namespace fixture
