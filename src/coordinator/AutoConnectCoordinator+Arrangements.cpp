/*
 * Decides which display arrangement belongs to a paired device, edits the saved ones and puts a
 * chosen one on screen. The queries weigh the choice made by hand in this connection, the choice
 * remembered for the next one and the stand and port choices against the live layout. The setters
 * look the device up by fingerprint, change its record and save it. Applying runs in steps: plan
 * from a snapshot, mark the switch as pending, move the displays, then record the result or roll
 * back. `pendingArrangementID_` and the shared `layoutConnection_` tie these steps to the queries,
 * which may be asked while the displays still move.
 */
#include "coordinator/AutoConnectCoordinator.h"
#include "model/UIString.h"
#include "platform/SidecarClient.h"

#include <QUuid>

#include <algorithm>
#include <memory>
#include <utility>

namespace velmora {

namespace {

// Returns a copy, so the result stays usable when the device's list changes later.
std::optional<DisplayArrangement> savedArrangement(const PairedDevice& device, const QUuid& id) {
    const auto found = std::ranges::find(device.arrangements, id, &DisplayArrangement::id);
    return found == device.arrangements.end() ? std::nullopt : std::optional(*found);
}

bool isSaved(const PairedDevice& device, const QUuid& id) {
    return std::ranges::find(device.arrangements, id, &DisplayArrangement::id) !=
           device.arrangements.end();
}

// An empty result stands for a port without a choice, which lets callers compare it directly with
// an optional new choice.
std::optional<QUuid> portArrangementID(const PairedDevice& device, std::int64_t port) {
    const auto found = device.arrangementIDsByPort.find(port);
    return found == device.arrangementIDsByPort.end() ? std::nullopt : std::optional(found->second);
}

/// An arrangement that is never saved: what the automatic option puts on screen when no saved
/// arrangement fits.
DisplayArrangement synthesizedArrangement(DisplayLayout layout) {
    return {.id = QUuid::createUuid(), .name = {}, .layout = std::move(layout)};
}

} // namespace

// ---- Queries ----

std::optional<DisplaySession>
AutoConnectCoordinator::displaySession(const PairedDevice& device) const {
    // No arrangement is ever applied over a temporary display.
    if (isStopped_ || usingVirtualDisplay_ || !isConnected(device)) {
        return std::nullopt;
    }
    // Both the outcome of the query and the identifier inside it have to be present before the
    // double dereference below.
    const auto display = sidecar_.displayID(device.sidecarIdentifier);
    if (!display || !*display) {
        return std::nullopt;
    }
    return readDisplays_(**display);
}

// Matches on the Sidecar identifier, whereas `currentConnection` matches on the USB fingerprint.
// The two can therefore disagree, and callers that need both ask both.
bool AutoConnectCoordinator::isConnected(const PairedDevice& device) const {
    return std::ranges::find(connectedDevices_, device.sidecarIdentifier,
                             &SidecarDeviceDescriptor::identifier) != connectedDevices_.end();
}

// Hands out the shared object itself, so a change made through the result is a change to
// `layoutConnection_`. It is null when there is no layout connection or when it belongs to another
// device.
std::shared_ptr<AutoConnectCoordinator::LayoutConnection>
AutoConnectCoordinator::currentConnection(const PairedDevice& device) const {
    if (layoutConnection_ && layoutConnection_->fingerprint == device.usbFingerprint) {
        return layoutConnection_;
    }
    return nullptr;
}

std::optional<QUuid>
AutoConnectCoordinator::currentArrangementID(const PairedDevice& device,
                                             const std::optional<DisplayLayout>& layout) const {
    if (!isConnected(device)) {
        return device.nextArrangementID;
    }
    // While displays move, the live layout may match the old arrangement or none, so the target of
    // the switch takes precedence.
    if (pendingArrangementID_) {
        return pendingArrangementID_;
    }
    const auto matching = device.arrangement(layout);
    return matching ? std::optional(matching->id) : std::nullopt;
}

std::optional<DisplayArrangement>
AutoConnectCoordinator::rememberedArrangement(const PairedDevice& device) const {
    // Applied by hand in this connection already: it is on screen, not still to come.
    const auto connection = currentConnection(device);
    if (connection && connection->overrideID == device.nextArrangementID) {
        return std::nullopt;
    }
    // With A applied by hand and A remembered, the check above answers empty; with A applied and B
    // remembered, B is still to come and is returned here.
    return device.nextArrangement();
}

std::optional<QUuid>
AutoConnectCoordinator::selectedArrangementID(const PairedDevice& device,
                                              const std::optional<DisplayLayout>& layout) const {
    // The selection is what the user chose, which can differ from what `currentArrangementID`
    // finds on screen. An empty result means the automatic option. Without a live connection the
    // choice remembered for the next one is all there is to show.
    const auto connection = isConnected(device) ? currentConnection(device) : nullptr;
    if (!connection) {
        return device.nextArrangementID;
    }
    // The switch under way shows as chosen already.
    if (pendingArrangementID_) {
        return connection->overrideID;
    }
    // A remembered arrangement that was not yet applied by hand outranks the override, as it is
    // the newer intention.
    if (const auto remembered = rememberedArrangement(device)) {
        return remembered->id;
    }
    if (!connection->overrideID) {
        return std::nullopt;
    }
    // The override is trusted while the displays still match it. If they were moved since and now
    // match another saved arrangement, that one is shown; if they match none, the override stays
    // selected.
    const auto chosen = savedArrangement(device, *connection->overrideID);
    if (chosen && chosen->layout.matches(layout)) {
        return connection->overrideID;
    }
    if (const auto matching = device.arrangement(layout)) {
        return matching->id;
    }
    return connection->overrideID;
}

std::optional<DisplayArrangement>
AutoConnectCoordinator::automaticArrangement(const PairedDevice& device) const {
    const auto connection = isConnected(device) ? currentConnection(device) : nullptr;
    if (!connection || !connection->attachment) {
        return std::nullopt;
    }
    std::optional<QUuid> candidate;
    // `onStand` may be unknown, which counts as not on the stand. With A chosen for the stand and
    // B for the port, an iPad on its stand gets A; off the stand, or while that is unknown, it
    // gets B.
    if (connection->onStand == true && device.standArrangementID) {
        candidate = device.standArrangementID;
    } else if (const auto port = connection->attachment->port) {
        candidate = portArrangementID(device, *port);
    }
    // A stand choice that names nothing saved does not fall back to the port's.
    return candidate ? savedArrangement(device, *candidate) : std::nullopt;
}

QString
AutoConnectCoordinator::automaticOptionTitle(const PairedDevice& device,
                                             const std::optional<DisplayLayout>& layout) const {
    const auto automatic = automaticArrangement(device);
    // The arrangement is named only when it fits the given layout, the same test that
    // `automaticTarget` makes against the live layout before using it. Otherwise the title would
    // promise an arrangement that is not applied.
    if (automatic && automatic->layout.isCompatible(layout)) {
        return localized(UIString::automaticMode, {{QStringLiteral("mode"), automatic->name}});
    }
    return localized(UIString::automatic);
}

std::optional<DisplayLayout>
AutoConnectCoordinator::layoutForNewArrangement(const PairedDevice& device) const {
    // The sources are tried from the most to the least exact: the live displays, the remembered
    // arrangement, the first saved one, and last an estimate from the Mac's displays.
    if (const auto session = displaySession(device)) {
        return session->layout;
    }
    if (const auto next = device.nextArrangement()) {
        return next->layout;
    }
    if (!device.arrangements.empty()) {
        return device.arrangements.front().layout;
    }
    // The device's own or a temporary display may be among `displays_` here, and no session tells
    // them apart, so no estimate is made.
    if (isConnected(device) || usingVirtualDisplay_) {
        return std::nullopt;
    }
    if (connectedDevices_.empty()) {
        return DisplayLayout::estimated(displays_, device.displayName, std::nullopt);
    }
    // Another iPad's Sidecar display is no display of this Mac's for the estimate.
    const auto other = sidecar_.displayID(connectedDevices_.front().identifier);
    // If the other iPad's display cannot be identified, it cannot be left out either, so there is
    // no estimate at all.
    if (!other || !*other) {
        return std::nullopt;
    }
    return DisplayLayout::estimated(displays_, device.displayName, **other);
}

// ---- Choices ----

void AutoConnectCoordinator::setNextArrangement(const std::optional<QUuid>& id,
                                                const QString& fingerprint) {
    const auto index = indexOfDevice(fingerprint);
    if (isStopped_ || !index) {
        return;
    }
    PairedDevice& device = pairedDevices_[*index];
    // An unchanged choice returns early and causes no save.
    if (id == device.nextArrangementID) {
        return;
    }
    // A connected device changes its layout by applying one; clearing the choice is always fine.
    if (id && (isConnected(device) || !isSaved(device, *id))) {
        return;
    }
    const auto previous = std::exchange(device.nextArrangementID, id);
    // A failure is tied to the choice that caused it: if A failed and the choice changes from A to
    // B or to none, the failure is cleared. The first test keeps two empty values from counting as
    // a match.
    if (failedArrangementID_ && failedArrangementID_ == previous) {
        setFailedArrangementID(std::nullopt);
    }
    savePairedDevices();
}

void AutoConnectCoordinator::setResetLayoutOnDisconnect(bool reset, const QString& fingerprint) {
    const auto index = indexOfDevice(fingerprint);
    if (isStopped_ || !index || pairedDevices_[*index].resetLayoutOnDisconnect == reset) {
        return;
    }
    PairedDevice& device = pairedDevices_[*index];
    device.resetLayoutOnDisconnect = reset;
    // The arrangement chosen by hand in this connection is kept for the next one, or no longer.
    const auto connection = currentConnection(device);
    // During a pending switch the record is left alone: `recordApplication` compares it with
    // `rememberedBefore` and would drop the new choice on a difference. `rememberChoice` reads the
    // new flag when the switch ends. Otherwise, with A chosen by hand, turning the reset off
    // remembers A and turning it on clears it.
    if (connection && connection->overrideID && !pendingArrangementID_) {
        device.nextArrangementID = reset ? std::nullopt : connection->overrideID;
    }
    savePairedDevices();
}

void AutoConnectCoordinator::setPortArrangement(const std::optional<QUuid>& id, std::int64_t port,
                                                const QString& fingerprint) {
    const auto index = indexOfDevice(fingerprint);
    if (isStopped_ || !index) {
        return;
    }
    PairedDevice& device = pairedDevices_[*index];
    // Refuses an arrangement that is not saved for this device, and skips the save when nothing
    // changes, including clearing a port that has no entry.
    if ((id && !isSaved(device, *id)) || portArrangementID(device, port) == id) {
        return;
    }
    // The displays stay as they are; the new choice counts from the next attachment on.
    const auto connection = currentConnection(device);
    if (connection && connection->attachment && connection->attachment->port == port) {
        connection->applyAutomatic = false;
    }
    if (id) {
        device.arrangementIDsByPort.insert_or_assign(port, *id);
    } else {
        device.arrangementIDsByPort.erase(port);
    }
    savePairedDevices();
}

void AutoConnectCoordinator::setStandArrangement(const std::optional<QUuid>& id,
                                                 const QString& fingerprint) {
    const auto index = indexOfDevice(fingerprint);
    if (isStopped_ || !index) {
        return;
    }
    PairedDevice& device = pairedDevices_[*index];
    if ((id && !isSaved(device, *id)) || id == device.standArrangementID) {
        return;
    }
    device.standArrangementID = id;
    // Unlike a port choice, a stand choice acts at once.
    if (const auto connection = currentConnection(device)) {
        // Without a stand choice the last stand reading has no use, so it goes back to unknown.
        if (!id) {
            connection->onStand.reset();
        }
        // A choice made by hand in this connection keeps precedence: the automatic arrangement is
        // requested only when there is no override. The flag has to be set before the sync below.
        connection->applyAutomatic = !connection->overrideID;
        syncLayoutConnection();
    }
    savePairedDevices();
}

// ---- Saving and deleting ----

void AutoConnectCoordinator::saveArrangement(const DisplayArrangement& arrangement,
                                             const QString& fingerprint) {
    if (isStopped_ || !arrangement.layout.isValid()) {
        return;
    }
    const auto index = indexOfDevice(fingerprint);
    if (!index) {
        return;
    }
    PairedDevice& device = pairedDevices_[*index];
    DisplayArrangement saved = arrangement;
    // Trimming comes before both name checks, so " Desk " is compared and stored as "Desk". An
    // empty or duplicate name is refused without any report to the caller.
    saved.name = saved.name.trimmed();
    if (saved.name.isEmpty() || saved.hasDuplicateName(device.arrangements)) {
        return;
    }
    // An estimate is refitted now when the iPad can be measured, else by the arrangement task.
    if (saved.layout.usesEstimatedSize) {
        if (const auto session = displaySession(device)) {
            // When the adaptation fails, the estimated layout is saved as it is.
            if (auto adapted = saved.layout.adapted(session->layout)) {
                saved.layout = std::move(*adapted);
            }
        }
    }
    // An arrangement with a known identifier is replaced in place and keeps its position. The
    // order matters, since `layoutForNewArrangement` starts from the first one.
    const auto existing = std::ranges::find(device.arrangements, saved.id, &DisplayArrangement::id);
    if (existing != device.arrangements.end()) {
        *existing = std::move(saved);
    } else {
        device.arrangements.push_back(std::move(saved));
    }
    savePairedDevices();
}

void AutoConnectCoordinator::deleteArrangement(const QUuid& id, const QString& fingerprint) {
    const auto index = indexOfDevice(fingerprint);
    if (isStopped_ || !index) {
        return;
    }
    PairedDevice& device = pairedDevices_[*index];
    // Each reference to the identifier has to go along with the arrangement. A leftover stand
    // choice, for one, would keep `automaticArrangement` from using the port's choice, because it
    // does not fall back.
    std::erase_if(device.arrangements,
                  [&](const DisplayArrangement& saved) { return saved.id == id; });
    if (device.nextArrangementID == id) {
        device.nextArrangementID.reset();
    }
    // Several ports may name the same arrangement, so the whole map is searched.
    std::erase_if(device.arrangementIDsByPort,
                  [&](const auto& entry) { return entry.second == id; });
    const bool wasStandArrangement = device.standArrangementID == id;
    if (wasStandArrangement) {
        device.standArrangementID.reset();
    }
    // The displays stay where they are; the connection only forgets the choice.
    if (const auto connection = currentConnection(device);
        connection && connection->overrideID == id) {
        connection->overrideID.reset();
        connection->beforeOverride.reset();
    }
    // Runs after the reference is cleared, so that the monitoring is judged by the new state.
    if (wasStandArrangement) {
        updateStandMonitoring();
    }
    savePairedDevices();
}

// ---- Applying ----

Expected<AutoConnectCoordinator::ArrangementApplication, ArrangementError>
AutoConnectCoordinator::planApplication(const std::optional<QUuid>& id,
                                        const QString& fingerprint) const {
    // Changes nothing: it collects all that the switch and a possible rollback need. Holding the
    // shared pointer keeps this connection alive until the end, even if the coordinator moves on
    // to another one.
    const auto connection = layoutConnection_;
    const auto device = this->device(fingerprint);
    if (!connection || connection->fingerprint != fingerprint || !device) {
        return ArrangementError::incompatible;
    }
    auto session = displaySession(*device);
    if (!session) {
        return ArrangementError::incompatible;
    }
    // A given identifier must still be saved. Without one, `automaticTarget` always supplies a
    // target, so the check below only concerns a choice by hand.
    auto target = id ? savedArrangement(*device, *id)
                     : automaticTarget(*device, *connection, session->layout);
    if (!target) {
        return ArrangementError::incompatible;
    }
    return ArrangementApplication{.connection = connection,
                                  .fingerprint = fingerprint,
                                  .id = id,
                                  .previous = connection->overrideID,
                                  .rememberedBefore = device->nextArrangementID,
                                  .session = std::move(*session),
                                  .target = std::move(*target)};
}

DisplayArrangement AutoConnectCoordinator::automaticTarget(const PairedDevice& device,
                                                           const LayoutConnection& connection,
                                                           const DisplayLayout& live) const {
    if (auto automatic = automaticArrangement(device);
        automatic && automatic->layout.isCompatible(live)) {
        return std::move(*automatic);
    }
    // Back to where the displays were before the first choice by hand, when that still fits.
    if (connection.beforeOverride && connection.beforeOverride->isCompatible(live)) {
        return synthesizedArrangement(*connection.beforeOverride);
    }
    // The last resort is the layout already on screen, so choosing the automatic option does not
    // fail for lack of an arrangement.
    return synthesizedArrangement(live);
}

void AutoConnectCoordinator::applyArrangement(const std::optional<QUuid>& id,
                                              const QString& fingerprint,
                                              ArrangementCompletion completion) {
    // Refers to `completion` itself, so it may only be used before that is moved into `answer`
    // below.
    const auto reply = [&completion](std::optional<ArrangementError> error) {
        if (completion) {
            completion(error);
        }
    };
    // Two applications never overlap; the second is no error.
    if (pendingArrangementID_) {
        reply(std::nullopt);
        return;
    }
    auto planned = planApplication(id, fingerprint);
    if (!planned) {
        reply(planned.error());
        return;
    }
    auto application = std::move(*planned);
    // Set before the displays move, so that `selectedArrangementID` shows the new choice at once.
    // `finishApplication` restores the override on failure, but automatic application stays off.
    application.connection->applyAutomatic = false;
    application.connection->overrideID = id;
    if (application.target.layout.matches(application.session.layout)) {
        recordApplication(application);
        reply(std::nullopt);
        return;
    }
    // The target's identifier is used rather than `id`, which is empty for the automatic option. A
    // synthesized target has a fresh identifier, so that switch counts as pending too.
    setPendingArrangementID(application.target.id);
    notifyChange();

    // Both are copied out first because `application` is moved into the callback below.
    const DisplaySession session = application.session;
    const DisplayLayout layout = application.target.layout;
    // Should the coordinator be gone by the end, the caller still learns the outcome.
    auto answer = std::make_shared<ArrangementCompletion>(std::move(completion));
    auto finish = lifetime_.guard([this, application = std::move(application),
                                   answer](std::optional<ArrangementError> error) {
        finishApplication(application, error, std::exchange(*answer, nullptr));
    });
    session.apply(layout,
                  [finish = std::move(finish), answer](std::optional<ArrangementError> error) {
                      // `finish` takes the completion out of `answer` when the coordinator still
                      // exists, which leaves nothing for the lines after it. If the coordinator is
                      // gone, `answer` is still filled and they reply. Either way the caller hears
                      // once.
                      finish(error);
                      if (const auto completion = std::exchange(*answer, nullptr)) {
                          completion(error);
                      }
                  });
}

void AutoConnectCoordinator::finishApplication(const ArrangementApplication& application,
                                               std::optional<ArrangementError> error,
                                               const ArrangementCompletion& completion) {
    if (error) {
        // The override is restored before the pending mark is cleared and observers are notified,
        // so they do not see the failed choice as selected.
        application.connection->overrideID = application.previous;
        setPendingArrangementID(std::nullopt);
        notifyChange();
    } else {
        // Cleared before recording, because recording may notify observers, who should find the
        // switch ended.
        setPendingArrangementID(std::nullopt);
        recordApplication(application);
    }
    if (completion) {
        completion(error);
    }
}

void AutoConnectCoordinator::recordApplication(const ArrangementApplication& application) {
    LayoutConnection& connection = *application.connection;
    // Keeps the layout from before the first choice by hand. Going from automatic to A stores the
    // layout of that moment, going on from A to B leaves it untouched, and returning to automatic
    // drops it.
    if (!application.id) {
        connection.beforeOverride.reset();
    } else if (!application.previous) {
        connection.beforeOverride = application.session.layout;
    }
    // The user may have chosen anew, or forgotten the device, while the displays moved.
    const auto device = this->device(application.fingerprint);
    if (!device || device->nextArrangementID != application.rememberedBefore) {
        notifyChange();
        return;
    }
    setFailedArrangementID(std::nullopt);
    rememberChoice(application.fingerprint, application.id);
}

void AutoConnectCoordinator::rememberChoice(const QString& fingerprint,
                                            const std::optional<QUuid>& id) {
    const auto index = indexOfDevice(fingerprint);
    if (!index) {
        notifyChange();
        return;
    }
    PairedDevice& device = pairedDevices_[*index];
    // With the reset option on, nothing is remembered, whatever was applied: choosing A leaves the
    // next choice empty.
    const auto remembered = device.resetLayoutOnDisconnect ? std::nullopt : id;
    // There is nothing to save, but the switch itself has ended, so observers are still told.
    if (remembered == device.nextArrangementID) {
        notifyChange();
        return;
    }
    device.nextArrangementID = remembered;
    savePairedDevices();
}

} // namespace velmora
