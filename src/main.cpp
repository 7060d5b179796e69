#include "ui/app.h"
#include "ui/commandline.h"
#include "core/startfolder.h"

#include <QApplication>

#include <optional>

int main(int argc, char *argv[])
{
    // On Wayland a window can neither place itself nor be shaped: go through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    if (const auto status = commandline::helpOrVersion(argc, argv))
        return *status;

    // The folder is read and sorted while Qt starts and the window is made.
    if (const auto folder = commandline::likelyFolder(argc, argv))
        core::readStartFolderAhead(*folder);
    const auto early = app::prepareEarly();
    std::optional<commandline::DisplayFailureCaught> displayFailure(std::in_place, argc, argv);
    // Takes Qt's own options out of argc and argv.
    QApplication application(argc, argv);
    displayFailure.reset();
    const commandline::Request request = commandline::read(argc, argv);
    if (request.exitStatus)
        return *request.exitStatus;
    early();
    app::connectSessionBusAside();
    app::configure(application);
    app::start(request.folder);
    return app::finish(QApplication::exec());
}
