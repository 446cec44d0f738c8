// Any bytes as the stored JSON of the paired devices, with their saved display arrangements: the
// list that is read must be written and read again unchanged.

#include "Fuzzing.h"
#include "harness/MemorySettings.h"
#include "model/ConfigurationStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    MemorySettings defaults;
    defaults.values[ConfigurationStore::applicationKey] = fuzzing::bytes(data, size);
    ConfigurationStore store(defaults, ConfigurationStore::applicationKey,
                             ConfigurationStore::applicationAttemptLimitKey);

    const std::vector<PairedDevice> devices = store.pairedDevices();
    store.setPairedDevices(devices);
    fuzzing::require(store.pairedDevices() == devices, "the paired devices changed");
    return 0;
}
