// Any bytes as the stored JSON of the paired devices, with their saved display arrangements: the
// list is read within the memory bound of stored data, and must be written and read again
// unchanged.

#include "Fuzzing.h"
#include "harness/MemorySettings.h"
#include "model/ConfigurationStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    MemorySettings defaults;
    defaults.values[ConfigurationStore::applicationKey] = fuzzing::bytes(data, size);
    ConfigurationStore store(defaults, ConfigurationStore::applicationKey,
                             ConfigurationStore::applicationAttemptLimitKey);

    const std::size_t values = fuzzing::jsonValueCount(fuzzing::bytes(data, size));
    const fuzzing::MemoryBound memory(size);
    const std::vector<PairedDevice> devices = store.pairedDevices();
    memory.check(values);
    store.setPairedDevices(devices);
    fuzzing::require(store.pairedDevices() == devices, "the paired devices changed");
    return 0;
}
