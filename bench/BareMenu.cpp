// The yardstick of the launch benchmark: the least that a Qt Widgets program with a menu does.
// It shows a menu of one item, says "shown" on standard output once the menu is on the screen,
// and quits at the end of its standard input.

#include <QApplication>
#include <QMenu>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QMenu menu;
    menu.addAction("Quit", &application, &QApplication::quit);
    menu.popup({0, 0});
    // Reported from the event loop, once the menu's first paint has been dealt with.
    QTimer::singleShot(0, &menu, [&menu] {
        std::printf(menu.isVisible() ? "shown\n" : "hidden\n");
        std::fflush(stdout);
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&application] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            application.quit();
        }
    });
    return QApplication::exec();
}
