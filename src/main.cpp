#include <app.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    // On Wayland a window can neither place itself nor be shaped: go through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    app::EarlyStart early;
    QApplication application(argc, argv);
    early.applicationReady();
    app::configure(application);
    app::start();
    const int status = QApplication::exec();
    early.finish();
    return status;
}
