// The reference of the start-up benchmark: the least a Qt Widgets program does to put
// a window of the main window's size on the screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("startup_window"));
    window.resize(659, 506);
    window.show();
    return QApplication::exec();
}
