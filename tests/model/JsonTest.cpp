#include "model/Json.h"

#include "harness/Testing.h"

#include <string>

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

} // namespace
} // namespace velmora
