// The About pane on bundles laid out by the test, and on the bundle that the build laid out.

#include "settings/general/AboutPane.h"

#include "harness/Testing.h"
#include "model/UIString.h"
#include "settings/general/LicenseSheet.h"
#include "system/Bundle.h"
#include "ui/Layout.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <map>

namespace velmora {
namespace {

/// A bundle on disk with the Info.plist entries and notices that a test gives it.
class BundleFolder {
public:
    /// Each entry is a key and the XML of its value.
    explicit BundleFolder(const std::map<QString, QString>& info,
                          const std::map<QString, QByteArray>& notices = {}) {
        // Creates the whole chain of folders, Contents included, because write() only opens files
        // and makes no folder.
        QDir(folder_.path()).mkpath("Contents/Resources/Licenses");
        QString plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        // Values are inserted as they stand. The caller has to escape them as XML, and in return
        // can pass an <integer> or <true/> to get an entry that is not a string.
        for (const auto& [key, value] : info) {
            plist += "<key>" + key + "</key>" + value;
        }
        plist += "</dict></plist>\n";
        write("Contents/Info.plist", plist.toUtf8());
        // The file name is the license ID plus ".txt". An ID that is left out of `notices` has no
        // file, which is how a test gets a missing notice.
        for (const auto& [id, text] : notices) {
            write("Contents/Resources/Licenses/" + id + ".txt", text);
        }
    }

    // The folder is deleted together with this object, so a test declares it before the pane that
    // reads from it.
    QString path() const { return folder_.path(); }

private:
    // A fatal GoogleTest assertion needs a function that returns void and cannot stand in the
    // constructor itself. When it fails it leaves only this function, and the constructor goes on.
    // The file is closed on return, so its data is on disk before a bundle reads it.
    void write(const QString& name, const QByteArray& data) {
        QFile file(folder_.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QTemporaryDir folder_;
};

const std::map<QString, QString> fullInfo{
    {"CFBundleDisplayName", "<string>Velmora &amp; Co</string>"},
    {"CFBundleShortVersionString", "<string>1.2</string>"},
    {"CFBundleVersion", "<string>45</string>"},
    {"NSHumanReadableCopyright",
     "<string>Copyright © 2026 the &lt;b&gt;authors&lt;/b&gt;</string>"},
};

// Returns a reference into the list, so an unknown ID is recorded as a failure and answered with
// the first entry; there has to be something to refer to.
const SoftwareLicense& licenseWithID(const QString& id) {
    for (const SoftwareLicense& license : SoftwareLicense::all()) {
        if (license.id == id) {
            return license;
        }
    }
    ADD_FAILURE() << id.toStdString();
    return SoftwareLicense::all().front();
}

// A bundle and the pane on it, shown in a window of its own. It waits for the window because the
// tests ask isVisible(), which is false for every child of a window that is not shown.
struct Pane {
    explicit Pane(const QString& bundlePath) : bundle(bundlePath), pane(bundle) {
        pane.resize(494, 700);
        pane.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }

    // Children are looked up by object name, so the names used in the tests have to match those
    // that the pane sets.
    QLabel& label(const char* name) const { return *pane.findChild<QLabel*>(name); }
    LicenseRow& row(const QString& id) const {
        return *pane.findChild<LicenseRow*>("license-" + id);
    }
    // Usable only while a sheet is open. The expectation records a closed sheet but does not stop
    // the caller.
    LicenseSheet& sheet() const {
        EXPECT_NE(pane.licenseSheet(), nullptr);
        return *pane.licenseSheet();
    }
    // Null has two meanings here: no sheet is open, or the open sheet has no such button. A test
    // that expects a missing button therefore checks first that the dialog exists.
    QPushButton* sheetButton(const char* name) const {
        return pane.licenseSheet() ? pane.licenseSheet()->findChild<QPushButton*>(name) : nullptr;
    }
    QString sheetText() const {
        return pane.licenseSheet()->findChild<QTextEdit*>("licenseText")->toPlainText();
    }

    // Declared before `pane`, which is built from it: members are initialized in the order of
    // declaration and destroyed in reverse.
    Bundle bundle;
    AboutPane pane;
};

// What one Info.plist has to produce. An optional without a value means that the line is hidden,
// not that it is empty.
struct IdentityCase {
    const char* name;
    std::map<QString, QString> info;
    std::optional<QString> appName;
    std::optional<QString> version;
    std::optional<QString> copyright;
};

TEST(AboutPaneTest, ShowsTheInfoPlistEntriesThatAreStringsAndLeavesOutTheRest) {
    // The version line needs both the short version and the build as strings: 1.2 and 45 give
    // "Version 1.2 (45)", while 1.2 without a build, or with an integer for it, gives no line at
    // all.
    const IdentityCase cases[] = {
        {.name = "every entry",
         .info = fullInfo,
         .appName = "Velmora & Co",
         .version = "Version 1.2 (45)",
         .copyright = "Copyright © 2026 the <b>authors</b>"},
        {.name = "no build",
         .info = {{"CFBundleDisplayName", "<string>Velmora</string>"},
                  {"CFBundleShortVersionString", "<string>1.2</string>"}},
         .appName = "Velmora"},
        {.name = "entries that are no strings",
         .info = {{"CFBundleDisplayName", "<integer>7</integer>"},
                  {"CFBundleShortVersionString", "<string>1.2</string>"},
                  {"CFBundleVersion", "<integer>45</integer>"},
                  {"NSHumanReadableCopyright", "<true/>"}}},
        {.name = "no Info.plist entries at all", .info = {}},
    };
    for (const IdentityCase& identity : cases) {
        SCOPED_TRACE(identity.name);
        const BundleFolder folder(identity.info);
        const Pane view(folder.path());
        // Checks visibility first and the text only where a line is expected, so whatever a hidden
        // label holds does not matter.
        const auto expectLine = [&](const char* name, const std::optional<QString>& text) {
            QLabel& line = view.label(name);
            EXPECT_EQ(line.isVisible(), text.has_value()) << name;
            if (text) {
                EXPECT_EQ(line.text(), *text) << name;
                EXPECT_EQ(line.textFormat(), Qt::PlainText) << name;
            }
        };
        expectLine("appName", identity.appName);
        expectLine("appVersion", identity.version);
        expectLine("copyright", identity.copyright);
        // This line and the disclaimer do not depend on Info.plist, so they have to show in every
        // case, even with an empty dictionary.
        expectLine("appDescription", localized(UIString::aboutDescription));
        expectLine("sidecarDisclaimer", localized(UIString::sidecarDisclaimer));
        EXPECT_EQ(view.pane.licenseRows().size(), SoftwareLicense::all().size());
    }
}

TEST(AboutPaneTest, ListsTheSixAcknowledgementsInOrderWithDividersBetweenThem) {
    // Entries without a license name of their own show this text in its place.
    const QString notice = localized(UIString::sourceNotice);
    const std::vector<SoftwareLicense> expected{
        {"Sparkle", "Sparkle", "MIT"},
        {"Sidecar-Bridge", "Sidecar bridge", notice},
        {"USB-IF", "USB Implementers Forum", notice},
        {"USB-ID-Repository", "USB ID Repository", "BSD 3-Clause"},
        {"FreeBSD-usbdevs", "BSD usbdevs", "BSD 2-Clause"},
        {"USB-Products", localized(UIString::usbProductSources), notice},
    };
    EXPECT_EQ(std::vector(SoftwareLicense::all().begin(), SoftwareLicense::all().end()), expected);

    const BundleFolder folder(fullInfo);
    const Pane view(folder.path());
    auto* list = view.pane.findChild<QWidget*>("acknowledgements");
    ASSERT_NE(list, nullptr);
    QLayout& rows = *list->layout();
    // Six rows with a divider between each two make 11 items, with none before the first or after
    // the last. Fatal, because the loop relies on the pattern.
    ASSERT_EQ(rows.count(), 2 * 6 - 1);
    for (int index = 0; index < rows.count(); ++index) {
        QWidget* item = rows.itemAt(index)->widget();
        // Odd positions are dividers one pixel high. An even position 2 * k holds row k, so item 4
        // belongs to expected[2].
        if (index % 2 == 1) {
            EXPECT_EQ(qobject_cast<LicenseRow*>(item), nullptr) << index;
            EXPECT_EQ(item->height(), 1) << index;
            continue;
        }
        auto* entry = qobject_cast<LicenseRow*>(item);
        ASSERT_NE(entry, nullptr) << index;
        EXPECT_EQ(entry->license(), expected[index / 2]);
        EXPECT_EQ(entry->accessibleName(), expected[index / 2].name);
        // The labels come in the order of the row's children, so this also fixes that the name
        // precedes the license.
        QStringList texts;
        for (const QLabel* label : entry->findChildren<QLabel*>()) {
            texts.push_back(label->text());
        }
        EXPECT_EQ(texts, QStringList({expected[index / 2].name, expected[index / 2].license}));
    }

    // The heading has to be announced as one: assistive technology gets the role Heading, not that
    // of ordinary text.
    auto& heading = *view.pane.findChild<QLabel*>("acknowledgementsHeading");
    EXPECT_EQ(heading.text(), localized(UIString::softwareLicenses));
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&heading);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), localized(UIString::softwareLicenses));
}

TEST(AboutPaneTest, ARowOpensItsNoticeWhichCopiesAsPlainText) {
    // The letters outside ASCII, the ampersand, the tags and the empty line would each come out
    // changed if the notice were decoded wrongly or read as markup.
    const QByteArray notice = "Ünïcode notice & <b>no markup</b>\n\nSecond paragraph.\n";
    const BundleFolder folder(fullInfo, {{"USB-IF", notice}});
    const Pane view(folder.path());
    // A known value on the clipboard, so that the notice found there later can only come from the
    // click on the copy button.
    QGuiApplication::clipboard()->setText("before");

    QTest::mouseClick(&view.row("USB-IF"), Qt::LeftButton);
    // One click sets the selection and opens the dialog, and closing clears both. The test checks
    // the two together at each end.
    ASSERT_EQ(view.pane.selected(), licenseWithID("USB-IF"));
    ASSERT_NE(view.pane.licenseDialog(), nullptr);
    EXPECT_TRUE(view.pane.licenseDialog()->isVisible());
    EXPECT_EQ(view.pane.licenseDialog()->size(), QSize(680, 380));
    EXPECT_EQ(view.sheetText(), QString::fromUtf8(notice));
    EXPECT_EQ(view.sheet().findChild<QLabel*>("licenseName")->text(), "USB Implementers Forum");
    EXPECT_EQ(view.sheet().findChild<QLabel*>("licenseKind")->text(),
              localized(UIString::sourceNotice));

    QPushButton* copy = view.sheetButton("copyLicense");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), localized(UIString::copyText));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(notice));
    // The sheet remembers that it has copied, and the button's title follows from "copy" to
    // "copied".
    EXPECT_TRUE(view.sheet().copied());
    EXPECT_EQ(copy->text(), localized(UIString::copied));

    QTest::mouseClick(view.sheetButton("doneLicense"), Qt::LeftButton);
    EXPECT_EQ(view.pane.selected(), std::nullopt);
    EXPECT_EQ(view.pane.licenseDialog(), nullptr);

    // A new sheet reads the notice again and has copied nothing yet.
    view.row("USB-IF").setFocus();
    // This time the row is opened from the keyboard, which has to lead to the same sheet as the
    // mouse.
    QTest::keyClick(&view.row("USB-IF"), Qt::Key_Space);
    ASSERT_NE(view.pane.licenseDialog(), nullptr);
    EXPECT_FALSE(view.sheet().copied());
    EXPECT_EQ(view.sheetButton("copyLicense")->text(), localized(UIString::copyText));
}

TEST(AboutPaneTest, ANoticeThatCannotBeReadSaysSoAndOffersNoCopy) {
    // Two ways for a notice to be unreadable. Sparkle has no file; the other file exists but is
    // not valid UTF-8, since the byte 0xC3 opens a two-byte sequence and "(" cannot continue it.
    const BundleFolder folder(fullInfo, {{"FreeBSD-usbdevs", QByteArray("caf\xc3(\n")}});
    const Pane view(folder.path());
    for (const QString id : {"Sparkle", "FreeBSD-usbdevs"}) {
        SCOPED_TRACE(id.toStdString());
        // Each notice is opened once per key. The second round also shows that a row opens again
        // after its sheet was dismissed.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            QTest::mouseClick(&view.row(id), Qt::LeftButton);
            ASSERT_NE(view.pane.licenseDialog(), nullptr);
            EXPECT_EQ(view.sheet().text(), std::nullopt);
            EXPECT_EQ(view.sheetText(), localized(UIString::noticeUnavailable));
            // The button is absent, not merely disabled. The dialog was checked just before, so
            // null cannot mean a closed sheet.
            EXPECT_EQ(view.sheetButton("copyLicense"), nullptr);
            ASSERT_NE(view.sheetButton("doneLicense"), nullptr);

            // The key goes where the keyboard focus is in the sheet; Done is the default.
            QDialog& dialog = *view.pane.licenseDialog();
            QWidget* focus = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
            QTest::keyClick(focus, key);
            EXPECT_EQ(view.pane.licenseDialog(), nullptr) << key;
            EXPECT_EQ(view.pane.selected(), std::nullopt) << key;
        }
    }
}

TEST(AboutPaneTest, TheBuiltBundleCarriesTheNoticeOfEveryAcknowledgement) {
    // Unlike the folders above, this is the bundle that the build produced, so a notice the build
    // forgets to put in fails here.
    const Bundle bundle(VELMORA_BUNDLE);
    for (const SoftwareLicense& license : SoftwareLicense::all()) {
        const std::optional<QString> text = loadLicenseText(bundle, license.id);
        // Only Debian's package of the USB ID list carries its licence; elsewhere the sheet says
        // that the notice could not be loaded.
        if (license.id == "USB-ID-Repository" &&
            !QFile::exists("/usr/share/doc/usb.ids/copyright")) {
            continue;
        }
        ASSERT_TRUE(text) << license.id.toStdString();
        // The notice has to mention what it is listed for, which also catches two files stored
        // under each other's ID. The USB ID list is recognized by the wording of its license
        // instead.
        EXPECT_TRUE(
            text->contains(license.id == "USB-ID-Repository" ? "3-clause BSD" : license.name))
            << license.id.toStdString();
    }
}

} // namespace
} // namespace velmora
