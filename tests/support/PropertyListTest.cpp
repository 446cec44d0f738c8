#include "support/PropertyList.h"

#include "harness/Python.h"
#include "harness/Testing.h"
#include "support/Duration.h"

namespace velmora {
namespace {

using PropertyList::Format;

const Value sample = Value::Dictionary{
    {"flag", true},
    {"one", 1},
    {"negative", -5},
    {"large", INT64_MAX},
    {"real", 1.0},
    {"text", "Zoë’s <iPad> 📱"},
    {"data", QByteArray("\0\1\xff", 3)},
    {"date", Value::Date{24h}},
    {"nested", Value::Array{Value::Dictionary{}, "", QByteArray()}},
};

const QString pythonSample = R"(
import datetime, plistlib, sys
sample = {"flag": True, "one": 1, "negative": -5, "large": 2**63 - 1, "real": 1.0,
          "text": "Zoë’s <iPad> 📱", "data": b"\0\1\xff",
          "date": datetime.datetime(2001, 1, 2), "nested": [{}, "", b""]}
)";

TEST(PropertyList, AgreesWithPythonInBothFormats) {
    for (const auto& [format, name] :
         {std::pair(Format::binary, "BINARY"), std::pair(Format::xml, "XML")}) {
        SCOPED_TRACE(name);
        const QByteArray theirs = runPython(pythonSample + QString(R"(
ours = plistlib.loads(sys.stdin.buffer.read(), fmt=plistlib.FMT_%1)
assert repr(sorted(ours.items())) == repr(sorted(sample.items())), ours
sys.stdout.buffer.write(plistlib.dumps(sample, fmt=plistlib.FMT_%1))
)")
                                                               .arg(name),
                                            PropertyList::serialize(sample, format).value());
        EXPECT_EQ(PropertyList::parse(theirs), sample);
    }
}

TEST(PropertyList, TruncatedBytesAreNoPropertyList) {
    const QByteArray binary = PropertyList::serialize(sample, Format::binary).value();
    for (qsizetype length = 0; length < binary.size(); ++length) {
        EXPECT_TRUE(PropertyList::parse(binary.left(length)).isAbsent()) << length;
    }
    EXPECT_TRUE(PropertyList::parse("<plist><dict><key>a</key><str").isAbsent());
}

TEST(PropertyList, AnAbsentValueCannotBeWritten) {
    const Value holed = Value::Dictionary{{"list", Value::Array{1, Value()}}};
    EXPECT_FALSE(PropertyList::serialize(holed, Format::binary));
}

} // namespace
} // namespace velmora
