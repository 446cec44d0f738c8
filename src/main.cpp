// Joins the system that the build chose to the application, and runs it.

#include "app/AppDelegate.h"
#include "system/Host.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    const std::unique_ptr<velmora::Host> host = velmora::makeHost(argc, argv);
    velmora::AppDelegate delegate(host->system(), QCoreApplication::arguments(),
                                  QCoreApplication::applicationPid());
    return host->run(delegate);
}
