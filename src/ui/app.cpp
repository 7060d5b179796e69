#include "ui/app.h"

#include "ui/form1.h"
#include "ui/identity.h"
#include "ui/x11hints.h"

#include "printing/cupsbackend.h"
#include "printing/printjobs.h"
#include "toolkit/dispatch.h"
#include "toolkit/folders.h"
#include "toolkit/names.h"
#include "toolkit/work.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace app {

void prepareEarly()
{
    // Each is thread-safe and done once; whoever comes second finds it ready.
    FcInit();
    tk::prepareSorting();
}

namespace {
QThread *sessionBus = nullptr;
} // namespace

void connectSessionBusAside()
{
    sessionBus = QThread::create([] { QDBusConnection::sessionBus(); });
    sessionBus->start();
}

int finish(int code)
{
    // A print still being sent gets a moment to end, then is cancelled. One stuck
    // on a service that does not answer is left behind, like a bus that does not.
    using namespace std::chrono_literals;
    const bool printsEnded = printing::PrintJobs::finishAll(500ms, 1500ms);
    // A folder read stuck on a share whose server is gone can be neither ended nor
    // waited for either.
    if (!printsEnded || tk::workThreadsRunning() > 0 || (sessionBus && !sessionBus->isFinished())) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    if (sessionBus) {
        sessionBus->wait(); // ended already: only the thread's own clean-up is left
        delete sessionBus;
        sessionBus = nullptr;
    }
    return code;
}

void configure(QApplication &application)
{
    QApplication::setApplicationName(QString::fromUtf8(identity::appName));
    QApplication::setApplicationVersion(QString::fromUtf8(identity::version));
    QApplication::setOrganizationName(QString::fromUtf8(identity::organisation));
    QApplication::setDesktopFileName(QStringLiteral("org.example.Tabulino"));

    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    auto *translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

void enterFolder(const QByteArray &folder)
{
    // Opened for reading first: a folder that can be entered but not listed would
    // leave the window with nothing to show.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int err = fd < 0 || ::fchdir(fd) != 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (err != 0)
        throw tk::Error(QStringLiteral("Impossibile leggere la cartella «%1»: %2. Tabulino si apre sulla cartella "
                                       "corrente.")
                            .arg(tk::nameToText(folder), tk::describeErrno(err)));
}

Form1 *start(const QByteArray &folder)
{
    if (!folder.isEmpty())
        tk::dispatch([&] { enterFolder(folder); });
    auto *form = new Form1(std::make_unique<printing::CupsBackend>());
    tk::dispatch([&] { form->Form_Load(); });
    form->centreOnScreen();
    setSkipTaskbar(form);
    form->show();
    form->activateWindow();
    return form;
}

} // namespace app
