/*
 * Checks the text layer, from finding a key in the strings tables up to the messages built for the
 * app status and for Sidecar errors. The catalog tests write small tables into a temporary folder
 * and can expect exact wording. The message tests compare with localized() or look for inserted
 * fragments, so they do not depend on how a text is phrased.
 */
#include "model/UIString.h"

#include "harness/Testing.h"
#include "model/AppStatus.h"
#include "model/SidecarErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace velmora {
namespace {

/// A bundle's resources with an English and a German strings table.
class TextCatalogTest : public testing::Test {
protected:
    // The gaps are deliberate: German lacks "retrying" and the plain "paused", and neither table
    // has "connectionFailed", so each step of the fallback is reached. The German table also opens
    // with a comment that the parser has to skip.
    void SetUp() override {
        write("en", R"("connected" = "Connected to {device}";
                       "paused" = "Paused after {count} attempts";
                       "paused.1" = "Paused after one attempt";
                       "retrying" = "Retrying {device} as {name}";)");
        write("de", "/* Deutsch */\n\"connected\" = \"Mit {device} verbunden\";\n"
                    "\"paused.7\" = \"Sieben: {count}\";");
    }

    // ASSERT_TRUE returns from the function it stands in, so this helper has to be void. The file
    // is closed, and with that flushed, at the end of the scope, before a catalog reads it.
    void write(const QString& language, const QByteArray& table) {
        ASSERT_TRUE(QDir(folder.path()).mkpath(language + ".lproj"));
        QFile file(folder.filePath(language + ".lproj/Localizable.strings"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(table);
    }

    QTemporaryDir folder;
};

TEST_F(TextCatalogTest, PrefersTheUsersLanguageThenEnglishThenTheKey) {
    const TextCatalog german(folder.path(), {"de-DE"});
    EXPECT_EQ(german.localized(UIString::connected, {{"device", "A"}}), "Mit A verbunden");
    // English fills in for the missing German text, and {name} stays as written because no
    // argument is given for it.
    EXPECT_EQ(german.localized(UIString::retrying, {{"device", "A"}}), "Retrying A as {name}");
    EXPECT_EQ(german.localized(UIString::connectionFailed), "connectionFailed");

    const TextCatalog french(folder.path(), {"fr-FR"});
    EXPECT_EQ(french.localized(UIString::connected), "Connected to {device}");

    // Without any table even a counted text falls back to the plain key, "paused" and not
    // "paused.3".
    const TextCatalog bare(folder.filePath("nowhere"), {"en-US"});
    EXPECT_EQ(bare.localized(UIString::paused, 3), "paused");
}

TEST_F(TextCatalogTest, CountedFormsPreferTheCountedKeyAndGroupTheNumber) {
    const TextCatalog english(folder.path(), {"en-US"});
    EXPECT_EQ(english.localized(UIString::paused, 1), "Paused after one attempt");
    // There is no key "paused.1234", so the plain text is used, with the number grouped.
    EXPECT_EQ(english.localized(UIString::paused, 1234), "Paused after 1,234 attempts");
    EXPECT_EQ(english.localized(UIString::paused, -2), "Paused after -2 attempts");

    const TextCatalog german(folder.path(), {"de"});
    EXPECT_EQ(german.localized(UIString::paused, 7), "Sieben: 7");
    // The counted key in English comes before the plain key in English.
    EXPECT_EQ(german.localized(UIString::paused, 1), "Paused after one attempt");
}

TEST(Placeholders, FillOnlyWhatTheyAreGivenAndOnlyOnce) {
    // The value contains placeholders itself. They must come out untouched, which shows that
    // inserted text is not scanned again.
    const TextArguments device{{"device", "{device} & {name}"}};
    EXPECT_EQ(substitutePlaceholders("{device} on {name}", device), "{device} & {name} on {name}");
    EXPECT_EQ(substitutePlaceholders("{device}", {}), "{device}");
    // Empty braces and braces with a space pass through unchanged, while a name with a letter
    // outside ASCII is filled in.
    EXPECT_EQ(substitutePlaceholders("{ device} {} {dévice}", {{"dévice", "é"}}), "{ device} {} é");
    EXPECT_EQ(substitutePlaceholders("no placeholder", device), "no placeholder");
}

TEST(UIString, RawValuesAreTheKeys) {
    // The number is checked again below for the distinct raw values, so adding or removing a key
    // means changing both places.
    EXPECT_EQ(allUIStrings().size(), 280u);
    EXPECT_EQ(rawValue(UIString::cancel), "cancel");
    EXPECT_EQ(uiStringFromRawValue("sourceNotice"), UIString::sourceNotice);
    // The lookup minds upper and lower case: "cancel" is a key and "Cancel" is not.
    EXPECT_EQ(uiStringFromRawValue("Cancel"), std::nullopt);
    std::set<QString> distinct;
    for (const UIString key : allUIStrings()) {
        distinct.insert(rawValue(key));
        EXPECT_EQ(uiStringFromRawValue(rawValue(key)), key);
    }
    EXPECT_EQ(distinct.size(), 280u);
}

TEST(UIString, TheBundleHasATextForEveryKey) {
    // VELMORA_BUNDLE has to be a string literal, since the compiler joins it with the path that
    // follows.
    const auto table = StringsTable::load(VELMORA_BUNDLE "/Contents/Resources/en.lproj/"
                                                         "Localizable.strings");
    ASSERT_TRUE(table);
    for (const UIString key : allUIStrings()) {
        const auto text = table->text(rawValue(key));
        EXPECT_TRUE(text && !text->trimmed().isEmpty()) << rawValue(key).toStdString();
    }
    EXPECT_NE(localized(UIString::paused, 1), localized(UIString::paused, 2));
}

TEST(AppStatus, TextsFillTheirPayloadAndEqualityComparesIt) {
    EXPECT_NE(AppStatus(AppStatus::Connecting{"A", 1}), AppStatus(AppStatus::Connecting{"A", 2}));
    EXPECT_NE(AppStatus(AppStatus::Retrying{"A", "x"}), AppStatus(AppStatus::Retrying{"A", "y"}));
    EXPECT_EQ(AppStatus(AppStatus::Connected{"A"}), AppStatus(AppStatus::Connected{"A"}));

    // The name is inserted as it is, markup characters included, and the attempt count is grouped
    // to 1,234.
    const QString connecting = AppStatus(AppStatus::Connecting{"<b>A&B</b>", 1234}).text();
    EXPECT_TRUE(connecting.contains("<b>A&B</b>"));
    EXPECT_TRUE(connecting.contains("1,234"));
    EXPECT_EQ(AppStatus(AppStatus::Paused{"A", 1}).text(), localized(UIString::paused, 1));
    // The cause of a retry takes part in equality but is not shown, whereas the cause in
    // Unsupported is.
    EXPECT_FALSE(AppStatus(AppStatus::Retrying{"iPad", "Timed out"}).text().contains("Timed out"));
    EXPECT_TRUE(AppStatus(AppStatus::Unsupported{"No Sidecar"}).text().contains("No Sidecar"));
}

TEST(SidecarErrors, DescriptionsAndTheMessageShownAfterAFailure) {
    const SidecarBridgeError missing{SidecarBridgeError::Kind::missingClass, "SidecarDevice"};
    EXPECT_TRUE(missing.errorDescription().contains("SidecarDevice"));
    EXPECT_EQ(SidecarBridgeError{SidecarBridgeError::Kind::deviceNotFound}.errorDescription(),
              localized(UIString::deviceNotFound));

    // Code -203 gives the advice to unlock, although the error brings a text of its own. Code 5
    // shows its own text, or the general failure text if that is empty.
    EXPECT_EQ((SidecarOperationError{"d", -203, "Locked"}).displayMessage(),
              localized(UIString::unlockRetry));
    EXPECT_EQ((SidecarOperationError{"d", 5, ""}).displayMessage(),
              localized(UIString::connectionFailed));
    EXPECT_EQ((SidecarOperationError{"d", 5, "Refused"}).displayMessage(), "Refused");
    EXPECT_EQ((SidecarOperationError{"d", 5, "Refused"}).errorDescription(), "Refused");
}

} // namespace
} // namespace velmora
