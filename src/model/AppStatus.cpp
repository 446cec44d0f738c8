/*
 * Turns the held status into one line of text by dispatching on the alternative that the variant
 * holds. Each handler picks its own key and passes along the values its text needs, such as the
 * device name or the attempt number. Nothing is cached, so every call looks the text up again.
 */
#include "model/AppStatus.h"

#include "model/UIString.h"
#include "support/Overloaded.h"

#include <QLocale>

namespace velmora {

QString AppStatus::text() const {
    using Key = UIString;
    // There is no catch-all handler, so an alternative added to Case without one here fails to
    // compile.
    return std::visit(
        Overloaded{[](const Unsupported& status) {
                       return localized(Key::unsupported, {{"message", status.message}});
                   },
                   [](const NoPairedDevices&) { return localized(Key::noPairedDevices); },
                   [](const ChooseIPad&) { return localized(Key::chooseIPad); },
                   [](const AutoConnectOff&) { return localized(Key::autoConnectOff); },
                   [](const WaitingForUSB&) { return localized(Key::waitingForUSB); },
                   [](const Connecting& status) {
                       // The number is written as the default locale writes it, grouping included:
                       // 1000 becomes "1,000" in US English.
                       return localized(
                           Key::connecting,
                           {{"device", status.device},
                            {"attempt", QLocale().toString(qlonglong(status.attempt))}});
                   },
                   [](const Retrying& status) {
                       // Only the device goes into this line; the reason in status.message is left
                       // to callers, through as<Retrying>().
                       return localized(Key::retrying, {{"device", status.device}});
                   },
                   [](const Paused& status) { return localized(Key::paused, status.attempts); },
                   [](const WaitingForSidecar&) { return localized(Key::waitingForSidecar); },
                   [](const Connected& status) {
                       return localized(Key::connected, {{"device", status.device}});
                   },
                   [](const Disconnecting& status) {
                       return localized(Key::disconnecting, {{"device", status.device}});
                   },
                   [](const Disconnected& status) {
                       return localized(Key::disconnected, {{"device", status.device}});
                   },
                   [](const AlreadyActive& status) {
                       return localized(Key::alreadyActive, {{"device", status.device}});
                   }},
        value);
}

} // namespace velmora
