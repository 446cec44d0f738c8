// Any bytes as the older stored JSON of the power settings, with no current one beside it: what is
// read within the memory bound of stored data and converted must be written and read again
// unchanged.

#include "Fuzzing.h"
#include "harness/MemorySettings.h"
#include "model/PowerSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    MemorySettings defaults;
    defaults.values[PowerSettings::legacyKey] = fuzzing::bytes(data, size);

    const std::size_t values = fuzzing::jsonValueCount(fuzzing::bytes(data, size));
    const fuzzing::MemoryBound memory(size);
    PowerSettings first(defaults);
    memory.check(values);
    first.save();
    const PowerSettings second(defaults);
    fuzzing::require(second.values() == first.values(), "the converted power settings changed");
    return 0;
}
