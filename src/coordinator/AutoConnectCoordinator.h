#pragma once

#include "coordinator/PairingState.h"
#include "coordinator/SteppedTask.h"
#include "model/AppStatus.h"
#include "model/DeviceDescriptors.h"
#include "model/DisplayLayout.h"
#include "model/DisplaySession.h"
#include "model/PairedDevice.h"
#include "model/SidecarErrors.h"
#include "support/Duration.h"
#include "support/Expected.h"
#include "support/Lifetime.h"
#include "support/Logger.h"
#include "support/MainLoop.h"
#include "system/Displays.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class ConfigurationStoring;
class HeadlessDisplay;
class SidecarClientProtocol;

/// The one engine of the application: it turns an attached, paired iPad into a connected Sidecar
/// display, keeps the registry of paired iPads, pairs new ones, carries out the user's connect,
/// disconnect and retry commands, keeps a temporary display on a Mac mini and applies saved
/// display arrangements.
///
/// Main thread only. Each observable property has a getter of its name and a signal that is
/// emitted, synchronously, at every assignment; `onChange` is called after each change that the
/// status item shows, and never after `stop()`. Observers and `onChange` may call back in.
class AutoConnectCoordinator : public QObject {
    Q_OBJECT

public:
    /// Reads the live displays around the iPad's display; nothing when they cannot be read.
    using ReadDisplays = std::function<std::optional<DisplaySession>(DisplayID sidecarDisplay)>;
    /// Reads the stand: true when the MacBook stands tilted, false when it lies flat, nothing when
    /// undecided. Takes the previous confirmed state and answers on the main thread.
    using TiltReader = std::function<void(std::optional<bool> previous,
                                          std::function<void(std::optional<bool>)> reading)>;
    /// The delay before a retry or resumption, by back-off step.
    using RetryDelay = std::function<Duration(std::int64_t step)>;

    /// A running manual connect or disconnect, or the first pairing's request.
    struct ManualOperation {
        /// The `usbFingerprint` of the device concerned.
        QString id;
        AppStatus status;
        bool operator==(const ManualOperation&) const = default;
    };

    /// The automatic first pairing in progress.
    struct FirstPairing {
        USBDeviceDescriptor attachment;
        /// The Sidecar identifier, once the connect request succeeded.
        std::optional<QString> confirmedID;
        bool operator==(const FirstPairing&) const = default;
    };

    /// What the coordinator is given. The shell passes everything up to `readTilt`; the rest keep
    /// their defaults except in tests.
    struct Collaborators {
        MainLoop& loop;
        SidecarClientProtocol& sidecar;
        ConfigurationStoring& store;
        /// The displays that the default `readDisplays` and new estimated layouts read.
        Displays& displays;
        /// Probes whether the login session is locked now.
        std::function<bool()> readSessionLock;
        /// Present on a Mac mini only.
        std::shared_ptr<HeadlessDisplay> headless = nullptr;
        /// Present only on a Mac with an accelerometer.
        TiltReader readTilt = nullptr;
        /// Empty: `defaultReadDisplays` over `displays`.
        ReadDisplays readDisplays = nullptr;
        RetryDelay retryDelay = defaultRetryDelay;
        Duration completionTimeout = 20s;
        /// Zero or less: no automatic first pairing.
        Duration firstPairingDelay = 4s;
        Duration standCheckInterval = 4s;
    };

    /// 5, 8, 13 and then 15 s for steps 1, 2, 3 and 4 or more; 5 s for steps below 1.
    static Duration defaultRetryDelay(std::int64_t step);
    /// The live session around `sidecarDisplay`, when its layout is valid.
    static ReadDisplays defaultReadDisplays(Displays& displays, MainLoop& loop);

    explicit AutoConnectCoordinator(Collaborators collaborators);
    ~AutoConnectCoordinator() override;

    // Construction, queries and stop: AutoConnectCoordinator.cpp

    SidecarClientProtocol& sidecar() const { return sidecar_; }
    bool isStopped() const { return isStopped_; }

    /// Manual operation's status while one runs, else `automaticStatus`.
    AppStatus status() const;
    /// The paired device that `status` speaks about.
    std::optional<QString> statusDeviceID() const;
    /// The first paired device disconnected by hand while still attached.
    std::optional<PairedDevice> manuallyDisconnectedDevice() const;
    /// An automatic request is in flight or a manual operation runs.
    bool isBusy() const;

    /// Shuts the engine down for good: tasks cancelled, temporary display gone, `onChange` cleared.
    void stop();

    /// Set by the application shell right after construction.
    std::function<void()> onChange;

    // Observable properties.

    bool standDetected() const { return standDetected_; }
    bool sessionLocked() const { return sessionLocked_; }
    bool usingVirtualDisplay() const { return usingVirtualDisplay_; }
    std::int64_t attemptLimit() const { return attemptLimit_; }
    /// Sorted by `pairingOrder`.
    const std::vector<PairedDevice>& pairedDevices() const { return pairedDevices_; }
    const std::vector<USBDeviceDescriptor>& attachedDevices() const { return attachedDevices_; }
    const std::vector<SidecarDeviceDescriptor>& availableDevices() const {
        return availableDevices_;
    }
    const std::vector<SidecarDeviceDescriptor>& connectedDevices() const {
        return connectedDevices_;
    }
    std::optional<QUuid> pendingArrangementID() const { return pendingArrangementID_; }
    std::optional<QUuid> failedArrangementID() const { return failedArrangementID_; }
    const AppStatus& automaticStatus() const { return automaticStatus_; }
    const std::optional<ManualOperation>& manualOperation() const { return manualOperation_; }

    /// Written by the settings window, which then calls `updateStandMonitoring()`.
    bool layoutSettingsVisible() const { return layoutSettingsVisible_; }
    void setLayoutSettingsVisible(bool visible) { layoutSettingsVisible_ = visible; }

    // Event intake and session lock: AutoConnectCoordinator+Intake.cpp

    /// Takes the attached iPads as the USB monitor reported them; decides nothing itself.
    void updateAttachedDevices(const std::vector<USBDeviceDescriptor>& devices);
    /// Re-reads both Sidecar lists, confirms or starts the first pairing, and decides again.
    void refresh();
    void setSessionLocked(bool locked);
    void vpnStateChanged(bool vpnActive);

    // Automatic decision: AutoConnectCoordinator+Decision.cpp

    /// `refreshed`: the connected devices were read from Sidecar just before.
    void evaluate(bool refreshed);

    // Connection attempts, retries and watchdog: AutoConnectCoordinator+Attempts.cpp

    /// 1 to 10; anything else stands for 3.
    void setAttemptLimit(std::int64_t limit);
    bool showsVPNWarning(bool vpnActive) const;
    /// The paused candidate, when it could be resumed now.
    std::optional<PairedDevice> pausedDevice() const;

    // Paired-device registry and device settings: AutoConnectCoordinator+Registry.cpp

    PairingState pairingState() const;
    /// The first iPad will be paired automatically.
    bool awaitsFirstPairing() const;
    void setMonitoring(bool enabled, const QString& fingerprint);
    void setBlankWhenInactive(bool enabled, const QString& fingerprint);
    void setTransport(SidecarTransport transport, const QString& fingerprint);
    void forgetDevice(const QString& fingerprint);
    bool isAttached(const PairedDevice& device) const;

    // First pairing: AutoConnectCoordinator+Pairing.cpp

    const std::optional<FirstPairing>& firstPairing() const { return firstPairing_; }
    /// Pairs the attached iPad `fingerprint` with the offered Sidecar device `identifier`; false
    /// unless the pairing state is ready for exactly these.
    bool pairDevice(const QString& identifier, const QString& fingerprint);

    // Manual commands and device status texts: AutoConnectCoordinator+ManualCommands.cpp

    /// Why a manual connect is impossible now; nothing when it is possible.
    std::optional<QString> connectBlocker(const PairedDevice& device) const;
    void retryConnection(const QString& fingerprint);
    void connect(const QString& fingerprint);
    void disconnect(const QString& fingerprint);
    QString statusText(const PairedDevice& device) const;
    bool isDeviceDetected() const;

    // ---- Temporary display coordination: AutoConnectCoordinator+TemporaryDisplay.cpp ----

    /// Tears the temporary display down; calls no `onChange`.
    void stopHeadless();
    /// Upkeep after each evaluation and screen change.
    void updateHeadless();

    // ---- Arrangements: AutoConnectCoordinator+Arrangements.cpp ----

    /// Nothing while stopped, on a temporary display, or when the device is not connected.
    std::optional<DisplaySession> displaySession(const PairedDevice& device) const;
    bool isConnected(const PairedDevice& device) const;
    std::optional<QUuid> currentArrangementID(const PairedDevice& device,
                                              const std::optional<DisplayLayout>& layout) const;
    std::optional<DisplayArrangement> rememberedArrangement(const PairedDevice& device) const;
    /// Nothing for the automatic option.
    std::optional<QUuid> selectedArrangementID(const PairedDevice& device,
                                               const std::optional<DisplayLayout>& layout) const;
    std::optional<DisplayArrangement> automaticArrangement(const PairedDevice& device) const;
    QString automaticOptionTitle(const PairedDevice& device,
                                 const std::optional<DisplayLayout>& layout) const;
    std::optional<DisplayLayout> layoutForNewArrangement(const PairedDevice& device) const;
    void setNextArrangement(const std::optional<QUuid>& id, const QString& fingerprint);
    void setResetLayoutOnDisconnect(bool reset, const QString& fingerprint);
    void setPortArrangement(const std::optional<QUuid>& id, std::int64_t port,
                            const QString& fingerprint);
    void setStandArrangement(const std::optional<QUuid>& id, const QString& fingerprint);
    void saveArrangement(const DisplayArrangement& arrangement, const QString& fingerprint);
    void deleteArrangement(const QUuid& id, const QString& fingerprint);
    /// Moves the displays into the saved arrangement `id`, or the automatic choice when absent;
    /// `completion` runs on the main thread, with nothing on success.
    void applyArrangement(const std::optional<QUuid>& id, const QString& fingerprint,
                          ArrangementCompletion completion);

    // ---- Layout connection and automatic arrangement: AutoConnectCoordinator+LayoutConnection.cpp

    void syncLayoutConnection();
    /// The one attached iPad with the device's fingerprint; nothing for none or several.
    std::optional<USBDeviceDescriptor> attachment(const PairedDevice& device) const;

    // ---- Stand monitoring: AutoConnectCoordinator+Stand.cpp ----

    void updateStandMonitoring();

signals:
    void standDetectedChanged();
    void sessionLockedChanged();
    void usingVirtualDisplayChanged();
    void attemptLimitChanged();
    void pairedDevicesChanged();
    void attachedDevicesChanged();
    void availableDevicesChanged();
    void connectedDevicesChanged();
    void pendingArrangementIDChanged();
    void failedArrangementIDChanged();
    void automaticStatusChanged();
    void manualOperationChanged();
    void attemptTokenChanged();

private:
    /// The record of the connected paired iPad's connection that decides its arrangement. Its
    /// identity matters: records are compared by address, never by value.
    struct LayoutConnection {
        const QString fingerprint;
        const std::optional<USBDeviceDescriptor> attachment;
        std::optional<bool> onStand;
        bool applyAutomatic = true;
        std::optional<QUuid> overrideID;
        std::optional<DisplayLayout> beforeOverride;
    };

    /// What the stand task reports after each reading.
    struct StandReading {
        std::optional<bool> onStand;
        /// This reading and the one before were both undecided.
        bool undecidedTwice = false;
    };

    enum class AttemptReason {
        /// A new candidate, or the Retry command.
        newAttempt,
        retry,
        /// After a VPN went down while paused.
        resume,
    };

    // Construction and queries: AutoConnectCoordinator.cpp

    static AppStatus initialStatus(const SidecarClientProtocol& sidecar,
                                   const std::vector<PairedDevice>& devices);
    /// Calls `onChange` through a copy, so that it may replace or clear itself.
    void notifyChange() const;
    /// The paired device with `fingerprint`, by index: an index stays valid across a save only
    /// when nothing was added or removed; a reference does not survive one at all.
    std::optional<std::size_t> indexOfDevice(const QString& fingerprint) const;
    std::optional<PairedDevice> device(const QString& fingerprint) const;
    std::optional<PairedDevice> monitoredDevice(const QString& fingerprint) const;
    static bool listsDevice(const std::vector<SidecarDeviceDescriptor>& devices,
                            const QString& identifier);

    // Setters of the observable properties; each emits its signal.
    void setStandDetected(bool detected);
    void setSessionLockedValue(bool locked);
    void setUsingVirtualDisplay(bool inUse);
    void setAttemptLimitValue(std::int64_t limit);
    void setPairedDevices(std::vector<PairedDevice> devices);
    void setAttachedDevices(std::vector<USBDeviceDescriptor> devices);
    void setAvailableDevices(std::vector<SidecarDeviceDescriptor> devices);
    void setConnectedDevices(std::vector<SidecarDeviceDescriptor> devices);
    void setPendingArrangementID(std::optional<QUuid> id);
    void setFailedArrangementID(std::optional<QUuid> id);
    void setAutomaticStatus(AppStatus status);
    void setManualOperation(std::optional<ManualOperation> operation);
    void setAttemptToken(std::optional<QUuid> token);

    // Event intake: AutoConnectCoordinator+Intake.cpp

    /// Whether a connection may start now; a session found locked is entered as locked.
    bool canConnect();
    /// Moves `generation` on and drops the scheduled attempt and the failure counters.
    void resetRetryState();
    bool isStillAttached(const QString& fingerprint, std::uint64_t registryID) const;
    /// Publishes the connected, then the available devices; stops at the first list that fails.
    std::optional<SidecarBridgeError> readSidecarLists();

    // Automatic decision: AutoConnectCoordinator+Decision.cpp

    std::optional<QString> candidateSidecarIdentifier() const;
    /// Its connection method can be served on this Mac.
    bool isEligibleTransport(const PairedDevice& device) const;
    void publishConnection();
    void decideWithoutMonitoredDevice();
    void decideForPairedDevices();
    void decideWithoutCandidate(const std::vector<PairedDevice>& unblocked);
    void decideForCandidate(const PairedDevice& candidate);
    void decideWithoutPairedDevices();
    AppStatus statusWhilePairing() const;

    // Connection attempts: AutoConnectCoordinator+Attempts.cpp

    void scheduleAttempt(const PairedDevice& device, AttemptReason reason, Duration delay);
    void runScheduledAttempt(const PairedDevice& device, AttemptReason reason);
    void attemptConnection(const QString& fingerprint);
    void startRequest(const PairedDevice& device);
    /// On a Mac mini: whether to connect now, or wait for the temporary display being made.
    bool prepareTemporaryDisplay(const std::optional<QString>& identifier);
    void handleFailure(const QString& fingerprint, const QString& message);
    void connectionTimedOut(const QUuid& token, std::uint64_t generation,
                            const PairedDevice& device);
    void connectionFinished(const std::optional<SidecarOperationError>& error, const QUuid& token,
                            std::uint64_t generation, std::uint64_t lockGeneration,
                            const QString& fingerprint);
    void pause(const PairedDevice& device);

    // Registry: AutoConnectCoordinator+Registry.cpp

    /// The registry's order; equal orders keep theirs.
    static std::vector<PairedDevice> sortedByPairingOrder(std::vector<PairedDevice> devices);
    /// Sorts, stores and calls `onChange`.
    void savePairedDevices();
    void syncPairedDeviceInfo();
    bool pairedListWasEverStored() const;

    // First pairing: AutoConnectCoordinator+Pairing.cpp

    void scheduleFirstPairingWait();
    /// True when a request started (or failed at once) or a temporary display is awaited.
    bool startFirstPairingIfPossible();
    /// Shows the wait for a temporary display; false when there is none to wait for.
    bool waitForTemporaryDisplay();
    void confirmFirstPairing();
    void firstPairingFinished(const std::optional<SidecarOperationError>& error,
                              const QString& requestID, const USBDeviceDescriptor& attachment,
                              const QString& identifier, std::uint64_t lockGeneration);
    void addPairedDevice(const SidecarDeviceDescriptor& descriptor, const QString& fingerprint);

    // Manual commands: AutoConnectCoordinator+ManualCommands.cpp

    void finishManualCommand(const std::optional<SidecarOperationError>& error);
    void finishDisconnect(const std::optional<SidecarOperationError>& error,
                          const QString& fingerprint);
    QString candidateStatusText() const;

    // ---- Temporary display coordination: AutoConnectCoordinator+TemporaryDisplay.cpp ----

    void temporaryDisplayReady();
    /// A paired, monitored and attached iPad may have a temporary display made for it.
    bool isEligibleForTemporaryDisplay(const SidecarDeviceDescriptor& connected) const;
    void retireRedundantTemporaryDisplay();
    /// The task that mirrors the temporary display with the iPad, or sees it removed.
    SteppedTask finishHeadlessSetup(const SidecarDeviceDescriptor& connected);
    void tryHeadlessSetup(const SteppedTask::Steps& steps, const QString& identifier,
                          const std::shared_ptr<HeadlessDisplay>& headless,
                          const Callback& nextTry);
    void temporaryDisplayConfigured(const SteppedTask::Steps& steps,
                                    const HeadlessDisplay& headless, bool done,
                                    const Callback& nextTry);

    // ---- Arrangements: AutoConnectCoordinator+Arrangements.cpp ----

    /// One application of an arrangement, as it was decided before the displays move.
    struct ArrangementApplication {
        /// The connection it began with, which the outcome is written to even once replaced.
        std::shared_ptr<LayoutConnection> connection;
        QString fingerprint;
        /// Absent for the automatic choice.
        std::optional<QUuid> id;
        /// The connection's `overrideID` before this application.
        std::optional<QUuid> previous;
        /// The device's `nextArrangementID` before this application.
        std::optional<QUuid> rememberedBefore;
        /// Read before anything moved; its layout is the one to go back to.
        DisplaySession session;
        DisplayArrangement target;
    };

    /// `layoutConnection` when it belongs to the device.
    std::shared_ptr<LayoutConnection> currentConnection(const PairedDevice& device) const;
    Expected<ArrangementApplication, ArrangementError>
    planApplication(const std::optional<QUuid>& id, const QString& fingerprint) const;
    /// What the automatic option puts on screen: the stand or port arrangement when it fits, else
    /// the layout from before the first choice by hand, else the live layout as it is.
    DisplayArrangement automaticTarget(const PairedDevice& device,
                                       const LayoutConnection& connection,
                                       const DisplayLayout& live) const;
    void finishApplication(const ArrangementApplication& application,
                           std::optional<ArrangementError> error,
                           const ArrangementCompletion& completion);
    /// The bookkeeping after the arrangement is on screen.
    void recordApplication(const ArrangementApplication& application);
    /// Keeps the applied `id` for the next connection, unless the device resets its layout.
    void rememberChoice(const QString& fingerprint, const std::optional<QUuid>& id);

    // ---- Layout connection and automatic arrangement: AutoConnectCoordinator+LayoutConnection.cpp

    /// The first paired device, in registry order, with a Sidecar session.
    std::optional<PairedDevice> connectedPairedDevice() const;
    void forgetFailedArrangement(const std::optional<PairedDevice>& connected);
    /// Keeps the current record while it stands for the same device and attachment.
    std::shared_ptr<LayoutConnection> bindLayoutConnection(const PairedDevice& device);
    bool needsArrangementTask(const PairedDevice& device, const LayoutConnection& connection,
                              const std::optional<DisplayArrangement>& remembered) const;
    SteppedTask applyLayoutWhenReady(const QString& fingerprint,
                                     const std::shared_ptr<LayoutConnection>& connection);
    void tryArrangement(const QString& fingerprint, const LayoutConnection& connection,
                        const Callback& nextTry);
    void adaptEstimatedArrangements(std::size_t index, const DisplayLayout& live);

    // ---- Stand monitoring: AutoConnectCoordinator+Stand.cpp ----

    /// What one stand task holds: the connection it watches, and what its readings confirmed.
    struct StandPolling {
        std::shared_ptr<LayoutConnection> connection;
        TiltReader reader;
        Duration interval;
        std::optional<bool> confirmed;
        /// A decided reading differed from `confirmed` and waits for the next one.
        bool awaitingConfirmation = false;
        bool lastUndecided = false;

        /// Takes one reading in and tells what is confirmed now.
        StandReading take(std::optional<bool> reading);
    };

    std::shared_ptr<LayoutConnection>
    standMonitoringConnection(const std::shared_ptr<LayoutConnection>& connection) const;
    SteppedTask monitorStand(std::shared_ptr<LayoutConnection> connection);
    void readStand(const SteppedTask::Steps& steps, const std::shared_ptr<StandPolling>& polling);
    void standReadingTaken(const SteppedTask::Steps& steps,
                           const std::shared_ptr<StandPolling>& polling,
                           std::optional<bool> reading);
    void standReadingChanged(const StandReading& reading,
                             const std::shared_ptr<LayoutConnection>& connection);

    // Fields, in the order of the engine's description.

    const Logger logger_{"Coordinator"};
    MainLoop& loop_;
    SidecarClientProtocol& sidecar_;
    ConfigurationStoring& store_;
    Displays& displays_;
    const ReadDisplays readDisplays_;
    const TiltReader readTilt_;
    const Duration standCheckInterval_;
    SteppedTask standTask_;
    std::shared_ptr<LayoutConnection> monitoredConnection_;
    bool layoutSettingsVisible_ = false;
    bool standDetected_ = false;
    const std::shared_ptr<HeadlessDisplay> headless_;
    const std::function<bool()> readSessionLock_;
    SteppedTask headlessTask_;
    std::uint64_t lockGeneration_ = 0;
    bool resumeImmediately_ = false;
    bool sessionLocked_;
    bool usingVirtualDisplay_ = false;
    const Duration completionTimeout_;
    const RetryDelay retryDelay_;
    const Duration firstPairingDelay_;
    std::int64_t attemptLimit_;
    std::vector<PairedDevice> pairedDevices_;
    std::vector<USBDeviceDescriptor> attachedDevices_;
    std::vector<SidecarDeviceDescriptor> availableDevices_;
    std::vector<SidecarDeviceDescriptor> connectedDevices_;
    std::optional<QUuid> pendingArrangementID_;
    std::optional<QUuid> failedArrangementID_;
    SteppedTask arrangementTask_;
    std::shared_ptr<LayoutConnection> layoutConnection_;
    AppStatus automaticStatus_;
    std::optional<ManualOperation> manualOperation_;
    bool isStopped_ = false;
    std::optional<QString> candidateFingerprint_;
    /// Pending while the first-pairing wait runs.
    Task firstPairingWait_;
    std::optional<FirstPairing> firstPairing_;
    /// Fingerprint to the registry entry of the attachment that the user disconnected by hand.
    std::map<QString, std::uint64_t> disconnectedAttachments_;
    std::int64_t backoffStep_ = 0;
    std::int64_t failureCount_ = 0;
    std::optional<SidecarOperationError> lastFailure_;
    /// Pending while an automatic attempt is scheduled.
    Task retryWorkItem_;
    /// Pending while the watchdog of the request in flight is armed.
    Task watchdogWorkItem_;
    std::optional<QUuid> attemptToken_;
    std::uint64_t generation_ = 0;

    /// Last, so that it is reset before anything else goes: late completions then do nothing.
    Lifetime lifetime_;
};

} // namespace velmora
