// Joins the system that the build chose to the application, and runs it.

#include "app/AppDelegate.h"
#include "settings/MainMenu.h"
#include "system/Host.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    const std::unique_ptr<velmora::Host> host = velmora::makeHost(argc, argv);
    // The keys of the standard editing commands reach the focused text field through it.
    const std::unique_ptr<QMenuBar> mainMenu = velmora::makeMainMenu();
    velmora::AppDelegate delegate(host->system(), QCoreApplication::arguments(),
                                  QCoreApplication::applicationPid());
    return host->run(delegate);
}
