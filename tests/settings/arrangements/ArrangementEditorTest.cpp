/*
 * Drives the arrangement editor's sheet with synthetic keys, clicks and drags, and checks the
 * draft, the buttons and the save callback. The fixture's `open` builds a draft from an edited
 * arrangement and the saved ones, shows the sheet over a window and keeps pointers to the sheet
 * and its editor. A drag in the preview changes the draft's layout, and with it the suggested name
 * and what the buttons allow; a save lands in the fixture's `saved` list. Time passes on a manual
 * clock, so the hover delay is stepped, not waited for.
 */
#include "settings/arrangements/ArrangementEditor.h"

#include "harness/Testing.h"
#include "model/UIString.h"
#include "settings/arrangements/LayoutPreview.h"
#include "support/MainLoop.h"
#include "ui/DisabledReason.h"
#include "ui/Environment.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {
namespace {

// The Mac starts at the origin and the iPad frames touch it: `iPadRight` begins at x 1512, the
// Mac's right edge, and `iPadBelow` at y 982, its bottom edge. The latter is also centred: 73 +
// 1366 / 2 = 756, half of 1512.
constexpr Rect macFrame{0, 0, 1512, 982};
constexpr Rect iPadRight{1512, 0, 1366, 1024};
constexpr Rect iPadBelow{73, 982, 1366, 1024};
// Its right edge meets the Mac's left one, as -1024 + 1024 = 0.
constexpr Rect estimatedLeft{-1024, 0, 1024, 768};

// The Mac comes first and the iPad second, which is why the tests read the iPad's frame from
// `screens[1]`. With `estimated` set, the layout never counts as the current one, even when its
// frames agree with the live displays.
DisplayLayout layout(Rect iPad, bool estimated = false) {
    return {{{QStringLiteral("mac"), QStringLiteral("Built-in Retina Display"), macFrame},
             {DisplayLayout::sidecarID, QStringLiteral("iPad"), iPad}},
            estimated};
}

// Each call makes a fresh identifier, so two results with equal name and frame are still different
// arrangements. A test that needs the same one twice has to keep the value.
DisplayArrangement arrangement(const QString& name, Rect iPad, bool estimated = false) {
    return {QUuid::createUuid(), name, layout(iPad, estimated)};
}

/// A settings window with the editor's sheet over it, on the manual clock, and what it saved.
class ArrangementEditorTest : public testing::Test {
protected:
    ArrangementEditorTest() {
        window.resize(600, 500);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    ~ArrangementEditorTest() override {
        // The sheet goes while the window and the loop still exist, and the loop then settles what
        // the deletion left queued. If a test has deleted the sheet already, the QPointer is null
        // and this does nothing.
        delete sheet.data();
        loop.settle();
    }

    /// Opens the sheet for `edited`, with `saved` as the device's arrangements.
    void open(DisplayArrangement edited, std::vector<DisplayArrangement> saved,
              bool isConnected = false, std::optional<DisplayLayout> live = std::nullopt) {
        // Copied, not moved, because the same list is moved into the draft just below.
        device.arrangements = saved;
        sheet = ArrangementEditor::makeSheet(
            {.device = device,
             .draft = ArrangementDraft(std::move(edited), std::move(saved)),
             .isConnected = isConnected,
             .liveLayout = std::move(live),
             .onSave = [this](const DisplayArrangement& saved) { this->saved.push_back(saved); }},
            &window);
        sheet->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        // Valid for this sheet only: once the sheet is deleted, `editor` must not be used until
        // the next `open` sets it again. A failed ASSERT here leaves this helper but not the test
        // that called it.
        editor = ArrangementEditor::in(*sheet);
        ASSERT_TRUE(editor);
    }

    /// A new arrangement with the iPad where the live displays have it.
    void openNew(std::vector<DisplayArrangement> saved = {}) {
        // The empty name lets the editor suggest one from the layout, and the fresh identifier
        // matches none of `saved`.
        open({QUuid::createUuid(), {}, layout(iPadRight)}, std::move(saved));
    }

    /// Drags the iPad in the preview so that its centre lands on `target`, in preview points.
    void dragIPadTo(QPointF target) {
        LayoutPreview& preview = editor->preview();
        // Grabbing the iPad at its centre makes the pointer's path the centre's path. The start is
        // read from the preview on every call, since an earlier drag may have moved the iPad.
        const QPoint start = preview.placedFrame(DisplayLayout::sidecarID)->center().toPoint();
        const QPoint end = target.toPoint();
        QTest::mousePress(&preview, Qt::LeftButton, {}, start);
        QTest::mouseMove(&preview, (start + end) / 2);
        QTest::mouseMove(&preview, end);
        QTest::mouseRelease(&preview, Qt::LeftButton, {}, end);
    }
    /// Drags the iPad onto the middle of the Mac display's top edge.
    void dragIPadAbove() {
        const QRectF mac = *editor->preview().placedFrame(QStringLiteral("mac"));
        const QRectF iPad = *editor->preview().placedFrame(DisplayLayout::sidecarID);
        // Half the iPad's height above the Mac's top edge puts the iPad's bottom edge on it, so
        // the layout's `maxY()` is expected to be exactly 0.
        dragIPadTo({mac.center().x(), mac.top() - iPad.height() / 2});
    }

    // Keys go in at the cursor, so this adds to the text unless the test selected it first.
    void type(const QString& text) { QTest::keyClicks(&editor->nameField(), text); }

    std::optional<QString> saveBlocker() const { return editor->saveReason().reason(); }
    std::optional<QString> useCurrentBlocker() const { return editor->useCurrentReason().reason(); }

    // Declared first and so destroyed last, after the window and the other members.
    MainLoop loop{MainLoop::Clock::manual};
    QWidget window;
    UiEnvironment* environment = new UiEnvironment(window, loop, [] { return false; });
    PairedDevice device{.usbFingerprint = QStringLiteral("f1"),
                        .sidecarIdentifier = QStringLiteral("sidecar-A"),
                        .displayName = QStringLiteral("<b>Anna</b> & Co’s iPad")};
    QPointer<QDialog> sheet;
    ArrangementEditor* editor = nullptr;
    std::vector<DisplayArrangement> saved;
};

TEST_F(ArrangementEditorTest, TheTitleTellsANewFromASavedArrangementAndNamesTheDevice) {
    const auto right = arrangement(QStringLiteral("Desk"), iPadRight);
    open(right, {right});
    EXPECT_EQ(editor->title().text(),
              QStringLiteral("Edit Arrangement for <b>Anna</b> & Co’s iPad"));
    // The device's name holds tags and an ampersand; as plain text they show literally instead of
    // turning into bold type.
    EXPECT_EQ(editor->title().textFormat(), Qt::PlainText);
    delete sheet.data();

    openNew({right});
    EXPECT_EQ(editor->title().text(),
              QStringLiteral("New Arrangement for <b>Anna</b> & Co’s iPad"));
    // The name field has the keyboard at once.
    EXPECT_TRUE(editor->nameField().hasFocus());
}

TEST_F(ArrangementEditorTest, TheNameFollowsTheLayoutUntilTheUserTypesOne) {
    openNew();
    EXPECT_EQ(editor->nameField().text(), localized(UIString::arrangementRight));
    dragIPadAbove();
    EXPECT_EQ(editor->draft().arrangement.layout.screens[1].frame.maxY(), 0);
    EXPECT_EQ(editor->nameField().text(), localized(UIString::arrangementAbove));
    EXPECT_TRUE(editor->draft().usesSuggestedName);

    type(QStringLiteral(" (desk)"));
    const QString typed = localized(UIString::arrangementAbove) + QStringLiteral(" (desk)");
    const QRectF mac = *editor->preview().placedFrame(QStringLiteral("mac"));
    // A drop 60 points beyond the Mac's edge is no exact fit; it snaps to x 1512. The place on the
    // right has a suggestion of its own, which must not replace the typed text.
    dragIPadTo({mac.right() + 60, mac.center().y()});
    EXPECT_EQ(editor->draft().arrangement.layout.screens[1].frame.x, 1512);
    EXPECT_EQ(editor->nameField().text(), typed);
}

TEST_F(ArrangementEditorTest, RetypingTheSameNameStillEndsAutomaticNaming) {
    openNew();
    // Removes the last character and types it again, so the text ends up equal to the suggestion.
    // Comparing texts would notice nothing; the edit itself has to clear `usesSuggestedName`, or
    // the next drag would rename the arrangement.
    QTest::keyClick(&editor->nameField(), Qt::Key_End);
    QTest::keyClick(&editor->nameField(), Qt::Key_Backspace);
    type(localized(UIString::arrangementRight).right(1));
    EXPECT_EQ(editor->nameField().text(), localized(UIString::arrangementRight));
    EXPECT_FALSE(editor->draft().usesSuggestedName);
    dragIPadAbove();
    EXPECT_EQ(editor->nameField().text(), localized(UIString::arrangementRight));
}

TEST_F(ArrangementEditorTest, AClashingSuggestionLeavesTheNameEmptyWithoutARedLine) {
    // The suggestion for this layout differs from the saved name in case alone, so it clashes. The
    // field is left empty, and the reason asks for a name instead of reporting a duplicate that
    // the user never typed.
    openNew({arrangement(QStringLiteral("ipad on the right"), iPadBelow)});
    EXPECT_EQ(editor->nameField().text(), QString());
    EXPECT_FALSE(editor->saveButton().isEnabled());
    EXPECT_EQ(saveBlocker(), localized(UIString::enterLayoutName));
    EXPECT_EQ(editor->saveButton().accessibleDescription(), localized(UIString::enterLayoutName));
    EXPECT_FALSE(editor->clashMessage().isVisible());
}

TEST_F(ArrangementEditorTest, SaveIsBlockedByAnEmptyOrTakenName) {
    const auto desk = arrangement(QStringLiteral("Desk"), iPadBelow);
    const auto sofa = arrangement(QStringLiteral("Sofa"), iPadRight);
    open(sofa, {desk, sofa});
    // No `blocker` means that Save is enabled. `redLine` is kept apart from it because a blank
    // name blocks saving without showing the clash message.
    struct Case {
        QString name;
        std::optional<UIString> blocker;
        bool redLine;
    };
    // Case and outer spaces don't tell names apart: `dESK ` clashes with `Desk`, and three spaces
    // count as no name. The cases share one sheet, each replacing the text of the one before.
    const std::vector<Case> cases{
        {QStringLiteral("   "), UIString::enterLayoutName, false},
        {QStringLiteral("dESK "), UIString::arrangementDuplicate, true},
        // Its own name is no clash.
        {QStringLiteral("Sofa"), std::nullopt, false},
        {QStringLiteral("Kitchen"), std::nullopt, false},
    };
    for (const auto& [name, blocker, redLine] : cases) {
        editor->nameField().selectAll();
        type(name);
        EXPECT_EQ(saveBlocker(), blocker ? std::optional(localized(*blocker)) : std::nullopt)
            << name.toStdString();
        EXPECT_EQ(editor->saveButton().isEnabled(), !blocker) << name.toStdString();
        EXPECT_EQ(editor->clashMessage().isVisible(), redLine) << name.toStdString();
    }
}

TEST_F(ArrangementEditorTest, UseCurrentArrangementTellsWhyItCannotBeUsed) {
    struct Case {
        const char* what;
        DisplayLayout draft;
        bool isConnected;
        std::optional<DisplayLayout> live;
        std::optional<UIString> blocker;
    };
    // The missing connection is named first, then the missing measurement, then a draft that
    // already equals the live layout. The first case has no live layout either, yet its reason is
    // the connection.
    const std::vector<Case> cases{
        {"not connected", layout(iPadRight), false, std::nullopt, UIString::connectToCaptureLayout},
        {"unmeasured", layout(iPadRight), true, std::nullopt, UIString::arrangementExtend},
        {"already so", layout(iPadRight), true, layout(iPadRight), UIString::layoutAlreadyCurrent},
        {"elsewhere", layout(iPadBelow), true, layout(iPadRight), std::nullopt},
        // An estimate is never the current arrangement, wherever its iPad is.
        {"estimated", layout(iPadRight, true), true, layout(iPadRight), std::nullopt},
    };
    for (const auto& [what, draft, isConnected, live, blocker] : cases) {
        open({QUuid::createUuid(), QStringLiteral("Desk"), draft}, {}, isConnected, live);
        EXPECT_EQ(useCurrentBlocker(), blocker ? std::optional(localized(*blocker)) : std::nullopt)
            << what;
        EXPECT_EQ(editor->useCurrentButton().isEnabled(), !blocker) << what;
        // Without this the old sheet would stay over the window while `open` replaced the pointer
        // to it.
        delete sheet.data();
    }
}

TEST_F(ArrangementEditorTest, UseCurrentArrangementTakesTheMeasuredLayoutAndItsName) {
    // With no name and an estimated size, the draft shows both the suggestion for the left and the
    // note about the estimate.
    open({QUuid::createUuid(), {}, layout(estimatedLeft, true)}, {}, true, layout(iPadBelow));
    EXPECT_EQ(editor->nameField().text(), localized(UIString::arrangementLeft));
    EXPECT_TRUE(editor->estimateNote().isVisible());

    QTest::mouseClick(&editor->useCurrentButton(), Qt::LeftButton);
    EXPECT_EQ(editor->draft().arrangement.layout, layout(iPadBelow));
    EXPECT_FALSE(editor->estimateNote().isVisible());
    EXPECT_EQ(editor->nameField().text(), localized(UIString::arrangementBelow));
    // The draft now equals the live layout, so the button that made it so has nothing more to do.
    EXPECT_EQ(useCurrentBlocker(), localized(UIString::layoutAlreadyCurrent));
}

TEST_F(ArrangementEditorTest, ReturnSavesTheArrangementAsTypedOnlyWhileItCanBeSaved) {
    const auto desk = arrangement(QStringLiteral("Desk"), iPadBelow);
    open(desk, {desk});
    editor->nameField().selectAll();
    type(QStringLiteral("  "));
    QTest::keyClick(&editor->nameField(), Qt::Key_Return);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(sheet->isVisible());

    // Nothing is selected, so this follows the two spaces and makes `  Sofa `. Outer spaces are
    // ignored when the name is checked but saved as typed.
    type(QStringLiteral("Sofa "));
    dragIPadAbove();
    QTest::keyClick(&editor->nameField(), Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1u);
    // The identifier survives the edit, so the save still refers to the arrangement that was
    // opened.
    EXPECT_EQ(saved[0].id, desk.id);
    EXPECT_EQ(saved[0].name, QStringLiteral("  Sofa "));
    EXPECT_EQ(saved[0].layout, editor->draft().arrangement.layout);
    EXPECT_EQ(saved[0].layout.screens[1].frame.maxY(), 0);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ArrangementEditorTest, EscapeAndCancelCloseWithoutSaving) {
    for (const bool escape : {true, false}) {
        openNew();
        if (escape) {
            QTest::keyClick(&editor->nameField(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(&editor->cancelButton(), Qt::LeftButton);
        }
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->result(), QDialog::Rejected);
        delete sheet.data();
    }
    // `saved` belongs to the fixture and outlives both sheets, so one check covers Escape and
    // Cancel.
    EXPECT_TRUE(saved.empty());
}

TEST_F(ArrangementEditorTest, ADisabledButtonExplainsItselfAfterTheHoverDelay) {
    // The saved name equals the suggestion, so the field starts empty and Save is disabled with a
    // reason to show.
    openNew({arrangement(QStringLiteral("iPad on the Right"), iPadBelow)});
    QPushButton& save = editor->saveButton();
    QTest::mouseMove(&save);
    QEnterEvent enter(QPointF(5, 5), save.mapToGlobal(QPointF(5, 5)),
                      save.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&save, &enter);
    // One millisecond short of the delay there is no bubble, and the next one brings it. The
    // manual clock makes this boundary exact.
    loop.advance(DisabledReason::hoverDelay - 1ms);
    EXPECT_FALSE(editor->saveReason().bubble());
    loop.advance(1ms);
    ASSERT_TRUE(editor->saveReason().bubble());
    EXPECT_THAT(editor->saveReason().bubble()->findChild<QLabel*>()->text(),
                localized(UIString::enterLayoutName));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&save, &leave);
    EXPECT_FALSE(editor->saveReason().bubble());
}

TEST_F(ArrangementEditorTest, TheLiveStateFollowsTheDeviceWhileTheSheetIsOpen) {
    open({QUuid::createUuid(), QStringLiteral("Desk"), layout(iPadBelow)}, {}, true,
         layout(iPadRight));
    EXPECT_TRUE(editor->useCurrentButton().isEnabled());
    // Unplugged while the sheet is up: nothing to take over any more.
    editor->setLiveState(false, std::nullopt);
    EXPECT_EQ(useCurrentBlocker(), localized(UIString::connectToCaptureLayout));
    // The button is disabled by now, so the click must leave the draft's iPad below the Mac.
    QTest::mouseClick(&editor->useCurrentButton(), Qt::LeftButton);
    EXPECT_EQ(editor->draft().arrangement.layout, layout(iPadBelow));
}

} // namespace
} // namespace velmora
