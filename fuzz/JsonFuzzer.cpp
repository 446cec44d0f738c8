// Any bytes as JSON: our object type must read and write them as the library's own ordered one
// does, duplicate keys and all, within the memory bound of stored data, and what it writes must
// read back the same.

#include "Fuzzing.h"
#include "model/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using fuzzing::require;
    const QByteArray text = fuzzing::bytes(data, size);
    const fuzzing::MemoryBound memory(size);
    const std::optional<Json> ours = parseJson(text);
    memory.check(ours ? fuzzing::valueCount(*ours) : 0);
    const auto reference = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    require(ours.has_value() == !reference.is_discarded(), "the two read different texts");
    if (!ours) {
        return 0;
    }
    const QByteArray written = serializeJson(*ours);
    require(written.toStdString() ==
                reference.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
            "the two wrote different texts");
    const std::optional<Json> reread = parseJson(written);
    require(reread.has_value() && serializeJson(*reread) == written,
            "what was written reads differently");
    return 0;
}
