#include "ui/app.h"

#include "ui/mainwindow.h"
#include "ui/identity.h"
#include "ui/x11hints.h"

#include "printing/cupsbackend.h"
#include "printing/fontcatalog.h"
#include "printing/printjobs.h"
#include "core/dispatch.h"
#include "core/names.h"
#include "core/work.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include <fontconfig/fontconfig.h>


namespace app {

std::function<void()> prepareEarly()
{
    auto ready = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = ready->get_future().share();
    // Thread-safe and done once: Qt finds it ready. The collation rules are not
    // loaded here: whoever sorts first loads them, mostly the start folder's read,
    // on its own thread.
    const auto prepare = [] { FcInit(); };
    try {
        core::runAside([ready, prepare] {
            prepare();
            ready->set_value();
        });
    } catch (const core::Error &) {
        prepare();
        ready->set_value();
    }
    return [done] { done.wait(); };
}

void connectSessionBusAside()
{
    try {
        core::runAside([] { QDBusConnection::sessionBus(); });
    } catch (const core::Error &) {
        // Qt connects when it first needs the bus, on the window's thread.
    }
}

int finish(int code)
{
    // A print the user confirmed is carried through, however the window was closed.
    printing::PrintJobs::finishAll(printing::PrintBound);
    // A bus that does not answer, or a folder read stuck on a share whose server is
    // gone, can be neither ended nor waited for.
    if (core::workThreadsRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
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
    // Names show a character no installed font has by its code point, on screen as on
    // paper. The fonts are looked at on the first character outside ASCII, not here.
    core::setFontCoverage(&printing::anyFontCovers);
}

MainWindow *start(const QByteArray &folder)
{
    auto *form = new MainWindow(std::make_unique<printing::CupsBackend>(), folder);
    core::dispatch([&] { form->load(); });
    form->centreOnScreen();
    setSkipTaskbar(form);
    form->show();
    form->activateWindow();
    return form;
}

} // namespace app
