#pragma once

#include "support/StringsTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace velmora {

// Every text that Velmora shows is named by one of these keys. The texts themselves live in the
// bundle's strings tables, so that wording and translations change without touching code.
// clang-format off
#define VELMORA_UI_STRINGS(X) \
    /* Common words and actions */ \
    X(cancel) X(forget) X(save) X(apply) X(ok) X(connect) X(disconnect) X(autoConnect) \
    X(dimWhenInactive) X(automatic) X(forceUSB) \
    /* Application shell and status menu */ \
    X(debugBuild) X(debugVersion) X(installPrompt) X(installAction) X(installExists) \
    X(installReveal) X(startFailed) X(usbMonitoringUnavailable) X(quit) X(settingsMenu) \
    X(vpnWarning) X(retryMenu) X(iPad) X(numberedDevice) X(otherDevices) X(openDeviceSettings) \
    X(layoutSettings) X(arrangeDisplays) X(powerMode) X(automaticMode) X(unlockToPair) \
    X(manualPairHint) X(pairMenu) \
    /* Connection status, the texts of AppStatus */ \
    X(unsupported) X(noPairedDevices) X(chooseIPad) X(autoConnectOff) X(waitingForUSB) \
    X(connecting) X(retrying) X(paused) X(waitingForSidecar) X(connected) X(disconnecting) \
    X(disconnected) X(alreadyActive) \
    /* Device status lines and command blockers */ \
    X(requestPending) X(disconnectFirst) X(forceUSBUnavailable) X(forceUSBRequiresCable) \
    X(unlockAndWait) X(connectedUSB) X(sidecarConnected) X(availableWithoutUSB) \
    X(usbDisconnected) X(usbAutoConnectOff) X(usbDisconnectedManually) X(waitingForOtherDevice) \
    X(usbAttached) X(connectingAttempt) X(unlockDevice) X(statusWithDetail) X(waitingForUnlock) \
    X(apiUnavailable) X(sidecarNotReady) X(unlockRetry) X(macLocked) X(headlessConnected) \
    /* Bridge and USB monitor errors */ \
    X(frameworkUnavailable) X(missingClass) X(missingSelector) X(signatureMismatch) \
    X(malformedResponse) X(managerUnavailable) X(deviceNotFound) X(connectionFailed) \
    X(notificationPortFailed) X(matchingRequestFailed) X(notificationRegistrationFailed) \
    /* Edit menu */ \
    X(edit) X(undo) X(redo) X(cut) X(copy) X(paste) X(selectAll) \
    /* Settings window and General pane */ \
    X(settings) X(general) X(devices) X(displayDimming) X(about) X(refresh) X(refreshDevices) \
    X(closeSettings) X(launchAtLogin) X(allowLoginItem) X(launchAtLoginHelp) X(openLoginItems) \
    X(attemptLimit) X(attempts) X(showMenuBarIcon) X(showMenuBarIconHelp) X(always) \
    X(whenDetected) X(whenDetectedHelp) X(whenConnected) X(attemptLimitHelp) X(updates) \
    X(checkForUpdates) X(automaticUpdates) \
    /* Devices pane and pairing */ \
    X(oneDevice) X(pairAnother) X(pairingFailed) X(pairingChanged) X(forgetIPad) X(forgetDevice) \
    X(forgetDeviceHelp) X(pairIPad) X(pairConnect) X(pairTrust) X(pairAutomatic) X(pairChoose) \
    X(pairMultiple) X(unreadableIdentity) X(pairWaiting) X(sidecarUnavailable) X(pairReady) \
    X(pair) X(pairDevice) X(deviceNoDimming) X(deviceDimOnly) X(deviceDimAndBlack) X(retryNow) \
    X(startSidecar) X(disconnectHelp) X(autoConnectHelp) X(connectionMethod) X(editDimming) \
    X(editDimmingHelp) X(forgetPairing) X(forceUSBUnsupported) X(automaticConnectionHelp) \
    X(forceUSBHelp) \
    /* Arrangements */ \
    X(arrangement) X(arrangements) X(arrangementsIntro) X(arrangementPair) X(arrangementOffline) \
    X(arrangementExtend) X(arrangementQueued) X(arrangementWaiting) X(arrangementRetry) \
    X(clearArrangement) X(arrangementRemembered) X(layoutToUse) X(automaticLayoutHelp) \
    X(automaticLayoutFallback) X(manualLayoutHelp) X(resetLayoutOnDisconnect) X(savedLayouts) \
    X(arrangementOnline) X(editLayoutNamed) X(deleteLayoutNamed) X(arrangementEstimate) \
    X(newArrangement) X(newLayoutForDevice) X(editLayoutForDevice) X(arrangementName) \
    X(enterLayoutName) X(arrangementDuplicate) X(arrangementDrag) X(arrangementLeft) \
    X(arrangementRight) X(arrangementAbove) X(arrangementBelow) X(useCurrentLayout) \
    X(connectToCaptureLayout) X(layoutAlreadyCurrent) X(arrangementOtherDisplays) \
    X(deleteArrangement) X(removeArrangement) X(switchingArrangement) X(arrangementApplyError) \
    X(arrangementIncompatible) X(arrangementFailed) X(portLayouts) X(portLayoutsHelp) \
    X(portLayoutsEmpty) X(noPortLayout) X(currentPort) X(numberedPort) X(standLayout) \
    X(standDetected) X(standLayoutHelp) X(portLeft) X(portLeftBack) X(portLeftFront) \
    X(portRight) X(portRightBack) X(portRightFront) \
    /* Display dimming */ \
    X(dimmingTarget) X(mac) X(bothDisplays) X(macAndIPad) X(dimmingIntro) X(blackLater) \
    X(stayDimmed) X(resetMode) X(automaticModeHelp) X(manualModeHelp) X(levelsAndTimers) \
    X(modeColumn) X(dimBy) X(dimAfter) X(goBlackAfter) X(dimmingHelp) X(chooseDimmingDevices) \
    X(dimmingControlLabel) X(dimByHelp) X(dimTimerHelp) X(blackTimerHelp) X(custom) X(never) \
    X(secondsField) X(secondsUnit) X(secondsRange) X(blackDelayHelp) X(seconds) X(minutes) \
    X(minutesSeconds) X(neverDim) X(dimAfterDelay) X(forgetSource) X(forgetSourceHelp) \
    X(modeSelected) X(useAutomatic) X(useAutomaticHelp) X(currentSource) X(checkingSource) \
    X(previousSources) X(sourcesHelp) X(renameSourceHint) X(renameSourceLabel) \
    X(sourceModeLabel) \
    /* Power sources and USB names */ \
    X(usbVendorID) X(usbProductID) X(productID) X(productName) X(productNameHelp) X(voltage) \
    X(forgetSourceButton) X(removeSourceHelp) X(renameSource) X(sourceName) X(macBattery) \
    X(powerBank) X(wallPower) X(backupSupply) X(externalPower) X(usbAdapter) \
    X(internalBatteryReason) X(backupSupplyReason) X(capacityReason) X(portableNameReason) \
    X(limitedSupplyReason) X(vendorID) X(vendorName) X(legacyVendor) X(communityVendor) \
    X(sourceNotice) X(usbProductSources) \
    /* About pane */ \
    X(versionBuild) X(aboutDescription) X(sidecarDisclaimer) X(softwareLicenses) \
    X(noticeUnavailable) X(copied) X(copyText) X(done)
// clang-format on

enum class UIString {
#define VELMORA_UI_STRING_CASE(key) key,
    VELMORA_UI_STRINGS(VELMORA_UI_STRING_CASE)
#undef VELMORA_UI_STRING_CASE
};

/// Placeholder values by name, as in {device}.
using TextArguments = std::map<QString, QString>;

/// The key itself, exactly as the strings tables hold it.
QString rawValue(UIString key);
/// The key whose text is exactly `text`.
std::optional<UIString> uiStringFromRawValue(const QString& text);
/// Every key, in declaration order.
std::span<const UIString> allUIStrings();

/// The text in the user's language, else in English, else the key itself, with its placeholders
/// filled from `arguments`. From any thread.
QString localized(UIString key, const TextArguments& arguments = {});
/// The counted form for `count`: the key followed by a full stop and the number is preferred to the
/// plain key, the user's language to English. {count} is the number written in the user's locale.
QString localized(UIString key, std::int64_t count);

/// Replaces each {name} whose name has a value; leaves the others as written. Values are inserted
/// as they stand and not scanned again. An empty map leaves the text untouched.
QString substitutePlaceholders(const QString& text, const TextArguments& arguments);

/// The strings tables of one bundle's resources: English, and the language that the user prefers
/// among those that the bundle has. The functions above use the application bundle's.
class TextCatalog {
public:
    TextCatalog(const QString& resourcesPath, const QStringList& preferredLanguages);

    QString localized(UIString key, const TextArguments& arguments = {}) const;
    QString localized(UIString key, std::int64_t count) const;

private:
    std::optional<StringsTable> english_;
    std::optional<StringsTable> preferred_;
};

/// Takes the texts from the `Resources` folder of the application bundle. Until this is called the
/// texts come from the bundle that holds the running program. Call it before the first lookup.
void useTextsFrom(const QString& resourcesPath);

} // namespace velmora
