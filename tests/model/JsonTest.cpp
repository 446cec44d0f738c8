#include "model/Json.h"

#include "harness/Testing.h"
#include "support/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
namespace {

// Our object type replaces the library's own ordered one, whose behaviour the stored settings
// were written with; the two must not be told apart by what they read, write or compare.
using Reference = nlohmann::ordered_json;

const char* const texts[] = {
    R"({})",
    R"({"b":1,"a":2,"c":{"z":[1,{"y":null,"x":true}],"w":"é"}})",
    // A duplicate key keeps its first place and takes the last value.
    R"({"a":1,"b":2,"a":3,"c":{"k":1,"k":{"k":2}}})",
    R"({"":0,"\u0000":1,"a\u0000b":2,"a":3})",
    R"([{"b":1,"a":2},{"a":2,"b":1}])",
};

/// Keys of 16 bytes of valid UTF-8, which any stored JSON text may hold, that all share one hash
/// under libstdc++'s hash of text. That hash mixes each 8-byte block into its state invertibly,
/// so that for any first block one last block brings the state to the same value.
std::vector<std::string> keysSharingOneStandardHash(std::size_t count) {
    constexpr std::uint64_t multiplier = 0xc6a4a7935bd1e995;
    constexpr std::uint64_t seed = 0xc70f6907;
    constexpr std::size_t blockSize = 8;
    constexpr std::size_t length = 2 * blockSize;
    // Newton's iteration doubles the bits that are right, from the 3 of an odd number's own.
    constexpr std::uint64_t inverse = [] {
        std::uint64_t value = multiplier;
        for (int step = 0; step < 5; ++step) {
            value *= 2 - multiplier * value;
        }
        return value;
    }();
    static_assert(multiplier * inverse == 1);
    const auto shiftMix = [](std::uint64_t value) { return value ^ (value >> 47); };
    const auto mix = [&](std::uint64_t block) { return shiftMix(block * multiplier) * multiplier; };
    const auto unmix = [&](std::uint64_t mixed) { return shiftMix(mixed * inverse) * inverse; };
    const std::uint64_t start = seed ^ (length * multiplier);
    // The state after both blocks: any value will do.
    constexpr std::uint64_t end = 0x0123456789abcdef;

    std::vector<std::string> keys;
    constexpr std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (std::uint64_t number = 0; keys.size() < count; ++number) {
        std::string key(length, 'A');
        for (std::size_t place = 0; place < blockSize; ++place) {
            key[place] = digits[(number >> (6 * place)) % digits.size()];
        }
        std::uint64_t first = 0;
        std::memcpy(&first, key.data(), blockSize);
        const std::uint64_t last = unmix((end * inverse) ^ ((start ^ mix(first)) * multiplier));
        std::memcpy(key.data() + blockSize, &last, blockSize);
        if (decodeUtf8(QByteArray::fromStdString(key))) {
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

TEST(Json, ReadsWritesAndComparesAsTheLibrarysOrderedObjects) {
    for (const char* text : texts) {
        const Json ours = Json::parse(text);
        const Reference reference = Reference::parse(text);
        EXPECT_EQ(ours.dump(), reference.dump()) << text;
        for (const char* otherText : texts) {
            const Json other = Json::parse(otherText);
            const Reference otherReference = Reference::parse(otherText);
            EXPECT_EQ(ours == other, reference == otherReference) << text << " == " << otherText;
            EXPECT_EQ(ours < other, reference < otherReference) << text << " < " << otherText;
        }
    }
    const Json swapped = Json::parse(texts[4]);
    EXPECT_NE(swapped[0], swapped[1]);
}

TEST(Json, EditsKeepTheOrderOfInsertion) {
    const char* const text = R"({"c":1,"a":2,"b":3,"d":4})";
    Json ours = Json::parse(text);
    Reference reference = Reference::parse(text);
    const auto edit = [&](auto&& change) {
        change(ours);
        change(reference);
        EXPECT_EQ(ours.dump(), reference.dump());
    };
    edit([](auto& json) { json["a"] = "again"; });
    edit([](auto& json) { json["e"] = 5; });
    edit([](auto& json) { json[std::string("0")] = 6; });
    edit([](auto& json) { json.erase("b"); });
    edit([](auto& json) { json.erase(json.find("c")); });
    edit([](auto& json) { json.emplace("a", 7); });
    edit([](auto& json) { json.emplace("f", 8); });
    edit([](auto& json) { json.update({{"d", 9}, {"g", 10}}); });
    edit([](auto& json) { json.erase("missing"); });
    EXPECT_EQ(ours.dump(), R"({"a":"again","d":9,"e":5,"0":6,"f":8,"g":10})");
    EXPECT_EQ(ours.at("d"), 9);
    EXPECT_FALSE(ours.contains("b"));
    EXPECT_EQ(ours.count("e"), 1u);
}

TEST(Json, ACopyFindsItsOwnKeysAndLeavesTheOriginalAsItWas) {
    Json original = Json::parse(R"({"a":{"b":1},"c":2})");
    Json copy = original;
    copy["a"]["b"] = 10;
    copy.erase("c");
    copy["d"] = 3;
    EXPECT_EQ(original.dump(), R"({"a":{"b":1},"c":2})");
    EXPECT_EQ(copy.dump(), R"({"a":{"b":10},"d":3})");

    original = copy;
    copy.clear();
    EXPECT_EQ(original["a"]["b"], 10);
    EXPECT_EQ(original.find("d").value(), 3);

    Json moved = std::move(original);
    moved["e"] = 4;
    EXPECT_EQ(moved.dump(), R"({"a":{"b":10},"d":3,"e":4})");
    EXPECT_EQ(*json::member(moved, "d"), 3);
}

// With a hash that anyone can compute, keys can be made that all fall together, and an object of
// n of them takes time in n squared to read: seconds for some ten thousand names of ports.
TEST(Json, KeysMadeToShareTheStandardHashHaveHashesOfTheirOwnInAnObject) {
    const std::vector<std::string> keys = keysSharingOneStandardHash(1'000);
    const std::hash<std::string_view> standard;
    if (!std::ranges::all_of(keys, [&](const std::string& key) {
            return standard(key) == standard(keys.front());
        })) {
        GTEST_SKIP() << "This standard library hashes text in another way.";
    }
    const Json::object_t::hasher hash;
    std::set<std::size_t> hashes;
    for (const std::string& key : keys) {
        hashes.insert(hash(key));
    }
    EXPECT_EQ(hashes.size(), keys.size());
}

TEST(Json, AnObjectMovedIntoItselfKeepsItsKeys) {
    Json::object_t object{{"a", 1}, {"b", 2}};
    Json::object_t& same = object;
    object = std::move(same);
    ASSERT_EQ(object.size(), 2u);
    EXPECT_EQ(object.at("b"), 2);
    object["c"] = 3;
    EXPECT_EQ(Json(object).dump(), R"({"a":1,"b":2,"c":3})");
}

} // namespace
} // namespace velmora
