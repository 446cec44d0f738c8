// Any bytes as the older stored JSON of the power settings, with no current one beside it: what is
// converted must be written and read again unchanged.

#include "Fuzzing.h"
#include "harness/MemorySettings.h"
#include "model/PowerSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    MemorySettings defaults;
    defaults.values[PowerSettings::legacyKey] = fuzzing::bytes(data, size);

    PowerSettings first(defaults);
    first.save();
    const PowerSettings second(defaults);
    fuzzing::require(second.values() == first.values(), "the converted power settings changed");
    return 0;
}
