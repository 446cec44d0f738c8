// Any bytes as the stored settings profile, read as a launch reads it, within the memory bound of
// stored data: the profile itself, the menu-bar settings, the power settings and the paired
// devices with the attempt limit. Then every store writes what it read, and a second launch must
// read the same again.

#include "Fuzzing.h"
#include "harness/MemorySettings.h"
#include "model/ConfigurationProfile.h"
#include "model/ConfigurationStore.h"
#include "model/MenuBarSettings.h"
#include "model/PowerSettings.h"
#include "support/PropertyList.h"

#include <memory>

namespace {

using namespace velmora;

/// Every store over the profile, in the order in which a launch makes them.
struct Launch {
    explicit Launch(SettingsStorage& defaults)
        : profile(ConfigurationProfile::load(defaults)),
          menuBar(*profile),
          power(*profile),
          store(*profile, ConfigurationStore::applicationKey,
                ConfigurationStore::applicationAttemptLimitKey) {}

    std::shared_ptr<ConfigurationProfile> profile;
    MenuBarSettings menuBar;
    PowerSettings power;
    ConfigurationStore store;
};

/// The values that a launch reads from `stored`: those of the profile and of the JSON that its
/// stores keep in it.
std::size_t valuesRead(const Value& stored) {
    std::size_t count = fuzzing::valueCount(stored);
    if (const Value::Dictionary* profile = stored.asDictionary()) {
        for (const auto& [key, value] : *profile) {
            if (const auto json = value.asData()) {
                count += fuzzing::jsonValueCount(*json);
            }
        }
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzing::require;
    MemorySettings defaults;
    defaults.values[ConfigurationProfile::defaultsKey] = fuzzing::bytes(data, size);

    const std::size_t values = valuesRead(PropertyList::parse(fuzzing::bytes(data, size)));
    const fuzzing::MemoryBound memory(size);
    Launch first(defaults);
    const MenuBarSettings::Visibility visibility = first.menuBar.visibility();
    const PowerPreferences power = first.power.values();
    const std::int64_t attemptLimit = first.store.attemptLimit();
    const std::vector<PairedDevice> devices = first.store.pairedDevices();
    memory.check(values);
    first.store.setPairedDevices(devices);
    first.power.save();

    const Launch second(defaults);
    require(second.menuBar.visibility() == visibility, "the menu-bar icon's visibility changed");
    require(second.power.values() == power, "the power settings changed");
    require(second.store.attemptLimit() == attemptLimit, "the attempt limit changed");
    require(second.store.pairedDevices() == devices, "the paired devices changed");
    return 0;
}
