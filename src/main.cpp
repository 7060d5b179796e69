#include "ui/app.h"
#include "ui/commandline.h"

#include <QApplication>


int main(int argc, char *argv[])
{
    // On Wayland a window can neither place itself nor be shaped: go through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    const commandline::Request request = commandline::read(argc, argv);
    if (request.exitStatus)
        return *request.exitStatus;

    const auto early = app::prepareEarly();
    QApplication application(argc, argv);
    early();
    app::connectSessionBusAside();
    app::configure(application);
    app::start(request.folder);
    return app::finish(QApplication::exec());
}
