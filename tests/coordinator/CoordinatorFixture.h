#pragma once

#include "coordinator/AutoConnectCoordinator.h"
#include "harness/LogCapture.h"
#include "harness/MemorySettings.h"
#include "harness/Testing.h"
#include "model/ConfigurationStore.h"
#include "platform/HeadlessDisplay.h"
#include "platform/SessionLock.h"
#include "platform/SidecarClient.h"
#include "platform/USBDeviceMonitor.h"
#include "platform/USBPort.h"
#include "support/MainLoop.h"
#include "system/simulated/SimulatedDisplays.h"
#include "system/simulated/SimulatedLoginSession.h"
#include "system/simulated/SimulatedMac.h"
#include "system/simulated/SimulatedNotifications.h"
#include "system/simulated/SimulatedRegistry.h"
#include "system/simulated/SimulatedRuntime.h"
#include "system/simulated/SimulatedSidecar.h"
#include "system/simulated/SimulatedUSB.h"

#include <QString>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace velmora {

inline void PrintTo(const AppStatus& status, std::ostream* stream) {
    *stream << status.text().toStdString();
}

inline void PrintTo(const PairedDevice& device, std::ostream* stream) {
    *stream << device.displayName.toStdString() << " (" << device.sidecarIdentifier.toStdString()
            << ", order " << device.pairingOrder << ")";
}

inline void PrintTo(const PairingState& state, std::ostream* stream) {
    *stream << "pairing state " << state.value.index();
    if (const auto* ready = state.as<PairingState::Ready>()) {
        *stream << " for " << ready->fingerprint.left(8).toStdString() << ":";
        for (const auto& candidate : ready->candidates) {
            *stream << " " << candidate.identifier.toStdString() << " \""
                    << candidate.name.toStdString() << "\" "
                    << candidate.model.value_or("-").toStdString();
        }
    }
}

/// How the Mac under test is set up before the coordinator starts.
struct CoordinatorSetup {
    /// Stored as "pairedDevices.v1" unless absent; an empty list is stored too.
    std::optional<std::vector<PairedDevice>> paired;
    std::optional<std::int64_t> attemptLimit;
    SidecarInstallation sidecar;
    SimulatedUSB::Model model = SimulatedUSB::Model::macBook;
    /// Made from the Mac's parts when the test wants a temporary display.
    std::shared_ptr<HeadlessDisplay> headless;
    AutoConnectCoordinator::TiltReader readTilt;
    AutoConnectCoordinator::ReadDisplays readDisplays;
};

/// A simulated Mac with the real Sidecar bridge and USB monitor on the manual clock, and the
/// coordinator wired to them as the application shell wires it: the USB monitor's lists, the
/// Sidecar notifications and the session lock reach it as they would in the application.
///
/// Tests tell what happened by the requests that the simulated Sidecar framework saw.
class CoordinatorFixture : public testing::Test {
protected:
    using Request = SimulatedSidecar::Request;

    ~CoordinatorFixture() override {
        if (coordinator) {
            coordinator->stop();
        }
        coordinator.reset();
        usbMonitor.reset();
        loop.settle();
    }

    static QString fingerprint(const QString& serial) { return sha256Hex(serial); }
    static QString identifier(const QString& serial) { return "sidecar-" + serial; }
    static QString name(const QString& serial) { return "iPad " + serial; }

    /// The record that pairing the simulated iPad with that serial makes.
    static PairedDevice pairedIPad(const QString& serial, std::int64_t pairingOrder = 0) {
        return PairedDevice{.usbFingerprint = fingerprint(serial),
                            .sidecarIdentifier = identifier(serial),
                            .displayName = name(serial),
                            .pairingOrder = pairingOrder};
    }

    /// Sets up the Mac and starts the coordinator as the application does at launch.
    void start(CoordinatorSetup setup = {}) {
        if (setup.paired) {
            store.setPairedDevices(*setup.paired);
        }
        if (setup.attemptLimit) {
            settings.set(Value(*setup.attemptLimit), store.attemptLimitKey());
        }
        usb = std::make_unique<SimulatedUSB>(registry, setup.model);
        framework = std::make_unique<SimulatedSidecar>(loop, runtime, displays, notifications,
                                                       setup.sidecar);
        for (const auto& serial : pluggedBeforeStart_) {
            framework->offer(serial);
        }
        sidecar = std::make_unique<SidecarClient>(loop, runtime);
        coordinator =
            std::make_unique<AutoConnectCoordinator>(AutoConnectCoordinator::Collaborators{
                .loop = loop,
                .sidecar = *sidecar,
                .store = store,
                .displays = displays,
                .readSessionLock = [this] { return isSessionLocked(session); },
                .headless = setup.headless,
                .readTilt = setup.readTilt,
                .readDisplays = setup.readDisplays,
            });
        coordinator->onChange = [this] { ++changes; };
        observeSidecar();
        startUSBMonitor();
        loop.settle();
    }

    /// Plugs the iPad in before `start()`, as one that is attached at launch.
    void plugBeforeStart(const QString& serial) { pluggedBeforeStart_.push_back(serial); }

    /// Attaches the iPad and offers it to Sidecar, as a real iPad that is plugged in.
    void plug(const QString& serial, int port = 1) {
        usb->plug(serial, port);
        framework->offer(serial);
        loop.settle();
    }
    /// Detaches it, withdraws the offer and ends its session.
    void unplug(const QString& serial) {
        usb->unplug(serial);
        framework->unplug(serial);
        loop.settle();
    }

    void advance(Duration duration) {
        loop.advance(duration);
        loop.settle();
    }
    void settle() { loop.settle(); }

    /// As the shell hears of the screen lock and unlock.
    void lock() {
        session.setLocked(true);
        coordinator->setSessionLocked(true);
        loop.settle();
    }
    void unlock() {
        session.setLocked(false);
        coordinator->setSessionLocked(false);
        loop.settle();
    }

    void answer(const SimulatedSidecar::Answer& answer) {
        framework->setAnswer(answer);
        loop.settle();
    }

    std::vector<Request> requests() const { return framework->requests(); }
    /// When each connect request reached the framework.
    std::vector<Duration> connectTimes() const {
        std::vector<Duration> times;
        for (const auto& request : framework->requests()) {
            if (request.kind == Request::Kind::connect) {
                times.push_back(request.time);
            }
        }
        return times;
    }

    const AppStatus& status() const { return coordinator->automaticStatus(); }
    std::optional<PairedDevice> device(const QString& serial) const {
        for (const auto& device : coordinator->pairedDevices()) {
            if (device.usbFingerprint == fingerprint(serial)) {
                return device;
            }
        }
        return std::nullopt;
    }

    MainLoop loop{MainLoop::Clock::manual};
    SimulatedRegistry registry;
    SimulatedRuntime runtime;
    SimulatedDisplays displays;
    SimulatedNotifications notifications{loop};
    SimulatedLoginSession session;
    MemorySettings settings;
    ConfigurationStore store{settings, "pairedDevices.v1", "connectionAttemptLimit"};
    std::unique_ptr<SimulatedUSB> usb;
    std::unique_ptr<SimulatedSidecar> framework;
    std::unique_ptr<SidecarClient> sidecar;
    std::unique_ptr<BuiltInUSBPorts> ports;
    std::unique_ptr<USBDeviceMonitor> usbMonitor;
    std::vector<Subscription> sidecarObservers;
    std::unique_ptr<AutoConnectCoordinator> coordinator;
    /// Calls of `onChange`.
    int changes = 0;
    LogCapture log;

private:
    void observeSidecar() {
        for (const auto* name : {NotificationName::sidecarDevicesChanged,
                                 NotificationName::sidecarConnectedDevicesChanged}) {
            // The framework posts from its own queue; the shell refreshes on the main thread.
            sidecarObservers.push_back(
                notifications.observe(Notifications::Center::process, name, [this] {
                    loop.post([this] {
                        if (coordinator) {
                            coordinator->refresh();
                        }
                    });
                }));
        }
    }

    void startUSBMonitor() {
        for (const auto& serial : pluggedBeforeStart_) {
            usb->plug(serial);
        }
        ports = std::make_unique<BuiltInUSBPorts>(registry);
        usbMonitor = std::make_unique<USBDeviceMonitor>(
            loop, registry, *ports, SimulatedMac::bundleIdentifier,
            [this](std::vector<USBDeviceDescriptor> devices) {
                loop.post([this, devices = std::move(devices)] { usbDevicesChanged(devices); });
            });
        auto initial = usbMonitor->start();
        ASSERT_TRUE(initial);
        coordinator->updateAttachedDevices(*initial);
        coordinator->refresh();
    }

    void usbDevicesChanged(const std::vector<USBDeviceDescriptor>& devices) {
        if (!coordinator) {
            return;
        }
        coordinator->updateAttachedDevices(devices);
        if (coordinator->pairedDevices().empty()) {
            coordinator->refresh();
        } else {
            coordinator->evaluate(false);
        }
    }

    std::vector<QString> pluggedBeforeStart_;
};

// ---- Arrangements, temporary display and stand ----

/// The MacBook's built-in display with the iPad beside it, saved arrangements of the two, and what
/// the Mac was asked to do with its displays.
class ArrangementFixture : public CoordinatorFixture {
protected:
    /// The outcome of applying an arrangement; nothing while it has not come.
    using Outcome = std::optional<std::optional<ArrangementError>>;

    static constexpr DisplayID builtIn = 1;
    /// The MacBook's display, and where the simulated iPad appears when it connects.
    static constexpr Rect macFrame{0, 0, 1512, 982};
    static constexpr Rect iPadRight{1512, 0, 1366, 1024};
    static constexpr Rect iPadBelow{73, 982, 1366, 1024};
    static constexpr Rect iPadLeft{-1366, 0, 1366, 1024};
    /// The placeholder of an iPad that was not connected when the arrangement was made.
    static constexpr Rect estimatedLeft{-1024, 0, 1024, 768};

    DisplayLayout layout(Rect iPad, bool estimated = false) const {
        return {{{*displays.uuid(builtIn), QStringLiteral("Built-in Retina Display"), macFrame},
                 {DisplayLayout::sidecarID, QStringLiteral("iPad"), iPad}},
                estimated};
    }
    DisplayArrangement arrangement(const QString& name, Rect iPad, bool estimated = false) const {
        return {QUuid::createUuid(), name, layout(iPad, estimated)};
    }

    /// Starts with `device` paired, plugs its iPad into `port`, and lets it connect.
    void connect(const PairedDevice& device, int port = 1, CoordinatorSetup setup = {}) {
        setup.paired = std::vector{device};
        start(std::move(setup));
        plug(serialOf(device), port);
        advance(3s);
        ASSERT_EQ(status(), AppStatus(AppStatus::Connected{device.displayName}));
    }

    /// Where the connected iPad's display is now.
    std::optional<Rect> iPadFrame() const {
        for (const auto& display : displays.snapshot()) {
            if (display.kind == SimulatedDisplay::Kind::ipad) {
                return display.frame;
            }
        }
        return std::nullopt;
    }

    /// The origins of the display configurations since the last call, "iPad x y" for the iPad's
    /// and "Mac x y" for the built-in display's, with "failed" after a refused one.
    QStringList takeMoves() {
        QStringList moves;
        for (const auto& line : displays.takeConfigurationLog()) {
            const auto words = line.split(' ');
            if (words.front() == "setOrigin") {
                const bool mac = words[1].toUInt() == builtIn;
                moves.push_back(QStringLiteral("%1 %2 %3")
                                    .arg(mac ? QStringLiteral("Mac") : QStringLiteral("iPad"),
                                         words[2], words[3]));
            } else if (line.endsWith(" failed")) {
                moves.push_back(QStringLiteral("failed"));
            }
        }
        return moves;
    }

    /// Applies the arrangement to A by hand, as the arrangements pane does.
    Outcome apply(const std::optional<QUuid>& id, const QString& serial = QStringLiteral("A")) {
        auto outcome = std::make_shared<Outcome>();
        coordinator->applyArrangement(
            id, fingerprint(serial),
            [outcome](std::optional<ArrangementError> error) { outcome->emplace(error); });
        settle();
        return *outcome;
    }

    std::optional<PairedDevice> deviceA() const { return device(QStringLiteral("A")); }

    static QString serialOf(const PairedDevice& device) {
        return device.displayName.mid(QStringLiteral("iPad ").size());
    }
};

} // namespace velmora
