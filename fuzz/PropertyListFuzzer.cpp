// Any bytes as a property list, in either format: reading them must neither crash nor hang nor
// take more memory than they account for, and what they hold must survive, exactly, a write and a
// read in binary, in XML as far as XML holds it, and in a file that shares its equal values, as
// the settings profile is written after every change and other programs write it too.

#include "PropertyListChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::fuzzing::checkPropertyList(velmora::fuzzing::bytes(data, size));
    return 0;
}
