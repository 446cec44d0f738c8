// Any bytes as the objects of a binary property list, with an offset table and a trailer made for
// them, so that the fuzzer's changes reach the objects and their references rather than end at a
// table or trailer that no longer fits. Then the same checks as for any property list.
//
// The first byte chooses how wide references are (1 or 2 bytes), the second which object is the
// root; the rest are the objects, one after the other, each as long as its marker says.

#include "BinaryLayout.h"
#include "PropertyListChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora::fuzzing;
    constexpr std::size_t choices = 2;
    if (size <= choices) {
        return 0;
    }
    const int referenceWidth = 1 + (data[0] & 1);
    const QByteArray objects = bytes(data + choices, size - choices);
    std::vector<std::uint64_t> offsets = binary::objectStarts(objects, referenceWidth);
    for (std::uint64_t& offset : offsets) {
        offset += binary::header.size();
    }
    const std::uint64_t root = data[1] % offsets.size();
    checkPropertyList(binary::layOut(objects, offsets, referenceWidth, root));
    return 0;
}
