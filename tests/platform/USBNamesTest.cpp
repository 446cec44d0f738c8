/*
 * Checks how tables of USB vendor and product names are parsed from text, loaded from a bundle and
 * turned into names for display. The parser tests pass text straight in; the lookup tests write a
 * plain vendor table and an xz-compressed product table into a temporary bundle and query a
 * USBNames object built on it. Each table is read on first use and then kept, so a test that needs
 * other contents makes a new object. The last test reads the tables of the built bundle instead.
 */
#include "platform/USBNames.h"

#include "harness/Testing.h"
#include "model/UIString.h"
#include "support/Text.h"
#include "system/Bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <lzma.h>

namespace velmora {
namespace {

// Packs a product table as an xz stream with a CRC64 check, the form in which the tests store it.
QByteArray compressed(const QByteArray& bytes) {
    // The bound is the largest size the encoder can need for this input, so a single call is
    // enough. The buffer is then cut to the bytes written, since spare zeros at the end would
    // become part of the file.
    QByteArray output(static_cast<qsizetype>(lzma_stream_buffer_bound(bytes.size())), '\0');
    std::size_t written = 0;
    const lzma_ret result = lzma_easy_buffer_encode(
        LZMA_PRESET_DEFAULT, LZMA_CHECK_CRC64, nullptr,
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size(),
        reinterpret_cast<std::uint8_t*>(output.data()), &written, output.size());
    EXPECT_EQ(result, LZMA_OK);
    output.resize(static_cast<qsizetype>(written));
    return output;
}

/// A bundle in a temporary folder, whose tables each test writes.
class USBNamesTest : public testing::Test {
protected:
    // Opening for writing alone truncates the file, so a second call replaces the table. A failed
    // ASSERT leaves only this helper; the test itself goes on.
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(bundle.resourcePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir folder;
    Bundle bundle{folder.filePath("Test.app")};
    // A member only so that it runs during construction, after the folder and bundle it depends
    // on. Opening a file does not create missing folders, so write() needs this one.
    bool madeResources = QDir().mkpath(bundle.resourcePath({}));
};

TEST(USBVendorParseTest, SkipsMalformedLinesAndKeepsTheFirstOfAnID) {
    // IDs from 1 to 65534 are kept, so 0 and 65535 fall just outside. A leading plus is accepted,
    // while a leading blank or hexadecimal is not. A line needs exactly three fields, a known
    // source and a name that is not empty; blanks around a name stay. For 1452 the first line
    // wins, so the name is "Apple" and not "Apple, Inc.".
    const auto table = parseUSBVendors(u"# comment\n"
                                       "1452\tusb-if\tApple\n"
                                       "1452\tusb.ids\tApple, Inc.\n"
                                       "7\tlegacy\t  Spaced  \n"
                                       "+8\tfreebsd\tSigned\n"
                                       "0\tusb-if\tZero\n"
                                       "65534\tusb-if\tLast\n"
                                       "65535\tusb-if\tTooLarge\n"
                                       "70000\tusb-if\tFarTooLarge\n"
                                       "-3\tusb-if\tNegative\n"
                                       " 9\tusb-if\tBlank\n"
                                       "0x10\tusb-if\tHexadecimal\n"
                                       "11\tusbids\tUnknownSource\n"
                                       "12\tusb-if\t\n"
                                       "13\tusb-if\tFour\tfields\n"
                                       "14\tusb-if\n"
                                       "#15\tusb-if\tCommented\n");
    const USBVendorTable expected = {
        {1452, {.name = "Apple", .source = USBVendor::Source::usbIF}},
        {7, {.name = "  Spaced  ", .source = USBVendor::Source::legacy}},
        {8, {.name = "Signed", .source = USBVendor::Source::freeBSD}},
        {65534, {.name = "Last", .source = USBVendor::Source::usbIF}},
    };
    EXPECT_EQ(table, expected);
}

TEST(USBVendorParseTest, EveryNewlineEndsALine) {
    const QString lines[] = {"1\tusb-if\tA", "2\tlegacy\tB", "3\tusb.ids\tC", "4\tfreebsd\tD",
                             "5\tusb-if\tE", "6\tusb-if\tF", "7\tusb-if\tG",  "8\tusb-if\tH"};
    const QString separators[] = {"\n", "\r\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"};
    QString text;
    for (std::size_t index = 0; index < std::size(lines); ++index) {
        // Each separator is written twice, so the empty lines between records must be skipped as
        // well.
        text += lines[index] + separators[index] + separators[index];
    }
    const auto table = parseUSBVendors(text);
    EXPECT_EQ(table.size(), std::size(lines));
    EXPECT_EQ(table.at(8).name, "H");
    EXPECT_EQ(parseUSBVendors(u"1\tusb-if\tA\r\n2\tusb-if\tB\r\n").size(), 2U);
}

TEST(USBProductParseTest, SkipsMalformedLines) {
    // The key is vendor, product and revision together, so product 4779 appears three times, and a
    // repeated key keeps its first name. Revisions run from 0 to 65535, both included, whereas
    // product 65535 and vendor 0 are refused. The fourth field must not be empty, but its text is
    // not checked: "x" will do.
    const auto table = parseUSBProducts(u"# comment\n"
                                        "1452\t4779\t0\tusb.ids\tiPad\n"
                                        "1452\t4779\t0\tusb.ids\tLater iPad\n"
                                        "1452\t4779\t256\tusb.ids\tiPad 2\n"
                                        "1452\t4779\t65535\tx\t  Spaced  \n"
                                        "1452\t1\t65536\tx\tRevisionTooLarge\n"
                                        "1452\t2\t0\t\tNoFourthField\n"
                                        "1452\t3\t0\tx\t\n"
                                        "0\t4\t0\tx\tVendorZero\n"
                                        "1452\t65535\t0\tx\tProductTooLarge\n"
                                        "1452\t5\t-1\tx\tNegativeRevision\n"
                                        "1452\t6\t\tx\tNoRevision\n"
                                        "1452\t7\t0\tx\tSix\tfields\n"
                                        "1452\t8\t0\tFour fields\n");
    const USBProductTable expected = {
        {{.vendorID = 1452, .productID = 4779, .revision = 0}, "iPad"},
        {{.vendorID = 1452, .productID = 4779, .revision = 256}, "iPad 2"},
        {{.vendorID = 1452, .productID = 4779, .revision = 65535}, "  Spaced  "},
    };
    EXPECT_EQ(table, expected);
}

TEST(USBProductParseTest, OnlyABareLineFeedEndsALine) {
    EXPECT_EQ(parseUSBProducts(u"1\t2\t0\tx\tA\n1\t3\t0\tx\tB").size(), 2U);
    // Unlike the vendor table, a carriage return before the line feed keeps the line from ending.
    // Taken as one line, the two records have nine fields instead of five and are dropped.
    EXPECT_TRUE(parseUSBProducts(u"1\t2\t0\tx\tA\r\n1\t3\t0\tx\tB\r\n").empty());
    EXPECT_TRUE(parseUSBProducts(u"1\t2\t0\tx\tA\r1\t3\t0\tx\tB\r").empty());
}

TEST_F(USBNamesTest, DescribesVendorsByTheTextOfTheirSource) {
    // One vendor for each source. The sources usb.ids and freebsd share the community wording, so
    // four sources give three texts.
    write(USBNames::vendorsResource, "1\tusb-if\tOne\n2\tlegacy\tTwo\n"
                                     "3\tusb.ids\tThree & Co\n4\tfreebsd\tFour\n");
    const USBNames names(bundle);
    const auto text = [](UIString key, const QString& vendor, const QString& id) {
        return localized(key, {{"vendor", vendor}, {"id", id}});
    };
    EXPECT_EQ(names.describeVendor(1), text(UIString::vendorName, "One", "1"));
    EXPECT_EQ(names.describeVendor(2), text(UIString::legacyVendor, "Two", "2"));
    EXPECT_EQ(names.describeVendor(3), text(UIString::communityVendor, "Three & Co", "3"));
    EXPECT_EQ(names.describeVendor(4), text(UIString::communityVendor, "Four", "4"));
    // 65537 cut to 16 bits would be 1 and find "One". It must be treated as unknown, with the full
    // number in the text.
    for (const std::int64_t unknown : {0LL, 5LL, -1LL, 65536LL + 1}) {
        EXPECT_EQ(names.describeVendor(unknown),
                  localized(UIString::vendorID, {{"id", QString::number(unknown)}}));
    }
}

TEST_F(USBNamesTest, LooksUpTheExactRevisionThenEveryRevision) {
    // Revision 0 stands for every revision: 512 has no row of its own and falls back to "iPad",
    // while 256 finds "iPad 2". Product 4780 has no row for 0, so only 256 finds it.
    write(USBNames::productsResource, compressed("1452\t4779\t0\tusb.ids\tiPad\n"
                                                 "1452\t4779\t256\tusb.ids\tiPad 2\n"
                                                 "1452\t4780\t256\tusb.ids\tOnly 256\n"));
    const USBNames names(bundle);
    EXPECT_EQ(names.productName(1452, 4779, std::nullopt), "iPad");
    EXPECT_EQ(names.productName(1452, 4779, 512), "iPad");
    EXPECT_EQ(names.productName(1452, 4779, 256), "iPad 2");
    EXPECT_EQ(names.productName(1452, 4779, 70000), "iPad");
    EXPECT_EQ(names.productName(1452, 4780, 256), "Only 256");
    EXPECT_EQ(names.productName(1452, 4780, std::nullopt), std::nullopt);
    // These numbers would match a row if cut to 16 bits: 65536 + 256 becomes 256, and 1452 + 65536
    // becomes 1452. They have to be compared at full width.
    EXPECT_EQ(names.productName(1452, 4780, 65536 + 256), std::nullopt);
    EXPECT_EQ(names.productName(1452 + 65536, 4779, 0), std::nullopt);
    EXPECT_EQ(names.productName(1452, 4779 - 65536, 0), std::nullopt);
    EXPECT_EQ(names.productName(-1, 4779, 0), std::nullopt);
}

TEST_F(USBNamesTest, ReadsEachTableOnceOnFirstUse) {
    // Made before either file exists, so the tables found below cannot have been read in the
    // constructor.
    const USBNames names(bundle);
    write(USBNames::vendorsResource, "1\tusb-if\tOne\n");
    write(USBNames::productsResource, compressed("1\t2\t0\tx\tTwo\n"));
    EXPECT_EQ(names.vendors().size(), 1U);
    EXPECT_EQ(names.products().size(), 1U);

    // Both files change after the first read, yet the answers stay the same: one vendor, and a
    // product name from a file that is now empty.
    write(USBNames::vendorsResource, "1\tusb-if\tOne\n3\tusb-if\tThree\n");
    write(USBNames::productsResource, QByteArray());
    EXPECT_EQ(names.vendors().size(), 1U);
    EXPECT_EQ(names.productName(1, 2, std::nullopt), "Two");
}

TEST_F(USBNamesTest, MissingOrDamagedTablesAreEmpty) {
    // The fixture creates only the folder, so at this point both tables are missing.
    EXPECT_TRUE(USBNames(bundle).vendors().empty());
    EXPECT_TRUE(USBNames(bundle).products().empty());

    const QByteArray products = compressed("1\t2\t0\tx\tTwo\n");
    // Damage to the product file takes several forms: bad UTF-8 inside a sound stream, a stream
    // cut 8 bytes short, extra bytes after its end, and plain text. In each case the whole table
    // is empty, even where the first record could still be decoded.
    const struct {
        const char* name;
        QByteArray vendors;
        QByteArray products;
    } damaged[] = {
        {"invalid UTF-8", "1\tusb-if\tOne\xff\n", compressed("1\t2\t0\tx\tTwo\xc3\n")},
        {"truncated", "1\tusb-if\tOne\n", products.first(products.size() - 8)},
        {"followed by other bytes", "1\tusb-if\tOne\n", products + "garbage"},
        {"not compressed", "1\tusb-if\tOne\n", "1\t2\t0\tx\tTwo\n"},
        {"empty", "", ""},
    };
    for (const auto& table : damaged) {
        SCOPED_TRACE(table.name);
        write(USBNames::vendorsResource, table.vendors);
        write(USBNames::productsResource, table.products);
        const USBNames names(bundle);
        // The tables fail independently. In the three rows with a sound vendor file its one entry
        // must load although the products do not.
        EXPECT_EQ(names.vendors().size(), table.vendors.startsWith("1\tusb-if\tOne\n") ? 1U : 0U);
        EXPECT_TRUE(names.products().empty());
        EXPECT_EQ(names.productName(1, 2, 0), std::nullopt);
    }
    QByteArray corrupted = products;
    // XOR with a value other than zero is certain to change the byte, and the length stays the
    // same, so only the contents of the stream are wrong.
    corrupted[corrupted.size() / 2] = static_cast<char>(corrupted[corrupted.size() / 2] ^ 0x55);
    write(USBNames::productsResource, corrupted);
    EXPECT_TRUE(USBNames(bundle).products().empty());
}

TEST(USBNamesBundleTest, TheGeneratedTablesHoldTheWholeList) {
    const USBNames names(Bundle(VELMORA_BUNDLE));
    // Lower bounds instead of exact counts, so the lists can grow without breaking the test.
    EXPECT_GT(names.vendors().size(), 3000U);
    EXPECT_GT(names.products().size(), 15000U);
    const auto apple = names.vendors().find(0x05AC);
    ASSERT_NE(apple, names.vendors().end());
    // 0x05AC is 1452. Its source decides the wording, hence the community text expected below,
    // with the name taken from the table itself.
    EXPECT_EQ(apple->second.source, USBVendor::Source::usbIDs);
    EXPECT_EQ(
        names.describeVendor(0x05AC),
        localized(UIString::communityVendor, {{"vendor", apple->second.name}, {"id", "1452"}}));
    // The same product as in the tests above, in hexadecimal: 0x12AB is 4779, and 0x0200 is
    // revision 512.
    EXPECT_EQ(names.productName(0x05AC, 0x12AB, 0x0200), "iPad");
}

} // namespace
} // namespace velmora
