#include "system/simulated/SimulatedApplication.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace velmora {

SimulatedApplication::SimulatedApplication(QString processName)
    : processName_(std::move(processName)) {}

void SimulatedApplication::terminate() {
    if (isTerminating_) {
        return;
    }
    isTerminating_ = true;
    // Never from inside the caller, which may be the launch or a menu item.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
            if (onTerminate) {
                onTerminate();
            }
        },
        Qt::QueuedConnection);
}

} // namespace velmora
