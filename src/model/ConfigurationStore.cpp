/*
 * Reading and writing both rest on read(), which decodes the stored list afresh and notes whether
 * anything in it was lost. A write consults that note to decide whether the old value must be
 * kept.
 */
#include "model/ConfigurationStore.h"

namespace velmora {

ConfigurationStore::ConfigurationStore(SettingsStorage& defaults, QString key,
                                       QString attemptLimitKey)
    : defaults_(defaults), key_(std::move(key)), attemptLimitKey_(std::move(attemptLimitKey)) {}

std::int64_t ConfigurationStore::attemptLimit() const {
    const auto limit = defaults_.object(attemptLimitKey_).asInteger();
    // Out-of-range limits are not clamped: a stored 12 gives 3, not 10.
    return limit && *limit >= 1 && *limit <= 10 ? *limit : defaultAttemptLimit;
}

std::vector<PairedDevice> ConfigurationStore::pairedDevices() const {
    return read().devices;
}

ConfigurationStore::Reading ConfigurationStore::read() const {
    const Value stored = defaults_.object(key_);
    const auto bytes = stored.asData();
    const auto json = bytes ? parseJson(*bytes) : std::nullopt;
    const Reading unreadable{.lostData = !stored.isAbsent()};
    if (!json || !json->is_array()) {
        return unreadable;
    }
    Reading reading;
    for (const Json& element : *json) {
        auto device = pairedDeviceFromJson(element);
        if (!device) {
            // One unreadable element discards the devices already read too.
            return unreadable;
        }
        reading.lostData |= device->droppedMalformedData;
        reading.devices.push_back(std::move(device->device));
    }
    return reading;
}

void ConfigurationStore::setPairedDevices(const std::vector<PairedDevice>& devices) {
    Json list = Json::array();
    for (const PairedDevice& device : devices) {
        list.push_back(toJson(device));
    }
    // This must precede the write below, which replaces the value that read() inspects and the
    // copy preserves.
    if (read().lostData) {
        defaults_.set(defaults_.object(key_), key_ + ".unreadable");
    }
    defaults_.set(serializeJson(list), key_);
}

} // namespace velmora
