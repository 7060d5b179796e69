// The reference of the start-up benchmark: the least a Qt Widgets program does to put
// a frameless window of the main window's size on the screen. Built a second time with
// STARTUP_WITH_TEXT, it shows one label: the cost of drawing any text at all.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("startup_window"));
    window.resize(659, 506);
    // Frameless like the program's window, so both are mapped the same way.
    window.setWindowFlag(Qt::FramelessWindowHint);
#ifdef STARTUP_WITH_TEXT
    new QLabel(QStringLiteral("Tabulino"), &window);
#endif
    window.show();
    return QApplication::exec();
}
