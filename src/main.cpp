#include "ui/app.h"

#include "toolkit/work.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <future>

int main(int argc, char *argv[])
{
    // On Wayland a window can neither place itself nor be shaped: go through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    auto early = std::async(std::launch::async, app::prepareEarly);
    QApplication application(argc, argv);
    early.get();
    // Waited for when it goes, before the application object does.
    auto bus = std::async(std::launch::async, app::connectSessionBus);
    app::configure(application);
    app::start();
    const int status = QApplication::exec();
    // A folder read stuck on a share whose server is gone can be neither ended nor
    // waited for: the program ends without it.
    if (tk::workThreadsRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
