// Any bytes as a property list, in either format: reading them must neither crash nor hang, and
// what they hold must survive a write and a read exactly, as the settings profile is written
// after every change.

#include "Fuzzing.h"
#include "support/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using fuzzing::require;
    const Value value = PropertyList::parse(fuzzing::bytes(data, size));
    if (value.isAbsent()) {
        return 0;
    }
    const auto written = PropertyList::serialize(value, PropertyList::Format::binary);
    require(written.has_value(), "a value that was read cannot be written");
    const Value reread = PropertyList::parse(*written);
    require(!reread.isAbsent(), "what was written cannot be read");
    // Comparing the bytes rather than the values lets a real that is not a number equal itself.
    require(PropertyList::serialize(reread, PropertyList::Format::binary) == written,
            "a value changed through a write and a read");
    return 0;
}
