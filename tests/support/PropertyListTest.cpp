/*
 * Checks the property list reader and writer against Python's plistlib and against bytes laid out
 * by hand. The larger comparisons run two scripts: the first prints documents as hex lines, the
 * test reads them and encodes its results, and the second prints the values that disagree, so that
 * empty output is a pass. Hand-made files come from builders that stack: bigEndian serves array
 * and binaryPlist, which serve the nesting, sharing and damage tests. Refused input shows as an
 * absent value from parse, an unwritable value as an empty optional from serialize. The last tests
 * bound the memory and time that reading takes.
 */
#include "support/PropertyList.h"

#include "harness/Python.h"
#include "harness/Testing.h"
#include "support/PeakAllocation.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace velmora {
namespace {

using PropertyList::Format;

// The same value as `sample` in the Python text below, so the two must change together. Dates
// count seconds from the start of 2001: 86,400 is one day, which Python spells 2001-01-02. The
// data has an explicit length because its first byte is zero, where a plain literal would end.
const Value sample = Value::Dictionary{
    {"flag", true},
    {"one", 1},
    {"negative", -5},
    {"large", INT64_MAX},
    {"real", 1.0},
    {"text", "Zoë’s <iPad> 📱"},
    {"data", QByteArray("\0\1\xff", 3)},
    {"date", Value::Date{86'400}},
    {"nested", Value::Array{Value::Dictionary{}, "", QByteArray()}},
};

// A raw literal, so escapes such as \0 and \xff reach Python as written and are decoded there.
// `2**63 - 1` is INT64_MAX, and 1 and 1.0 both appear so that an integer read as a real shows up.
const QString pythonSample = R"(
import datetime, plistlib, sys
sample = {"flag": True, "one": 1, "negative": -5, "large": 2**63 - 1, "real": 1.0,
          "text": "Zoë’s <iPad> 📱", "data": b"\0\1\xff",
          "date": datetime.datetime(2001, 1, 2), "nested": [{}, "", b""]}
)";

/// Python's view of two values as the same: of one type, reals bit for bit, and containers
/// element by element.
const QString pythonSame = R"(
import struct
def same(a, b):
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        return struct.pack(">d", a) == struct.pack(">d", b)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b
)";

// The lowest `width` bytes of `value`, highest first: 400 in two bytes gives 01 90. Bits above
// that width are dropped without notice, so a caller picks a width that holds its numbers.
QByteArray bigEndian(std::uint64_t value, int width) {
    QByteArray bytes;
    // The shift is signed so that the loop can end below zero: for two bytes it takes 8, then 0,
    // then stops at -8.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((value >> shift) & 0xff);
    }
    return bytes;
}

/// A binary property list laid out by hand: `objects` in this order, the first the root, with
/// references of `referenceWidth` bytes, so that a test can say what no writer would write.
QByteArray binaryPlist(const std::vector<QByteArray>& objects, int referenceWidth = 1) {
    // Four bytes for each offset, whatever the file's size. The patches in
    // ADamagedTrailerIsUnreadable count on this width to find entries of the table.
    constexpr int offsetWidth = 4;
    QByteArray bytes = "bplist00";
    std::vector<qsizetype> offsets;
    for (const QByteArray& object : objects) {
        // Taken before the object is added, so it is the object's first byte counted from the
        // start of the file: the root is at 8, right after the header.
        offsets.push_back(bytes.size());
        bytes += object;
    }
    const qsizetype table = bytes.size();
    for (const qsizetype offset : offsets) {
        bytes += bigEndian(offset, offsetWidth);
    }
    // The 32-byte trailer: six zero bytes, the two widths, then the object count, the root's index
    // and the table's offset in 8 bytes each. Seen from the end of the file, the widths are at 26
    // and 25, the count at 24, the root at 16 and the table's offset at 8.
    return bytes + QByteArray(6, 0) + static_cast<char>(offsetWidth) +
           static_cast<char>(referenceWidth) + bigEndian(objects.size(), 8) + bigEndian(0, 8) +
           bigEndian(table, 8);
}

/// An array holding the objects at `references`.
QByteArray array(const std::vector<int>& references, int referenceWidth = 1) {
    // The marker's low four bits hold a length up to 14. The value 15 there says that the length
    // follows as an integer object of its own.
    constexpr std::size_t longLength = 15;
    // Two references give the marker a2, and 15 or more give af.
    QByteArray object(1, static_cast<char>(0xa0 + std::min(references.size(), longLength)));
    if (references.size() >= longLength) {
        // 0x11 marks a 2-byte integer, so 400 references start with af 11 01 90. Two bytes hold
        // lengths up to 65,535.
        object += "\x11" + bigEndian(references.size(), 2);
    }
    for (const int reference : references) {
        object += bigEndian(reference, referenceWidth);
    }
    return object;
}

/// Arrays nested `depth` deep around an empty one, in both formats.
QByteArray nestedBinary(int depth) {
    // One byte would reach no further than object 255, while the deepest test has 30,000 objects.
    constexpr int referenceWidth = 2;
    std::vector<QByteArray> objects;
    for (int level = 0; level < depth; ++level) {
        // Object `level` holds just the object after it, so depth 2 is laid out as [1], [2], [].
        // The chain ends at the empty array added after the loop, which makes `depth` + 1 arrays
        // in all.
        objects.push_back(array({level + 1}, referenceWidth));
    }
    objects.push_back(array({}));
    return binaryPlist(objects, referenceWidth);
}

// One pair of tags more than `depth`, for the empty array innermost, so that the result matches
// nestedBinary and nestedValue for the same depth.
QByteArray nestedXml(int depth) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" +
           QByteArray("<array>").repeated(depth + 1) + QByteArray("</array>").repeated(depth + 1) +
           "</plist>\n";
}

// Built from the inside out: the empty array is wrapped once for each level, and depth 0 gives the
// empty array itself.
Value nestedValue(int depth) {
    Value value = Value::Array{};
    for (int level = 0; level < depth; ++level) {
        value = Value::Array{std::move(value)};
    }
    return value;
}

TEST(PropertyList, AgreesWithPythonInBothFormats) {
    // The names complete Python's constants FMT_BINARY and FMT_XML, through the %1 in the script.
    for (const auto& [format, name] :
         {std::pair(Format::binary, "BINARY"), std::pair(Format::xml, "XML")}) {
        SCOPED_TRACE(name);
        // Checks both directions in one run: Python loads what serialize wrote, then prints its
        // own encoding of the same value. The comparison goes by repr, because Python holds 1, 1.0
        // and True to be equal while their texts differ. Sorting the items leaves the order of
        // keys out of it.
        const QByteArray theirs = runPython(pythonSample + QString(R"(
ours = plistlib.loads(sys.stdin.buffer.read(), fmt=plistlib.FMT_%1)
assert repr(sorted(ours.items())) == repr(sorted(sample.items())), ours
sys.stdout.buffer.write(plistlib.dumps(sample, fmt=plistlib.FMT_%1))
)")
                                                               .arg(name),
                                            PropertyList::serialize(sample, format).value());
        // The way back: what Python wrote has to read as the value that this side started from.
        EXPECT_EQ(PropertyList::parse(theirs), sample);
    }
}

// Each value that Python writes is read and written again, and Python reads back the value it
// wrote: a program that rewrites its settings must not change what other code stored beside them.
TEST(PropertyList, KeepsEveryValueThatPythonWrites) {
    // The text goes in front of both scripts below, so each run builds the same list in the same
    // order and a line can be matched to its value by position. `binary_only` holds what the XML
    // format cannot carry: dates with fractions of a second, and control characters in strings and
    // keys.
    const QString cases = pythonSame + R"(
import plistlib, sys
from datetime import datetime
# Python writes a list or dictionary that a value holds in several places once.
shared_list, shared_dict = list(range(10)), {"a": 1, "b": [2]}
shared = [[shared_list] * 3, [shared_dict] * 5, [[shared_list, shared_list]] * 4,
          {"connectionAttemptLimit": 5, "x": [shared_list] * 3},
          [list(range(1000))] * 20]
both = shared + [2**64 - 1, 2**63, -2**63, 2**63 - 1, -1, 0, 255, 256, 65535, 2**32, 0.1, -0.0, 5e-324,
        float("inf"), float("nan"), True, False,
        datetime(2100, 1, 1), datetime(1900, 1, 1), datetime(1, 1, 1), datetime(9999, 12, 31, 23, 59, 59),
        "\ufeffhi", "é", "", "𝄞 and ✓", "x" * 300, b"", bytes(range(256)), list(range(20)),
        [[], {}, [1, [2, {"k": [b"x", "y"]}]]], {"b": {"a": 1}, "": "an empty key", "ü": 2**64 - 1}]
binary_only = [datetime(1999, 6, 1, 12, 0, 0, 250000), datetime(2001, 1, 1, 0, 0, 0, 1), "a\0b",
               "\x01\x1f", "\0", {"k": "a\0b"}, {"a\0b": 1, "\0": {"é\0": 2}}]
cases = [(plistlib.FMT_BINARY, value) for value in both + binary_only] + \
        [(plistlib.FMT_XML, value) for value in both]
)";
    // One line for each case: a letter for the format, a space and the document in hex. Hex keeps
    // line breaks and zero bytes of a document from being taken for the end of a line.
    const QByteArray written = runPython(cases + R"(
for fmt, value in cases:
    print(("b " if fmt == plistlib.FMT_BINARY else "x ") + plistlib.dumps(value, fmt=fmt).hex())
)");
    QByteArray ours;
    for (const QByteArray& line : written.trimmed().split('\n')) {
        // The letter decides the format to write in, so that a value goes back in the format it
        // came in. The hex starts after the letter and the space, at index 2.
        const Format format = line.startsWith('b') ? Format::binary : Format::xml;
        const Value value = PropertyList::parse(QByteArray::fromHex(line.mid(2)));
        // A failure still has to yield a word of its own: the next script pairs words with cases
        // by position, and a missing one would shift the rest. The test relies on serialize
        // refusing the absent value that a failed parse gives.
        ours += PropertyList::serialize(value, format).value_or("unreadable").toHex() + '\n';
    }
    // Prints a case when the value changed, or when the bytes start with `bplist00` although the
    // case is XML, or do not although it is binary. `same` compares reals by their bits, so that
    // -0.0 is told from 0.0 and a NaN can match itself.
    const QByteArray mismatches = runPython(cases + R"(
for (fmt, value), line in zip(cases, sys.stdin.read().split()):
    data = bytes.fromhex(line)
    ours = plistlib.loads(data) if data != b"unreadable" else "nothing"
    if not same(ours, value) or not data.startswith(b"bplist00") == (fmt == plistlib.FMT_BINARY):
        print(repr(value), "came back as", repr(ours))
)",
                                            ours);
    EXPECT_EQ(mismatches, "");
}

// Every form of an XML value that Python reads reads as the same value here; what it rejects is
// unreadable here too.
TEST(PropertyList, ReadsXmlValuesInTheFormsPythonReads) {
    // The list has no expected results, since Python gives its verdict on each body while the test
    // runs. Accepted and rejected forms can therefore stand side by side: 1_000 reads as 1000,
    // whereas 1__0 is an error.
    const char* const bodies[] = {
        "<integer>0x1F</integer>",
        "<integer>0XfF</integer>",
        "<integer> -5\n</integer>",
        "<integer>+7</integer>",
        "<integer>1_000</integer>",
        "<integer>0x_1f</integer>",
        "<integer>18446744073709551615</integer>",
        "<integer>-9223372036854775808</integer>",
        "<integer>1__0</integer>",
        "<integer>_1</integer>",
        "<integer>1_</integer>",
        "<integer>1.0</integer>",
        "<integer></integer>",
        "<integer>-0x1</integer>",
        "<integer>0x</integer>",
        "<real>1e400</real>",
        "<real>-inf</real>",
        "<real>NaN</real>",
        "<real>-Infinity</real>",
        "<real> .5 </real>",
        "<real>5.</real>",
        "<real>1_0.2_5e1_0</real>",
        "<real>4.9e-324</real>",
        "<real>1e-400</real>",
        "<real>7</real>",
        "<real>0x1p3</real>",
        "<real>1e</real>",
        "<real>.</real>",
        "<real>1_.5</real>",
        "<real>_.5</real>",
        "<real>1e0000000000000000000001</real>",
        "<real>0.0001e400</real>",
        "<real>-1e-400</real>",
        "<real>infinit</real>",
        "<date>2001-01-01T00:00:00Z</date>",
        "<date>1999-06-01Z</date>",
        "<date>1999-06-01T12Z</date>",
        "<date>1999-06-01T12:30Z</date>",
        "<date>2000-02-29T23:59:59Z</date>",
        "<date>0001-01-01T00:00:00Z</date>",
        "<date>2001-02-29T00:00:00Z</date>",
        "<date>2001-01-01T00:00:00</date>",
        "<date>0000-01-01T00:00:00Z</date>",
        "<date>2001-01-01T24:00:00Z</date>",
        "<date>2001-01-01T00:00:60Z</date>",
        "<date>2001-13-01T00:00:00Z</date>",
        "<date>2001-1-01T00:00:00Z</date>",
        "<date>2001Z</date>",
        "<data>AAH/\n  AA==</data>",
        "<data></data>",
        "<data>A</data>",
        "<data>AAH/A===</data>",
        "<data>AAH/AA</data>",
        "<string>a&amp;b&#x10000;</string>",
        "<string><![CDATA[<x>]]></string>",
        "<string/>",
        "<string> \ufeff </string>",
        "<true/>",
        "<false></false>",
        "<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>",
        "<dict><key>a</key></dict>",
        "<dict><integer>1</integer></dict>",
        "<array><key>a</key></array>",
        "<dict><key>k</key><array><dict/></array></dict>",
        "<array/>",
        "<dict/>",
        "<key>a</key>"};
    // The script cuts the body out for its message at the text "1.0"> with its quotes. That text
    // occurs once here, because the version in the XML declaration is followed by a space instead.
    const QString header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    QByteArray lines;
    for (const char* body : bodies) {
        const QByteArray xml = (header + QString::fromUtf8(body) + "</plist>").toUtf8();
        const Value ours = PropertyList::parse(xml);
        // Two words to a line, the document and what was read from it. The value travels in the
        // binary format, so this test also leans on the binary writer, which the tests above
        // compare with Python.
        lines += xml.toHex() + ' ' +
                 PropertyList::serialize(ours, Format::binary).value_or("unreadable").toHex() +
                 '\n';
    }
    // A refusal on either side becomes the string `unreadable`, so two refusals count as agreement
    // and a single one as a mismatch. No body may therefore hold that string as its value.
    const QByteArray mismatches = runPython(pythonSame + R"(
import plistlib, sys
def load(data):
    try:
        return plistlib.loads(data)
    except Exception:
        return "unreadable"
for line in sys.stdin.read().strip().split("\n"):
    xml, ours = (bytes.fromhex(part) for part in line.split())
    theirs = load(xml)
    ours = load(ours) if ours != b"unreadable" else "unreadable"
    if not same(ours, theirs):
        body = xml.decode().split('"1.0">')[1].removesuffix("</plist>")
        print(body, "reads as", repr(ours), "not", repr(theirs))
)",
                                            lines);
    EXPECT_EQ(mismatches, "");
}

// Whole documents as other tools may store them, in every encoding and with a document type:
// what Python reads reads as the same value here, and what it refuses is unreadable here too.
// Declared entities above all: they let a small file unfold into gigabytes, or into elements.
TEST(PropertyList, ReadsXmlDocumentsAsPythonDoes) {
    const QString documents = pythonSame + R"(
import plistlib, sys
apple = ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN"'
         ' "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n')
limit = '<plist version="1.0"><dict><key>connectionAttemptLimit</key><integer>7</integer></dict></plist>'
text = '<plist version="1.0"><string>Zo\u00eb</string></plist>'
def declared(encoding, body=limit):
    return f'<?xml version="1.0" encoding="{encoding}"?>' + body
def typed(declarations, body=limit):
    return f'<?xml version="1.0"?><!DOCTYPE plist [{declarations}]>' + body
documents = [
    (apple + limit).encode(),
    ('<?xml version="1.0"?><!DOCTYPE plist>' + limit).encode(),
    typed('<!ENTITY a "AAAA">', '<plist><string>&a;&a;</string></plist>').encode(),
    typed('<!ENTITY t "<integer>7</integer>">',
          '<plist><dict><key>connectionAttemptLimit</key>&t;</dict></plist>').encode(),
    typed('<!ENTITY unused "x">').encode(),
    typed('<!ENTITY % parameter "x">').encode(),
    b'<?xml version="1.0"?><x:plist xmlns:x="u"><x:dict><x:key>connectionAttemptLimit</x:key>'
    b'<x:integer>7</x:integer></x:dict></x:plist>',
    b'<?xml version="1.0"?><plist xmlns="u"><dict><key>k</key><integer>7</integer></dict></plist>',
    b'<?xml version="1.0"?><!DOCTYPE pl\0ist>' + limit.encode(),
    b'<?xml version="1.0"?><!DOCTYPE plist PUBLIC "-//Apple\x01//DTD PLIST 1.0//EN" "x">' + limit.encode(),
    b'<?xml version="1.0"?><plist ver\0sion="1.0"><true/></plist>',
    b'<?xml version="1.0"?><plist ver\x08sion="1.0"><true/></plist>',
    limit.encode("utf-16-le"),
    limit.encode("utf-16-be"),
    declared("UTF-16").encode("utf-16-le"),
    declared("UTF-16").encode("utf-16-be"),
    b"\xff\xfe" + declared("UTF-16").encode("utf-16-le"),
    b"\xfe\xff" + declared("UTF-16").encode("utf-16-be"),
    b"\xff\xfe" + declared("UTF-16LE").encode("utf-16-le"),
    b"\xff\xfe" + declared("UTF-16BE").encode("utf-16-le"),
    b"\xff\xfe" + declared("UTF-8").encode("utf-16-le"),
    b"\xff\xfe" + text.encode("utf-16-le"),
    declared("UTF-16").encode(),
    declared("UTF-16").encode("utf-32"),
    b"\xef\xbb\xbf" + declared("UTF-8", text).encode(),
    declared("utf-8", text).encode(),
    declared("ISO-8859-1", text).encode("latin-1"),
    declared("US-ASCII").encode(),
    declared("US-ASCII", text).encode("latin-1"),
    declared("UTF-7", '+ADw-plist+AD4-+ADw-true/+AD4-+ADw-/plist+AD4-').encode(),
    b'<?xml version="1.0"?><plist><string>\xed\xa0\x80</string></plist>',
]
)";
    // The documents contain zero bytes and line breaks, so they too cross over as hex, one to a
    // line.
    const QByteArray written = runPython(documents + R"(
for document in documents:
    print(document.hex())
)");
    QByteArray lines;
    for (const QByteArray& line : written.trimmed().split('\n')) {
        const Value ours = PropertyList::parse(QByteArray::fromHex(line));
        // A document that cannot be read still gets its line, as the script below pairs lines with
        // documents by order alone.
        lines +=
            PropertyList::serialize(ours, Format::binary).value_or("unreadable").toHex() + '\n';
    }
    // Running the same definitions again gives the same documents, so Python's own reading happens
    // here, next to the comparison, and just this side's results need to be passed in.
    const QByteArray mismatches = runPython(documents + R"(
def load(data):
    try:
        value = plistlib.loads(data)
    except Exception:
        return "unreadable"
    # What Python reads where it finds no element that it knows.
    return "unreadable" if value is None else value
for document, line in zip(documents, sys.stdin.read().split()):
    data = bytes.fromhex(line)
    ours = load(data) if data != b"unreadable" else "unreadable"
    theirs = load(document)
    if not same(ours, theirs):
        print(document, "reads as", repr(ours), "not", repr(theirs))
)",
                                            lines);
    EXPECT_EQ(mismatches, "");
}

// Forms that Python lets through but no writer makes: reading them as some value would guess.
TEST(PropertyList, XmlThatIsNoPlainPropertyListIsUnreadable) {
    // The two integers are 2^64 and -2^63 - 1, one step outside the ranges accepted elsewhere. In
    // the last document `a` is 10 letters and each later entity is ten of the one before, so `h`
    // is 10^8 letters and the string 10^9, from a few hundred bytes of file.
    const char* const documents[] = {
        "<plist><unknown/></plist>",
        "<plist><string>a<b/>c</string></plist>",
        "<plist><true>x</true></plist>",
        "<plist><array>x</array></plist>",
        "<plist><true/><false/></plist>",
        "<plist/>",
        "<dict/>",
        "<plist><date>2001-01-01T00:00:00Z and more</date></plist>",
        "<plist><integer>18446744073709551616</integer></plist>",
        "<plist><integer>-9223372036854775809</integer></plist>",
        "<plist><dict><key>a</key><true/></dict></plist><plist/>",
        // Python reads declarations of elements and attributes, and skips an entity that the
        // document type outside may declare.
        "<!DOCTYPE plist []><plist><true/></plist>",
        "<!DOCTYPE plist [<!ELEMENT plist ANY>]><plist><true/></plist>",
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist><string>&a;</string></plist>",
        // No element of a property list has more than one attribute.
        "<plist version=\"1.0\" xmlns=\"u\"><true/></plist>",
        "<plist><true a=\"1\" b=\"2\"/></plist>",
        // An encoding that not every reader knows, and one that the byte-order mark belies.
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><plist><true/></plist>",
        "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><true/></plist>",
        "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
        "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
        "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h "
        "\"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
        "<plist><string>&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;</string></plist>",
    };
    for (const char* document : documents) {
        // The literal is converted up to its first zero byte, so a document in this list cannot
        // contain one.
        EXPECT_TRUE(PropertyList::parse(document).isAbsent()) << document;
    }
    // The counterpart to the refusals: comments and processing instructions between elements are
    // skipped, although text in the same place is refused above.
    EXPECT_EQ(PropertyList::parse("<plist><array><true/><!-- x --><?y?></array></plist>"),
              Value(Value::Array{true}));
}

TEST(PropertyList, NestingDeeperThanTheLimitIsUnreadableInBothFormats) {
    // `depth` counts every array including the empty one innermost, which is why the builders
    // below get one less.
    struct Case {
        int depth;
        bool readable;
    };
    // The two cases around maximumDepth pin the limit to the exact level. The last is far beyond
    // it, so a reader that went down the whole way before checking would be put to the test.
    const Case cases[] = {{.depth = 40, .readable = true},
                          {.depth = PropertyList::maximumDepth, .readable = true},
                          {.depth = PropertyList::maximumDepth + 1, .readable = false},
                          {.depth = 30'000, .readable = false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.depth);
        // The empty array innermost is one level more than the arrays around it.
        const Value expected = test.readable ? nestedValue(test.depth - 1) : Value();
        EXPECT_EQ(PropertyList::parse(nestedBinary(test.depth - 1)), expected);
        EXPECT_EQ(PropertyList::parse(nestedXml(test.depth - 1)), expected);
        // The 30,000 case is for reading alone; no value that deep is built, as `expected` is
        // absent there.
        if (test.depth < 1'000) {
            const Value value = nestedValue(test.depth - 1);
            // The writer has to stop at the same depth as the reader, or it would write files that
            // cannot be read back. Past the limit nothing is written, and the empty bytes put in
            // its place parse as absent, which is what `expected` holds.
            for (const Format format : {Format::binary, Format::xml}) {
                const auto written = PropertyList::serialize(value, format);
                EXPECT_EQ(written.has_value(), test.readable);
                EXPECT_EQ(PropertyList::parse(written.value_or("")), expected);
            }
        }
    }
}

TEST(PropertyList, ReadsBinaryFormsThatOnlyOtherWritersUse) {
    // The low four bits of a number's marker are a power of two: 0x22 is a real of 2^2 = 4 bytes
    // and 0x14 an integer of 2^4 = 16. The bytes 3f 40 00 00 are 0.75 as a 4-byte real. In the
    // last case d2 opens two entries whose keys are both object 1 and whose values are objects 2
    // and 3, so `k` is given 1 and then 2.
    const std::pair<const char*, std::vector<QByteArray>> cases[] = {
        {"a 4-byte real", {QByteArray("\x22\x3f\x40\x00\x00", 5)}},
        {"a 16-byte integer", {"\x14" + QByteArray(8, 0) + QByteArray(8, '\xff')}},
        {"a negative 16-byte integer", {"\x14" + QByteArray(16, '\xff')}},
        {"a 16-byte integer in the signed range", {"\x14" + QByteArray(15, 0) + '\x07'}},
        {"a container shared twice", {array({1, 1}), array({2, 2}), "\x10\x05"}},
        {"a repeated key",
         {QByteArray("\xd2\x01\x01\x02\x03", 5), "\x51k", "\x10\x01", "\x10\x02"}},
    };
    // Matched with `cases` by index, so both lists need the same order and length. For the
    // repeated key the later entry wins, hence 2.
    const Value expected[] = {
        0.75,
        std::numeric_limits<std::uint64_t>::max(),
        -1,
        7,
        Value::Array{Value::Array{5, 5}, Value::Array{5, 5}},
        Value::Dictionary{{"k", 2}},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(cases[index].first);
        EXPECT_EQ(PropertyList::parse(binaryPlist(cases[index].second)), expected[index]);
    }
}

TEST(PropertyList, DamagedOrHostileBinaryIsUnreadable) {
    // Each level refers twice to the next, so 61 objects in 465 bytes lead to the innermost array
    // along 2^60 paths. A reader that followed each path would not finish.
    constexpr int bombLevels = 60;
    std::vector<QByteArray> bomb;
    for (int level = 0; level < bombLevels; ++level) {
        bomb.push_back(array({level + 1, level + 1}));
    }
    bomb.push_back(array({}));
    // Literals with a zero byte state their length, as the conversion would otherwise stop there.
    // The first two integers are 2^64 and -2^63 - 1, each one step past a limit. The string's
    // length is the largest signed 64-bit number, so adding its offset would overflow; comparing
    // it with the bytes left does not. In the cycle below a dictionary, objects 2 and 3 hold each
    // other, out of the root's direct sight.
    const std::pair<const char*, QByteArray> cases[] = {
        {"a 16-byte integer beyond both ranges",
         binaryPlist({"\x14" + QByteArray(7, 0) + '\x01' + QByteArray(8, 0)})},
        {"a 16-byte integer below the signed range",
         binaryPlist({"\x14" + QByteArray(8, '\xff') + '\x7f' + QByteArray(7, '\xff')})},
        {"a 32-byte integer", binaryPlist({"\x15" + QByteArray(32, 0)})},
        {"a 1-byte string with a byte past ASCII", binaryPlist({"\x51\xe9"})},
        {"a lone surrogate", binaryPlist({QByteArray("\x61\xd8\x00", 3)})},
        {"a 2-byte real", binaryPlist({QByteArray("\x21\x00\x00", 3)})},
        {"an identifier object", binaryPlist({QByteArray("\x80\x01", 2)})},
        {"a set", binaryPlist({QByteArray("\xc0", 1)})},
        {"a key that is no string", binaryPlist({QByteArray("\xd1\x01\x01", 3), "\x10\x01"})},
        {"a reference past the objects", binaryPlist({array({5})})},
        {"a string longer than the file",
         binaryPlist({"\x5f\x13" + bigEndian(std::numeric_limits<std::int64_t>::max(), 8)})},
        {"data longer than the file", binaryPlist({QByteArray("\x4f\x10\x20"
                                                              "abc",
                                                              6)})},
        {"an array longer than the file", binaryPlist({"\xaf\x13" + bigEndian(1ULL << 62, 8)})},
        {"a count that is no integer", binaryPlist({QByteArray("\x5f\x23", 2) + QByteArray(8, 0)})},
        {"an array holding itself", binaryPlist({array({0})})},
        {"a cycle of two arrays", binaryPlist({array({1}), array({0})})},
        {"a cycle below a dictionary",
         binaryPlist({QByteArray("\xd1\x01\x02", 3), "\x51k", array({3}), array({2})})},
        {"a container shared 2^60 ways", binaryPlist(bomb)},
        {"no header", binaryPlist({"\x09"}).mid(1)},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_TRUE(PropertyList::parse(bytes).isAbsent()) << name;
    }
}

/// A root array that refers `copies` times to one array of 255 references to one integer, so that
/// it unfolds into 1 + 256 * `copies` values; padded with data that nothing refers to up to `size`
/// bytes when it would be smaller.
QByteArray sharedArrays(int copies, qsizetype size = 0) {
    // Object 0 is the root, object 1 the shared array and object 2 the integer 5. Each reference
    // in the root unfolds into the array and its 255 numbers, 256 values in all.
    std::vector<QByteArray> objects{array(std::vector<int>(copies, 1)),
                                    array(std::vector<int>(255, 2)), "\x10\x05"};
    // The padding object's marker, length and place in the offset table take 10 bytes.
    const qsizetype padding = size - binaryPlist(objects).size() - 10;
    // With the default size the difference is negative and the file stays as it is. The padding is
    // the last object, so the indexes of the others do not move.
    if (padding > 0) {
        objects.push_back("\x4f\x12" + bigEndian(padding, 4) + QByteArray(padding, 'x'));
    }
    return binaryPlist(objects);
}

// Writers keep one copy of a list or dictionary that a value holds in several places, which
// saves a few bytes for each further place: a file unfolds into as many values as it has bytes,
// as many as a file of its size holds without sharing. One that shares a container 2^n ways unfolds
// into far more, and is refused before any value is made.
TEST(PropertyList, SharedContainersReadWhileTheyUnfoldIntoNoMoreValuesThanTheFileHasBytes) {
    struct Case {
        const char* name;
        int copies;
        qsizetype size;
        bool readable;
    };
    // The first two files are 572 and 573 bytes long, yet one may unfold into 65,281 values: a
    // small file gets an allowance beyond its size, which ends before 65,537. The last two hold as
    // many values as bytes, and one value more than bytes, which fixes the limit for larger files
    // to the byte.
    const Case cases[] = {
        {"65,281 values from a few hundred bytes", 255, 0, true},
        {"65,537 values from a few hundred bytes", 256, 0, false},
        {"102,401 values from 102,401 bytes", 400, 102'401, true},
        {"102,401 values from 102,400 bytes", 400, 102'400, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray bytes = sharedArrays(test.copies, test.size);
        // The padded cases differ by a single byte, so a slip in the padding's arithmetic would
        // test the wrong side of the limit. This stops the test first.
        if (test.size > 0) {
            ASSERT_EQ(bytes.size(), test.size);
        }
        // The unfolded form: `copies` arrays of 255 fives each.
        const Value expected =
            test.readable ? Value(Value::Array(test.copies, Value::Array(255, 5))) : Value();
        EXPECT_EQ(PropertyList::parse(bytes), expected);
    }
}

// The offset table may name any number of places for one object: what reading takes depends on
// the objects that the root reaches, which the file's bytes bound.
TEST(PropertyList, ReadingTakesMemoryForTheObjectsReachedNotForTheTable) {
    // The table grows a thousandfold while the ceiling below stays the same, so memory that grows
    // with the table fails the larger case.
    for (const std::uint64_t entries : {1'000ULL, 1'000'000ULL}) {
        SCOPED_TRACE(entries);
        // Every entry of the table points at the one object, `false`, which is the root.
        const QByteArray bytes = "bplist00\x08" + QByteArray(static_cast<qsizetype>(entries), 8) +
                                 QByteArray(6, 0) + "\x01\x01" + bigEndian(entries, 8) +
                                 bigEndian(0, 8) + bigEndian(9, 8);
        // Made after `bytes`, so that building the file comes before the measure.
        const PeakAllocation peak;
        EXPECT_EQ(PropertyList::parse(bytes), Value(false));
        // Even one bit for each of a million entries would take 125,000 bytes.
        EXPECT_LT(peak.bytes(), 1'024U);
    }
}

TEST(PropertyList, ADamagedTrailerIsUnreadable) {
    // 53 bytes: the header up to 8, the array at 8, the integer at 11, the table of two offsets at
    // 13 and the trailer from 21.
    const QByteArray valid = binaryPlist({array({1, 1}), "\x10\x05"});
    // Shows that the file reads before it is patched, so that each refusal below is due to its
    // patch.
    ASSERT_EQ(PropertyList::parse(valid), Value(Value::Array{5, 5}));
    struct Patch {
        const char* name;
        // The distance from the end of the file to the first byte replaced, so 26 is the offset
        // width and 24 the object count.
        qsizetype fromEnd;
        int width;
        std::uint64_t value;
    };
    // Offsets in the table lie before the 32-byte trailer: 32 + 8 from the end is the root's, 32 +
    // 4 the integer's. With 53 bytes, size - 36 is 17, where a table of 8 bytes would run to 25
    // and into the trailer at 21, and size - 40 is 13, the table's own start. The count 2^61 times
    // 4 bytes is 2^63, just past the signed 64-bit range.
    const Patch patches[] = {
        {"no offset width", 26, 1, 0},
        {"no reference width", 25, 1, 0},
        {"offsets wider than 8 bytes", 26, 1, 9},
        {"no objects", 24, 8, 0},
        {"more objects than the file holds", 24, 8, 1ULL << 61},
        {"the most objects a count holds", 24, 8, std::numeric_limits<std::uint64_t>::max()},
        {"a root past the objects", 16, 8, 2},
        {"an offset table past the end", 8, 8, 1ULL << 40},
        {"an offset table inside the header", 8, 8, 3},
        {"an offset table over the trailer", 8, 8, static_cast<std::uint64_t>(valid.size() - 36)},
        {"an offset into the header", 32 + 8, 4, 2},
        {"an offset into the offset table", 32 + 4, 4,
         static_cast<std::uint64_t>(valid.size() - 40)},
        {"an offset past the end", 32 + 4, 4, 1ULL << 31},
    };
    for (const Patch& patch : patches) {
        QByteArray bytes = valid;
        // The new bytes are as many as the old, so the rest of the file stays in place and one
        // field alone differs.
        bytes.replace(bytes.size() - patch.fromEnd, patch.width,
                      bigEndian(patch.value, patch.width));
        EXPECT_TRUE(PropertyList::parse(bytes).isAbsent()) << patch.name;
    }
}

TEST(PropertyList, TruncatedBytesAreNoPropertyList) {
    for (const Format format : {Format::binary, Format::xml}) {
        // What follows the end of the XML document is only a line break.
        const QByteArray bytes = PropertyList::serialize(sample, format).value().trimmed();
        // Goes through each shorter prefix, from empty bytes to the document without its last
        // byte.
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            EXPECT_TRUE(PropertyList::parse(bytes.left(length)).isAbsent()) << length;
        }
    }
    // Ends inside the name of a tag, with a key still waiting for its value.
    EXPECT_TRUE(PropertyList::parse("<plist><dict><key>a</key><str").isAbsent());
}

TEST(PropertyList, XmlKeepsTextThatXmlWouldChange) {
    // Built from a character, as reading UTF-8 or UTF-16 would drop the leading byte-order mark.
    const Value text =
        Value::Array{"line\r\nend\r", " <&>\t\n ", QChar(0xfeff) + QString("second")};
    // An XML parser turns a raw carriage return, alone or before a line feed, into a line feed.
    // Such text survives only if the writer uses character references for it.
    const QByteArray xml = PropertyList::serialize(text, Format::xml).value();
    EXPECT_EQ(PropertyList::parse(xml), text);
    // Reading it back here could hide an escape that this reader alone understands, so Python has
    // to find the same three strings.
    runPython(R"(
import plistlib, sys
value = plistlib.loads(sys.stdin.buffer.read())
assert value == ["line\r\nend\r", " <&>\t\n ", "\ufeffsecond"], value
)",
              xml);
}

TEST(PropertyList, WritesNothingThatItWouldNotReadBack) {
    // The faults lie inside containers, so the refusal has to come up from an element or key to
    // the whole value: a list of 1 and an absent value gives no bytes at all.
    const std::pair<const char*, Value> eitherFormat[] = {
        {"an absent value", Value::Dictionary{{"list", Value::Array{1, Value()}}}},
        {"a lone surrogate", Value::Array{QString(QChar(0xd800))}},
        {"a key with a lone surrogate", Value::Dictionary{{QString(QChar(0xdc00)), 1}}},
    };
    for (const auto& [name, value] : eitherFormat) {
        EXPECT_FALSE(PropertyList::serialize(value, Format::binary)) << name;
        EXPECT_FALSE(PropertyList::serialize(value, Format::xml)) << name;
    }
    // Values that the binary format holds and XML does not. From the start of year 1 to 2001 it is
    // about 63,114 million seconds, so -63,200 million falls before it; year 10000 begins about
    // 252,424 million seconds after 2001, so 253,000 million is too late.
    const std::pair<const char*, Value> notXml[] = {
        {"a control character", "bell \a"},
        {"U+0000", QString::fromUtf8("a\0b", 3)},
        {"a key holding U+0000", Value::Dictionary{{QString::fromUtf8("a\0b", 3), 1}}},
        {"a date before the year 1", Value::Date{-63'200'000'000.0}},
        {"a date after the year 9999", Value::Date{253'000'000'000.0}},
        {"a date that is no number", Value::Date{std::numeric_limits<double>::quiet_NaN()}},
    };
    for (const auto& [name, value] : notXml) {
        EXPECT_FALSE(PropertyList::serialize(value, Format::xml)) << name;
        const auto binary = PropertyList::serialize(value, Format::binary);
        ASSERT_TRUE(binary) << name;
        // Compares just the type that came back, because a NaN date is not equal to itself.
        EXPECT_EQ(PropertyList::parse(*binary).variant().index(), value.variant().index()) << name;
    }
}

/// Seconds per byte to read `bytes`, the best of `runs`, so that a busy machine slows the measure
/// down as little as it can.
double secondsPerByte(const QByteArray& bytes, int runs) {
    using Clock = std::chrono::steady_clock;
    // The largest duration, so that the first run replaces it. With no runs it would be returned
    // as the result.
    Clock::duration best = Clock::duration::max();
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        const Value value = PropertyList::parse(bytes);
        // The clock is read while `value` still exists, so releasing it is not part of the time.
        best = std::min(best, Clock::now() - start);
    }
    // Dividing by the size makes files of different lengths comparable; `bytes` must not be empty.
    return std::chrono::duration<double>(best).count() / static_cast<double>(bytes.size());
}

// Stored settings are read at every launch, so that a reader slower than linear in some shape of
// input stalls it for minutes on a file of a few megabytes.
TEST(PropertyList, ReadsXmlInTimeLinearInItsSize) {
    // A shape builds a document with a given number of equal parts, so another suspect form of
    // input needs just one more entry here.
    const std::pair<const char*, std::function<QByteArray(int)>> shapes[] = {
        {"attributes of one element",
         [](int count) {
             QByteArray attributes;
             for (int index = 0; index < count; ++index) {
                 // The names a0, a1 and so on are distinct because XML forbids an attribute to
                 // occur twice. A reader has to check that, which invites comparing each name with
                 // those before it.
                 attributes += " a" + QByteArray::number(index) + "=\"x\"";
             }
             return "<plist><true" + attributes + "/></plist>";
         }},
    };
    // Sixteen times the size takes about sixteen times as long per byte where each part is
    // compared with all those before it.
    constexpr int many = 48'000;
    for (const auto& [name, shape] : shapes) {
        // 3,000 parts against 48,000. The small document is quick to read and easily disturbed, so
        // it gets more runs.
        const double few = secondsPerByte(shape(many / 16), 5);
        const double most = secondsPerByte(shape(many), 2);
        // Linear reading gives a ratio near 1 and comparing with all earlier parts one near 16.
        // The limit lies between them, with room for a noisy machine.
        EXPECT_LT(most / few, 6.0)
            << name << ": ns per byte " << few * 1e9 << " for a few, " << most * 1e9 << " for many";
    }
}

} // namespace
} // namespace velmora
