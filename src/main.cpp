#include "ui/app.h"

#include "printing/printjobs.h"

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
    // A print still being sent gets a moment to end, then is cancelled. One stuck
    // on a service that does not answer is left behind: the program ends without
    // tearing down what that print may still be using.
    using namespace std::chrono_literals;
    if (!printing::PrintJobs::finishAll(500ms, 1500ms)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
