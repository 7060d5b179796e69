#include "app.h"

#include "form1.h"
#include "form2.h"
#include "identity.h"
#include "x11hints.h"

#include <cupsbackend.h>
#include <dispatch.h>
#include <folders.h>
#include <fonts.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

namespace app {

EarlyStart::EarlyStart() : m_thread([this] { run(); })
{
}

EarlyStart::~EarlyStart()
{
    finish();
}

void EarlyStart::run()
{
    // Each is thread-safe and done once; whoever comes second finds it ready.
    FcInit();
    tk::prepareSorting();
    std::unique_lock lock(m_mutex);
    m_firstPartDone = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_applicationReady || m_cancelled; });
    if (m_cancelled)
        return;
    lock.unlock();
    QDBusConnection::sessionBus();
}

void EarlyStart::applicationReady()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_firstPartDone; });
    m_applicationReady = true;
    m_changed.notify_all();
}

void EarlyStart::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_cancelled = !m_applicationReady;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void configure(QApplication &application)
{
    QApplication::setApplicationName(QStringLiteral("Tabulino"));
    QApplication::setApplicationVersion(QStringLiteral("1.00"));
    QApplication::setOrganizationName(QStringLiteral("nessuna"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.Tabulino"));

    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    auto *translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    tk::installFontSubstitutes();

    tk::Printer::setBackend(std::make_unique<printing::CupsBackend>());
}

Form1 *start()
{
    auto *form = new Form1;
    tk::dispatch([&] { form->Form_Load(); });
    form->centreOnScreen();
    setSkipTaskbar(form);
    form->show();
    form->activateWindow();
    return form;
}

} // namespace app
