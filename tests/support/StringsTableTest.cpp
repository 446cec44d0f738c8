/*
 * Feeds short literals to the parser to fix which syntax and encodings it reads, what text a key
 * gives and which input yields no table.
 */
#include "support/StringsTable.h"

#include "harness/Testing.h"

namespace velmora {
namespace {

TEST(StringsTable, ReadsEntriesWithEscapesAndComments) {
    const auto table = StringsTable::parse(R"(/* A comment with "quotes"; */
"plain" = "Text";
// a line comment
"escaped"="Say \"hi\"\n\\ done" ;
"ünï" = "“curly”…";)");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 3);
    EXPECT_EQ(table->text("plain"), "Text");
    EXPECT_EQ(table->text("escaped"), "Say \"hi\"\n\\ done");
    EXPECT_EQ(table->text("ünï"), "“curly”…");
    EXPECT_EQ(table->text("missing"), std::nullopt);
}

TEST(StringsTable, ReadsUtf16WithItsByteOrderMark) {
    const QString text = "\"key\" = \"Wert\";";
    QByteArray bytes("\xFF\xFE");
    // The size counts 16-bit units, hence twice as many bytes. They are in the machine's own
    // order, which matches the mark FF FE on a little-endian one.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(StringsTable::parse(bytes)->text("key"), "Wert");
}

TEST(StringsTable, RefusesWhatIsNoStringsFile) {
    for (const QByteArray& bytes :
         {QByteArray(R"("key" = "value")"), QByteArray(R"("key" "value";)"),
          QByteArray(R"("key = "value";)"), QByteArray("\xC3\x28")}) {
        EXPECT_FALSE(StringsTable::parse(bytes)) << bytes.toStdString();
    }
    // Empty input is a table without entries, not a refusal.
    EXPECT_EQ(StringsTable::parse("")->size(), 0);
    EXPECT_FALSE(StringsTable::load("/no/such/file.strings"));
}

} // namespace
} // namespace velmora
