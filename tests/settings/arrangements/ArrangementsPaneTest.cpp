/*
 * Runs the Arrangements pane against a real coordinator and simulated displays, ports and storage.
 * A test starts the coordinator with paired devices or connects an iPad, then shows the pane and
 * works its controls with synthetic input. Choices travel from a row or pop-up through the
 * coordinator to the stored device and, for a connected iPad, to the displays; the pane then
 * refreshes from that state. Much of this is queued, so tests settle the loop before looking at
 * the outcome, and `takeMoves` tells what the displays were asked to do.
 */
#include "settings/arrangements/ArrangementsPane.h"

#include "coordinator/CoordinatorFixture.h"
#include "harness/DrawnText.h"
#include "settings/AutomaticResetSection.h"
#include "settings/arrangements/ArrangementEditor.h"
#include "settings/arrangements/ArrangementRadio.h"
#include "settings/arrangements/LayoutPreview.h"
#include "settings/arrangements/PortLayoutsGroup.h"
#include "settings/arrangements/SavedLayoutsGroup.h"
#include "ui/ActivityIndicator.h"
#include "ui/ControlStyle.h"
#include "ui/DisabledReason.h"
#include "ui/Environment.h"
#include "ui/Labels.h"
#include "ui/PopUpButton.h"
#include "ui/SettingsHighlight.h"
#include "ui/WrappedText.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// The settings window's detail with the Arrangements pane in it, on the simulated MacBook with
/// the real coordinator, and what the Mac was asked to do.
class ArrangementsPaneTest : public ArrangementFixture {
protected:
    ArrangementsPaneTest() {
        // The detail of the narrowest window, less its padding.
        window.setFixedWidth(546 - 52);
        // Given the window as its parent, the layout installs itself there, and `showPane` finds
        // it through `window.layout()`.
        new QVBoxLayout(&window);
    }

    ~ArrangementsPaneTest() override {
        // The pane holds a reference to the coordinator, so it goes first, while the base fixture
        // is still whole. Settling then runs what the deletion queued. After a test that deleted
        // the pane itself the pointer is null.
        delete pane.data();
        settle();
    }

    /// The MacBook's three ports and its accelerometer.
    ArrangementsHardware macBook() const { return {ports->list(), true}; }

    // Needs a coordinator, so `start` or `connect` comes first. No argument means the full
    // MacBook; an empty `ArrangementsHardware` is a value of its own and means neither ports nor
    // stand.
    void showPane(std::optional<ArrangementsHardware> hardware = std::nullopt) {
        pane = new ArrangementsPane(*coordinator, {.hardware = hardware.value_or(macBook()),
                                                   .notifications = &notifications});
        window.layout()->addWidget(pane);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }

    PairedDevice withArrangements(const QString& serial = QStringLiteral("A"),
                                  std::int64_t order = 0) const {
        auto device = pairedIPad(serial, order);
        // The order matters to the tests: `Below` is row 0 and `Left` row 1. The picker puts
        // Automatic in front, so there they are items 1 and 2.
        device.arrangements = {below, left};
        return device;
    }

    /// The section measured the displays with the iPad at `iPad`.
    bool measures(Rect iPad) const { return layout(iPad).matches(sectionA().liveLayout()); }

    // Dereferenced without a check: the device must still be paired and the pane shown. Looking
    // the section up on each call avoids keeping a reference to one that has gone.
    DeviceArrangements& sectionA() const { return *pane->section(fingerprint("A")); }
    SavedLayoutsGroup& savedA() const { return sectionA().savedLayouts(); }
    ArrangementRow& rowA(const DisplayArrangement& arrangement) const {
        return *savedA().row(arrangement.id);
    }

    /// Picks the item with `text` from the pop-up, as the pointer does.
    void pick(QComboBox& popUp, const QString& text) {
        // `findText` gives -1 for a missing text. The ASSERT then leaves this helper only, so the
        // test goes on without a choice made.
        const int index = popUp.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        popUp.showPopup();
        QAbstractItemView& view = *popUp.view();
        // The item's rectangle is in the viewport's coordinates, which is why the click goes to
        // the viewport and not to the view. The pop-up has to be open first for the item to have
        // its place.
        const QRect item = view.visualRect(view.model()->index(index, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          {view.viewport()->width() / 2, item.center().y()});
        settle();
    }
    bool isOptionEnabled(QComboBox& popUp, int index) const {
        // The cast relies on the combo box keeping Qt's default model, a QStandardItemModel.
        return static_cast<QStandardItemModel*>(popUp.model())->item(index)->isEnabled();
    }

    /// The dialog that a presentation shows now.
    template <typename Value>
    QDialog* shown(Presentation<Value>& presentation) {
        // Settles first, so that a presentation requested by the last click has had its turn. Null
        // means that nothing is presented, which callers check before using the dialog.
        settle();
        return presentation.isPresented() ? presentation.dialog() : nullptr;
    }
    static QPushButton* button(QDialog& dialog, const QString& title) {
        // Compares the accessible name and returns the first match, or null if there is none.
        for (auto* found : dialog.findChildren<QPushButton*>()) {
            if (found->accessibleName() == title) {
                return found;
            }
        }
        return nullptr;
    }

    // Both keep one identifier for the whole test, so `rowA` finds their rows even after a rename.
    const DisplayArrangement below = arrangement("Below", iPadBelow);
    const DisplayArrangement left = arrangement("Left", iPadLeft);
    QWidget window;
    UiEnvironment* environment = new UiEnvironment(window, loop, [] { return false; });
    QPointer<ArrangementsPane> pane;
};

// ---- The pane and its sections ----

TEST_F(ArrangementsPaneTest, WithoutPairedIPadsItOnlyAsksToPairOne) {
    start({.paired = std::vector<PairedDevice>{}});
    showPane();
    EXPECT_TRUE(pane->pairHint().isVisible());
    EXPECT_EQ(pane->pairHint().label().text(),
              QStringLiteral("Pair an iPad in Devices to arrange its display."));
    EXPECT_TRUE(pane->sections().empty());
}

TEST_F(ArrangementsPaneTest, EachPairedIPadHasItsSectionKeptAcrossChanges) {
    auto b = pairedIPad("B", 1);
    b.displayName = QStringLiteral("<b>Bea</b> & Co’s iPad");
    start({.paired = std::vector{withArrangements(), b}});
    showPane();
    // A copy of the section pointers, to compare with later: equal pointers prove that a change
    // updated the sections instead of building new ones.
    const auto sections = pane->sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_FALSE(pane->pairHint().isVisible());
    EXPECT_EQ(sections[0]->heading().text(), name("A"));
    EXPECT_EQ(sections[1]->heading().text(), b.displayName);
    EXPECT_EQ(sections[0]->contentsMargins().top(), 0);
    // The gap sits above a section and not below it, so the first section has none. When A is
    // forgotten, B becomes the first and must lose its gap.
    EXPECT_EQ(sections[1]->contentsMargins().top(), ArrangementsPane::sectionGap);
    // Only a device with saved arrangements chooses among them.
    EXPECT_TRUE(sections[0]->layoutChoice());
    EXPECT_FALSE(sections[1]->layoutChoice());

    coordinator->setBlankWhenInactive(false, fingerprint("A"));
    EXPECT_EQ(pane->sections(), sections);
    coordinator->forgetDevice(fingerprint("A"));
    settle();
    EXPECT_THAT(pane->sections(), ElementsAre(sections[1]));
    EXPECT_EQ(sections[1]->contentsMargins().top(), 0);
}

TEST_F(ArrangementsPaneTest, FocusTargetsHighlightTheirGroupAndScrollToTheSection) {
    start({.paired = std::vector{withArrangements(), pairedIPad("B", 1)}});
    showPane();
    DeviceArrangements& a = sectionA();
    DeviceArrangements& b = *pane->section(fingerprint("B"));
    for (const auto& target :
         {SettingsTarget::device(fingerprint("A")), SettingsTarget::savedLayouts(fingerprint("A")),
          SettingsTarget::automaticLayout(fingerprint("A"))}) {
        EXPECT_EQ(pane->scrollBlock(target), &a);
    }
    // A target that belongs to no section gives null, so there is nothing to scroll to.
    EXPECT_EQ(pane->scrollBlock(SettingsTarget::menuBarIcon()), nullptr);

    struct Case {
        SettingsTarget target;
        bool choice, saved, ports, savedOfB;
    };
    const std::vector<Case> cases{
        {SettingsTarget::device(fingerprint("A")), true, false, false, false},
        {SettingsTarget::savedLayouts(fingerprint("A")), false, true, false, false},
        {SettingsTarget::automaticLayout(fingerprint("A")), false, false, true, false},
        // Without saved arrangements there is no choice; the saved arrangements stand for it.
        {SettingsTarget::device(fingerprint("B")), false, false, false, true},
    };
    // The targets follow each other on the same pane, so each round also proves that the highlight
    // of the round before has been switched off.
    for (const auto& [target, choice, saved, ports, savedOfB] : cases) {
        pane->setFocusTarget(target);
        EXPECT_EQ(a.layoutChoiceHighlight()->isActive(), choice);
        EXPECT_EQ(a.savedLayoutsHighlight().isActive(), saved);
        EXPECT_EQ(a.portLayoutsHighlight()->isActive(), ports);
        EXPECT_EQ(b.savedLayoutsHighlight().isActive(), savedOfB);
    }
    pane->setFocusTarget(std::nullopt);
    EXPECT_FALSE(b.savedLayoutsHighlight().isActive());
}

// ---- Choosing an arrangement ----

TEST_F(ArrangementsPaneTest, ForAnIPadThatIsNotConnectedAChoiceIsRememberedForNextTime) {
    start({.paired = std::vector{withArrangements()}});
    showPane();
    EXPECT_EQ(savedA().statusText().text(), localized(UIString::arrangementOffline));

    // The click lands on the row's summary and not on the radio: the whole summary chooses.
    QTest::mouseClick(&rowA(left).summary(), Qt::LeftButton);
    EXPECT_EQ(deviceA()->nextArrangementID, left.id);
    // Checked in the store as well as in the coordinator, because the choice has to survive until
    // a later connection.
    EXPECT_EQ(store.pairedDevices().front().nextArrangementID, left.id);
    EXPECT_TRUE(rowA(left).radio().isChecked());
    EXPECT_FALSE(rowA(below).radio().isChecked());
    EXPECT_EQ(sectionA().layoutChoice()->picker().currentText(), QStringLiteral("Left"));
    EXPECT_EQ(sectionA().layoutChoice()->helpLabel().text(), localized(UIString::manualLayoutHelp));
    EXPECT_TRUE(savedA().rememberedLine().isVisible());
    EXPECT_EQ(savedA().rememberedText().text(),
              QStringLiteral("“Left” will be used the next time the iPad connects."));
    EXPECT_FALSE(savedA().statusText().isVisible());

    // Kept for every connection, the line says so.
    QTest::mouseClick(&sectionA().layoutChoice()->resetSwitch(), Qt::LeftButton);
    EXPECT_FALSE(deviceA()->resetLayoutOnDisconnect);
    EXPECT_EQ(savedA().rememberedText().text(),
              QStringLiteral("“Left” is used each time the iPad connects."));

    QTest::mouseClick(&savedA().rememberedButton(), Qt::LeftButton);
    EXPECT_FALSE(deviceA()->nextArrangementID);
    EXPECT_FALSE(savedA().rememberedLine().isVisible());
    // Item 0 is Automatic, which the picker falls back to when no arrangement is remembered.
    EXPECT_EQ(sectionA().layoutChoice()->picker().currentIndex(), 0);

    pick(sectionA().layoutChoice()->picker(), QStringLiteral("Below"));
    EXPECT_EQ(deviceA()->nextArrangementID, below.id);
    pick(sectionA().layoutChoice()->picker(), localized(UIString::automatic));
    EXPECT_FALSE(deviceA()->nextArrangementID);
    // Covers all the choices above: with no iPad connected, none of them may touch the displays.
    EXPECT_THAT(takeMoves(), IsEmpty());
}

TEST_F(ArrangementsPaneTest, ForAConnectedIPadAChoiceIsAppliedAtOnce) {
    connect(withArrangements(), 2);
    showPane();
    // Discards the moves made while connecting, so the later checks see just those caused by a
    // choice.
    takeMoves();
    EXPECT_EQ(savedA().statusText().text(), localized(UIString::arrangementOnline));
    EXPECT_TRUE(measures(iPadRight));

    // Nothing settles between this click and the checks below, which keeps the application
    // pending. A settle here would finish it and hide the state they look at.
    QTest::mouseClick(&rowA(left).radio(), Qt::LeftButton);
    // While the displays move the rest waits.
    EXPECT_EQ(coordinator->pendingArrangementID(), left.id);
    EXPECT_TRUE(rowA(left).radio().isChecked());
    EXPECT_TRUE(rowA(left).progress().isVisible());
    EXPECT_EQ(rowA(left).progress().accessibleName(), QStringLiteral("Applying “Left”…"));
    EXPECT_FALSE(rowA(left).editButton().isEnabled());
    EXPECT_FALSE(rowA(left).deleteButton().isEnabled());
    EXPECT_FALSE(rowA(below).radio().isEnabled());
    EXPECT_TRUE(rowA(below).editButton().isEnabled());
    EXPECT_FALSE(savedA().newButton().isEnabled());
    EXPECT_FALSE(sectionA().layoutChoice()->isEnabled());
    // A second choice meanwhile is dropped.
    QTest::mouseClick(&rowA(below).summary(), Qt::LeftButton);

    settle();
    // One pair of moves shows that the click on `Below` was dropped and not queued for later. The
    // Mac stays at the origin, and the iPad goes to x -1366, its own width to the left.
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad -1366 0"));
    EXPECT_TRUE(measures(iPadLeft));
    EXPECT_TRUE(rowA(left).radio().isChecked());
    EXPECT_FALSE(rowA(left).progress().isVisible());
    EXPECT_TRUE(rowA(below).radio().isEnabled());
    EXPECT_TRUE(sectionA().layoutChoice()->isEnabled());
    EXPECT_EQ(sectionA().layoutChoice()->picker().currentText(), QStringLiteral("Left"));

    // Clicking the current one does nothing.
    QTest::mouseClick(&rowA(left).summary(), Qt::LeftButton);
    settle();
    EXPECT_THAT(takeMoves(), IsEmpty());
    // Automatic is applied at once too. No port or stand arrangement is set, so the iPad returns
    // to x 1512 on the right.
    pick(sectionA().layoutChoice()->picker(), localized(UIString::automatic));
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 1512 0"));
}

TEST_F(ArrangementsPaneTest, AFailedApplicationIsReportedAndTheChoiceSnapsBack) {
    connect(withArrangements(), 2);
    showPane();
    // Set after the connection is up, so the first layout succeeds and just the choice below
    // fails.
    displays.setConfigurationFaults({.failComplete = true});
    QTest::mouseClick(&rowA(below).summary(), Qt::LeftButton);
    QDialog* alert = shown(sectionA().applyError());
    ASSERT_TRUE(alert);
    auto* box = qobject_cast<QMessageBox*>(alert);
    EXPECT_EQ(box->text(), localized(UIString::arrangementApplyError));
    EXPECT_EQ(box->informativeText(), localized(UIString::arrangementFailed));
    // The radio follows the displays and not the click: the iPad is still on the right, so neither
    // the row nor the picker may claim `Below`.
    EXPECT_FALSE(rowA(below).radio().isChecked());
    EXPECT_TRUE(measures(iPadRight));
    EXPECT_EQ(sectionA().layoutChoice()->picker().currentIndex(), 0);

    QTest::keyClick(alert, Qt::Key_Escape);
    settle();
    // Closing the alert must also clear the value behind it, or the same error would still count
    // as presented.
    EXPECT_FALSE(sectionA().applyError().value());
}

TEST_F(ArrangementsPaneTest, ARememberedArrangementThatFailedOnConnectingCanBeCleared) {
    auto a = withArrangements();
    a.nextArrangementID = below.id;
    a.resetLayoutOnDisconnect = false;
    // Set before connecting this time, so that applying the remembered arrangement is what fails.
    displays.setConfigurationFaults({.failComplete = true});
    connect(a, 2);
    showPane();
    // The origins were requested and completing them failed, so the iPad never reached 73, 982.
    EXPECT_THAT(takeMoves(), ElementsAre("Mac 0 0", "iPad 73 982", "failed"));
    ASSERT_EQ(coordinator->failedArrangementID(), below.id);
    EXPECT_TRUE(savedA().rememberedLine().isVisible());
    EXPECT_EQ(savedA().rememberedText().text(),
              QStringLiteral("“Below” couldn’t be applied. Choose it again to retry."));
    EXPECT_EQ(savedA().rememberedButton().accessibleName(), localized(UIString::clearArrangement));
    EXPECT_FALSE(savedA().statusText().isVisible());

    QTest::mouseClick(&savedA().rememberedButton(), Qt::LeftButton);
    // Clearing forgets both the remembered arrangement and the record of its failure. It makes no
    // new attempt, as the empty list of moves at the end shows.
    EXPECT_FALSE(deviceA()->nextArrangementID);
    EXPECT_FALSE(coordinator->failedArrangementID());
    EXPECT_FALSE(savedA().rememberedLine().isVisible());
    EXPECT_EQ(savedA().statusText().text(), localized(UIString::arrangementOnline));
    EXPECT_THAT(takeMoves(), IsEmpty());
}

TEST_F(ArrangementsPaneTest, ArrangementsForOtherDisplaysCannotBeChosen) {
    auto a = withArrangements();
    // The display with the identifier `studio` is not among those attached, so this arrangement
    // has no Mac display to be laid out against.
    const auto studio = DisplayArrangement{
        QUuid::createUuid(),
        QStringLiteral("Studio"),
        {{{QStringLiteral("studio"), QStringLiteral("Studio Display"), {0, 0, 2560, 1440}},
          {DisplayLayout::sidecarID, QStringLiteral("iPad"), {2560, 0, 1366, 1024}}}}};
    a.arrangements.push_back(studio);
    connect(a, 2);
    showPane();
    ArrangementRow& row = rowA(studio);
    EXPECT_FALSE(row.radio().isEnabled());
    EXPECT_TRUE(row.otherDisplaysNote().isVisible());
    EXPECT_FALSE(rowA(left).otherDisplaysNote().isVisible());
    QTest::mouseClick(&row.summary(), Qt::LeftButton);
    settle();
    EXPECT_THAT(takeMoves(), IsEmpty());
    QComboBox& picker = sectionA().layoutChoice()->picker();
    EXPECT_TRUE(isOptionEnabled(picker, 0));
    EXPECT_TRUE(isOptionEnabled(picker, 1));
    // Item 3 is `Studio`, after Automatic, `Below` and `Left`. The picker has to disable it by
    // itself, as it offers a second way to the same choice.
    EXPECT_FALSE(isOptionEnabled(picker, 3));
}

TEST_F(ArrangementsPaneTest, AConnectedIPadThatCannotBeMeasuredOffersNothingToApply) {
    // The iPad connects, but reading its displays yields nothing, so there is a session without a
    // live layout.
    connect(withArrangements(), 2,
            {.readDisplays = [](DisplayID) { return std::optional<DisplaySession>(); }});
    showPane();
    EXPECT_FALSE(sectionA().liveLayout());
    EXPECT_TRUE(savedA().extendNote().isVisible());
    EXPECT_FALSE(savedA().statusText().isVisible());
    QComboBox& picker = sectionA().layoutChoice()->picker();
    // Automatic at index 0 is disabled as well, since applying it also needs a measured layout.
    // The reset switch is just a stored setting and stays usable.
    for (int index = 0; index < picker.count(); ++index) {
        EXPECT_FALSE(isOptionEnabled(picker, index)) << index;
    }
    EXPECT_TRUE(sectionA().layoutChoice()->resetSwitch().isEnabled());
    EXPECT_TRUE(sectionA().layoutChoice()->helpLabel().isVisible());
    EXPECT_FALSE(rowA(left).radio().isEnabled());
    EXPECT_FALSE(rowA(left).otherDisplaysNote().isVisible());
    // A saved arrangement can still be the start of a new one; without one there is none.
    EXPECT_TRUE(savedA().newButton().isEnabled());
    // The saved arrangements go one after the other through the coordinator, and the pane follows
    // without being rebuilt. With the last one gone there is neither a live nor a saved layout to
    // start from.
    coordinator->deleteArrangement(below.id, fingerprint("A"));
    coordinator->deleteArrangement(left.id, fingerprint("A"));
    EXPECT_FALSE(savedA().newButton().isEnabled());
    EXPECT_TRUE(savedA().extendNote().isVisible());
    EXPECT_FALSE(savedA().statusText().isVisible());
}

TEST_F(ArrangementsPaneTest, TheResetSwitchWritesThroughTheCoordinator) {
    auto a = withArrangements();
    a.resetLayoutOnDisconnect = false;
    start({.paired = std::vector{a}});
    showPane();
    QAbstractButton& reset = sectionA().layoutChoice()->resetSwitch();
    EXPECT_FALSE(reset.isChecked());
    // Counting from here leaves out the writes made while starting; the click may add exactly one.
    const int writes = settings.writes;
    QTest::mouseClick(&reset, Qt::LeftButton);
    EXPECT_TRUE(deviceA()->resetLayoutOnDisconnect);
    EXPECT_TRUE(reset.isChecked());
    EXPECT_EQ(settings.writes, writes + 1);

    // Connected, it forgets the choice of this connection for the next one.
    plug("A", 2);
    // Lets simulated time pass for the connection to come up before the arrangement is chosen.
    advance(3s);
    QTest::mouseClick(&rowA(left).radio(), Qt::LeftButton);
    settle();
    // With the reset on, a choice holds for this connection only and nothing is stored for the
    // next.
    EXPECT_FALSE(deviceA()->nextArrangementID);
    QTest::mouseClick(&reset, Qt::LeftButton);
    EXPECT_FALSE(deviceA()->resetLayoutOnDisconnect);
    // Switching the reset off stores the arrangement in use, so the choice already made carries
    // over without a second click.
    EXPECT_EQ(deviceA()->nextArrangementID, left.id);
}

TEST_F(ArrangementsPaneTest, WhatTheMenuOrTheDisplaysChangeShowsAtOnce) {
    connect(withArrangements(), 2);
    showPane();
    EXPECT_FALSE(rowA(left).radio().isChecked());
    // Arranged in System Settings: the displays change behind the coordinator's back.
    {
        // Uses the simulated displays directly, so the coordinator has no part in the change. The
        // snapshot's last display is the iPad.
        auto configuration = displays.beginConfiguration();
        const DisplayID iPad = displays.snapshot().back().id;
        ASSERT_TRUE(configuration->setOrigin(iPad, int(iPadLeft.x), int(iPadLeft.y)));
        ASSERT_TRUE(configuration->complete(DisplayConfiguration::Scope::loginSession));
    }
    settle();
    // The notification is what makes the coordinator read the displays again. The settle before it
    // completes the change, so that the reading finds the new origin; the settle after it lets the
    // pane follow.
    notifications.post(Notifications::Center::process, NotificationName::didChangeScreenParameters);
    settle();
    EXPECT_TRUE(measures(iPadLeft));
    EXPECT_TRUE(rowA(left).radio().isChecked());

    // Unplugged: the choice is for the next connection again.
    unplug("A");
    EXPECT_FALSE(sectionA().liveLayout());
    EXPECT_TRUE(rowA(left).radio().isEnabled());
    EXPECT_EQ(savedA().statusText().text(), localized(UIString::arrangementOffline));
}

// ---- New, edit and delete ----

TEST_F(ArrangementsPaneTest, ANewArrangementIsDraggedIntoPlaceAndSaved) {
    start({.paired = std::vector{pairedIPad("A")}});
    showPane();
    EXPECT_EQ(savedA().statusText().text(), localized(UIString::arrangementsIntro));
    QTest::mouseClick(&savedA().newButton(), Qt::LeftButton);
    QDialog* sheet = shown(sectionA().editing());
    ASSERT_TRUE(sheet);
    ArrangementEditor& editor = *ArrangementEditor::in(*sheet);
    EXPECT_EQ(editor.title().text(), QStringLiteral("New Arrangement for iPad A"));
    EXPECT_TRUE(editor.estimateNote().isVisible());
    EXPECT_EQ(editor.nameField().text(), localized(UIString::arrangementRight));
    EXPECT_EQ(editor.useCurrentReason().reason(), localized(UIString::connectToCaptureLayout));

    // Dropped a little below the Mac's left half, the iPad snaps under it, left edges aligned.
    LayoutPreview& preview = editor.preview();
    const QRectF mac = *preview.placedFrame(*displays.uuid(builtIn));
    const QPoint from = preview.placedFrame(DisplayLayout::sidecarID)->center().toPoint();
    // Worked in layout units, the centre lands at 0.36 × 1512, about 544. Half the estimated width
    // of 1024 is 512, so the left edge is about 32 from the Mac's and snaps to 0. The vertical
    // snap takes the iPad's top to 982, the Mac's bottom edge.
    const QPoint to = QPointF(mac.left() + mac.width() * 0.36, mac.bottom() + 30).toPoint();
    QTest::mousePress(&preview, Qt::LeftButton, {}, from);
    QTest::mouseMove(&preview, (from + to) / 2);
    QTest::mouseMove(&preview, to);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, to);
    EXPECT_EQ(editor.draft().arrangement.layout.screens.back().frame, (Rect{0, 982, 1024, 768}));
    EXPECT_EQ(editor.nameField().text(), localized(UIString::arrangementBelow));

    QTest::keyClick(&editor.nameField(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(sectionA().editing().value());
    ASSERT_EQ(deviceA()->arrangements.size(), 1u);
    const DisplayArrangement saved = deviceA()->arrangements.front();
    EXPECT_EQ(saved.name, localized(UIString::arrangementBelow));
    // Dragging changes the place but not what is known about the size, so the layout stays marked
    // as an estimate.
    EXPECT_TRUE(saved.layout.usesEstimatedSize);
    EXPECT_EQ(saved.layout.screens.back().frame, (Rect{0, 982, 1024, 768}));
    EXPECT_EQ(store.pairedDevices().front().arrangements.size(), 1u);
    // The new row, and the choice of arrangements that comes with it.
    EXPECT_TRUE(savedA().row(saved.id));
    EXPECT_TRUE(sectionA().layoutChoice());
    // Saving stores the arrangement and does not apply it.
    EXPECT_THAT(takeMoves(), IsEmpty());
}

TEST_F(ArrangementsPaneTest, ANewArrangementOfAConnectedIPadStartsFromTheLiveDisplays) {
    connect(pairedIPad("A"), 2);
    showPane();
    QTest::mouseClick(&savedA().newButton(), Qt::LeftButton);
    QDialog* sheet = shown(sectionA().editing());
    ASSERT_TRUE(sheet);
    ArrangementEditor& editor = *ArrangementEditor::in(*sheet);
    // The draft starts from the measured layout and not from an estimate, so Use Current has
    // nothing to add and no estimate note is needed.
    EXPECT_TRUE(layout(iPadRight).matches(editor.draft().arrangement.layout));
    EXPECT_EQ(editor.useCurrentReason().reason(), localized(UIString::layoutAlreadyCurrent));
    EXPECT_FALSE(editor.estimateNote().isVisible());
}

TEST_F(ArrangementsPaneTest, WithoutAStartingLayoutNewArrangementTellsWhy) {
    start({.paired = std::vector{pairedIPad("A")}});
    showPane();
    // No display to place the iPad beside.
    displays.remove(builtIn);
    QTest::mouseClick(&savedA().newButton(), Qt::LeftButton);
    EXPECT_FALSE(sectionA().editing().isPresented());
    // The reason comes through the same alert as a failed application, in place of the sheet.
    QDialog* alert = shown(sectionA().applyError());
    ASSERT_TRUE(alert);
    EXPECT_EQ(qobject_cast<QMessageBox*>(alert)->informativeText(),
              localized(UIString::arrangementExtend));
    QTest::mouseClick(button(*alert, localized(UIString::ok)), Qt::LeftButton);
    settle();
    EXPECT_FALSE(sectionA().applyError().value());
}

TEST_F(ArrangementsPaneTest, EditingKeepsTheArrangementAndItsPlace) {
    start({.paired = std::vector{withArrangements()}});
    showPane();
    QTest::mouseClick(&rowA(below).editButton(), Qt::LeftButton);
    QDialog* sheet = shown(sectionA().editing());
    ASSERT_TRUE(sheet);
    ArrangementEditor& editor = *ArrangementEditor::in(*sheet);
    EXPECT_EQ(editor.title().text(), QStringLiteral("Edit Arrangement for iPad A"));
    editor.nameField().selectAll();
    // Replaces the whole name with `left`, which clashes with the other arrangement `Left` because
    // case is ignored. Return must then keep the sheet open.
    QTest::keyClicks(&editor.nameField(), QStringLiteral("left"));
    EXPECT_TRUE(editor.clashMessage().isVisible());
    QTest::keyClick(&editor.nameField(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());

    // Continues the clashing text to `left at the desk`. That name is free, so the same sheet can
    // now be saved.
    QTest::keyClicks(&editor.nameField(), QStringLiteral(" at the desk"));
    QTest::mouseClick(&editor.saveButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(deviceA()->arrangements.size(), 2u);
    // The edited arrangement stays first under its old identifier, and therefore `rowA(below)`
    // still finds its row under the new name.
    EXPECT_EQ(deviceA()->arrangements[0].id, below.id);
    EXPECT_EQ(deviceA()->arrangements[0].name, QStringLiteral("left at the desk"));
    EXPECT_EQ(deviceA()->arrangements[0].layout, below.layout);
    EXPECT_EQ(rowA(below).name().text(), QStringLiteral("left at the desk"));
    EXPECT_EQ(rowA(below).editButton().accessibleName(), QStringLiteral("Edit “left at the desk”"));
}

TEST_F(ArrangementsPaneTest, DeletingAsksFirst) {
    auto a = withArrangements();
    // `Left` is used in two more places, by port 1 and for the next connection, so that deleting
    // it has references to clean up.
    a.arrangementIDsByPort = {{1, left.id}};
    a.nextArrangementID = left.id;
    start({.paired = std::vector{a}});
    showPane();
    QTest::mouseClick(&rowA(left).deleteButton(), Qt::LeftButton);
    QDialog* alert = shown(sectionA().deleting());
    ASSERT_TRUE(alert);
    EXPECT_EQ(qobject_cast<QMessageBox*>(alert)->text(), QStringLiteral("Delete “Left”?"));
    // Return does not destroy anything.
    QTest::keyClick(alert, Qt::Key_Return);
    settle();
    EXPECT_EQ(deviceA()->arrangements.size(), 2u);
    EXPECT_FALSE(sectionA().deleting().value());

    QTest::mouseClick(&rowA(left).deleteButton(), Qt::LeftButton);
    // The first alert has been dismissed, so the pointer is fetched again for the new one.
    alert = shown(sectionA().deleting());
    ASSERT_TRUE(alert);
    QTest::mouseClick(button(*alert, localized(UIString::deleteArrangement)), Qt::LeftButton);
    settle();
    EXPECT_THAT(deviceA()->arrangements, ElementsAre(below));
    // Both references must go along with the arrangement, or the port and the next connection
    // would name one that no longer exists. The port's picker falls back to item 0, no
    // arrangement.
    EXPECT_TRUE(deviceA()->arrangementIDsByPort.empty());
    EXPECT_FALSE(deviceA()->nextArrangementID);
    EXPECT_FALSE(savedA().row(left.id));
    EXPECT_EQ(sectionA().portLayouts()->portPicker(1)->popUp().currentIndex(), 0);
}

TEST_F(ArrangementsPaneTest, AnIPadForgottenOrUnpluggedWhileItsEditorIsOpenDoesNoHarm) {
    connect(withArrangements(), 2);
    showPane();
    QTest::mouseClick(&rowA(below).editButton(), Qt::LeftButton);
    // A QPointer, so that the test can see the sheet being deleted. `editor` refers into that
    // sheet and is not used after the device is forgotten.
    QPointer<QDialog> sheet = shown(sectionA().editing());
    ASSERT_TRUE(sheet);
    ArrangementEditor& editor = *ArrangementEditor::in(*sheet);
    EXPECT_TRUE(editor.useCurrentButton().isEnabled());
    unplug("A");
    // Disconnecting updates the open editor instead of closing it: its draft can still be saved,
    // but there is no live layout to take over.
    EXPECT_EQ(editor.useCurrentReason().reason(), localized(UIString::connectToCaptureLayout));

    coordinator->forgetDevice(fingerprint("A"));
    settle();
    // Forgetting the device removes its section, and the sheet has to go with it, since there is
    // no device left to save to.
    EXPECT_FALSE(sheet);
    EXPECT_TRUE(pane->sections().empty());
    EXPECT_TRUE(pane->pairHint().isVisible());
}

// ---- Port and stand arrangements ----

TEST_F(ArrangementsPaneTest, EachPortAndTheStandHaveTheirArrangement) {
    start({.paired = std::vector{withArrangements()}});
    showPane();
    PortLayoutsGroup& group = *sectionA().portLayouts();
    EXPECT_EQ(group.portPicker(1)->popUp().accessibleName(), localized(UIString::portLeftBack));
    EXPECT_EQ(group.portPicker(3)->popUp().accessibleName(), localized(UIString::portRight));
    EXPECT_EQ(group.help().text(), localized(UIString::standLayoutHelp));

    pick(group.portPicker(1)->popUp(), QStringLiteral("Below"));
    // The map is keyed by port number. Choosing no arrangement erases the entry, so the map
    // becomes empty and holds no null identifier.
    EXPECT_EQ(deviceA()->arrangementIDsByPort, (std::map<std::int64_t, QUuid>{{1, below.id}}));
    pick(group.portPicker(1)->popUp(), localized(UIString::noPortLayout));
    EXPECT_TRUE(deviceA()->arrangementIDsByPort.empty());
    pick(group.standPicker()->popUp(), QStringLiteral("Left"));
    EXPECT_EQ(deviceA()->standArrangementID, left.id);
    EXPECT_EQ(store.pairedDevices().front().standArrangementID, left.id);

    // Plugged into port 2, only port 2 says so; the automatic choice names its arrangement.
    pick(group.portPicker(2)->popUp(), QStringLiteral("Left"));
    plug("A", 2);
    // The mark depends on the connection, so it is checked after time has passed for the iPad to
    // come up on port 2.
    advance(3s);
    EXPECT_FALSE(group.portMark(1)->isVisible());
    EXPECT_TRUE(group.portMark(2)->isVisible());
    EXPECT_FALSE(group.portMark(3)->isVisible());
    // Item 0 stays Automatic but adds the arrangement that Automatic stands for at the moment.
    EXPECT_EQ(sectionA().layoutChoice()->picker().itemText(0), QStringLiteral("Automatic (Left)"));
    unplug("A");
    EXPECT_FALSE(group.portMark(2)->isVisible());
}

TEST_F(ArrangementsPaneTest, TheStandMarkShowsWhileTheMacStandsTilted) {
    bool tilted = true;
    auto a = withArrangements();
    a.standArrangementID = left.id;
    // The reading is posted to the loop and not delivered within the call, so it arrives while the
    // loop runs. `tilted` is captured by reference, and changing it changes the next reading.
    connect(a, 2, {.readTilt = [this, &tilted](std::optional<bool>, auto reading) {
                loop.post([reading = std::move(reading), &tilted] { reading(tilted); });
            }});
    showPane();
    // Tells the coordinator that the settings showing the mark are visible, then has it update its
    // monitoring of the stand. The 10 simulated seconds leave time for readings to arrive.
    coordinator->setLayoutSettingsVisible(true);
    coordinator->updateStandMonitoring();
    advance(10s);
    ASSERT_TRUE(coordinator->standDetected());
    EXPECT_TRUE(sectionA().portLayouts()->standMark()->isVisible());
    // No control is touched here: the mark has to disappear through the regular readings alone.
    tilted = false;
    advance(10s);
    EXPECT_FALSE(sectionA().portLayouts()->standMark()->isVisible());
}

TEST_F(ArrangementsPaneTest, ALongNameEndsInAnEllipsisInEveryPickerThatHasNoRoomForIt) {
    const QString name = QStringLiteral("Beside the Mac on the right-hand side of the desk");
    auto a = withArrangements();
    a.arrangements.front().name = name;
    a.arrangementIDsByPort = {{1, below.id}};
    a.nextArrangementID = below.id;
    start({.paired = std::vector{a}});
    // Applied before the pane exists, so the pickers are measured in the style they are shown in.
    applyControlStyle(window);
    showPane();
    auto* port = qobject_cast<PopUpButton*>(&sectionA().portLayouts()->portPicker(1)->popUp());
    auto* choice = qobject_cast<PopUpButton*>(&sectionA().layoutChoice()->picker());
    // The same name goes through two pickers with different room; the trace tells which one
    // failed.
    for (PopUpButton* picker : {port, choice}) {
        ASSERT_NE(picker, nullptr);
        SCOPED_TRACE(picker->accessibleName().toStdString());
        EXPECT_EQ(picker->currentText(), name) << "what assistive technologies read";
        // `currentText` must keep the full name while the drawn text is shortened, so the two are
        // checked apart.
        const QString shown = picker->shownText();
        EXPECT_TRUE(visibleText(shown).endsWith(QChar(0x2026))) << shown.toStdString();
        // Without its last character, the ellipsis, the drawn text must be a beginning of the
        // name: it is cut at the end and not in the middle. The next check makes sure that it fits
        // the control.
        EXPECT_TRUE(name.startsWith(visibleText(shown).chopped(1)));
        EXPECT_LE(picker->fontMetrics().horizontalAdvance(shown), picker->width());
    }
    EXPECT_LE(port->width(), LayoutPicker::width);
}

TEST_F(ArrangementsPaneTest, WithoutArrangementsThePortAndStandPickersWait) {
    start({.paired = std::vector{pairedIPad("A")}});
    showPane();
    PortLayoutsGroup& group = *sectionA().portLayouts();
    // The pickers exist but are disabled, as there is no arrangement to pick. The help text gives
    // the reason.
    EXPECT_FALSE(group.standPicker()->isEnabled());
    EXPECT_FALSE(group.portPicker(1)->isEnabled());
    EXPECT_EQ(group.help().text(), localized(UIString::portLayoutsEmpty));
}

TEST_F(ArrangementsPaneTest, TheMacsPortsAndStandDecideWhatTheSectionOffers) {
    // `stand` and the list of ports vary independently. An empty `portHelp` means that the section
    // has no group for ports and stand at all.
    struct Case {
        const char* mac;
        ArrangementsHardware hardware;
        bool stand;
        UIString help;
        std::optional<UIString> portHelp;
    };
    start({.paired = std::vector{withArrangements()}});
    const std::vector<Case> cases{
        {"MacBook", macBook(), true, UIString::automaticLayoutHelp, UIString::standLayoutHelp},
        {"ports only",
         {ports->list(), false},
         false,
         UIString::automaticLayoutHelp,
         UIString::portLayoutsHelp},
        {"stand only", {{}, true}, true, UIString::automaticLayoutHelp, UIString::standLayoutHelp},
        {"neither", {}, false, UIString::automaticLayoutFallback, std::nullopt},
    };
    // The stand decides the group's help: `stand only` gets the same text as the full MacBook, and
    // the ports text appears only without a stand. With neither, the help beside the choice
    // changes too.
    for (const auto& [mac, hardware, stand, help, portHelp] : cases) {
        SCOPED_TRACE(mac);
        showPane(hardware);
        EXPECT_EQ(sectionA().layoutChoice()->helpLabel().text(), localized(help));
        PortLayoutsGroup* group = sectionA().portLayouts();
        // Compares the presence of the group with the expected one and stops on a mismatch, so the
        // block below can rely on `portHelp` whenever `group` is set.
        ASSERT_EQ(group != nullptr, portHelp.has_value());
        if (group) {
            EXPECT_EQ(group->standPicker() != nullptr, stand);
            EXPECT_EQ(group->portPicker(1) != nullptr, !hardware.builtInPorts.empty());
            EXPECT_EQ(group->help().text(), localized(*portHelp));
        }
        // Deleting the pane also takes it out of the window's layout, so the next round shows a
        // pane by itself.
        delete pane.data();
    }
}

// ---- What every pane keeps ----

TEST_F(ArrangementsPaneTest, ARefreshKeepsTheFocusAndAnOpenPopUp) {
    start({.paired = std::vector{withArrangements()}});
    showPane();
    // Keyboard focus needs an active window; merely showing it is not enough for `hasFocus`.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QToolButton& edit = rowA(left).editButton();
    edit.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(edit.hasFocus());

    const int writes = settings.writes;
    coordinator->setBlankWhenInactive(false, fingerprint("A"));
    pane->refresh();
    settle();
    // The one write is the changed setting. A further write would mean that refreshing a control
    // was taken for a choice by the user.
    EXPECT_EQ(settings.writes, writes + 1);
    EXPECT_TRUE(edit.hasFocus());
    // The same object and not just an equal one: a rebuilt row would have lost the focus with its
    // old button.
    EXPECT_EQ(&rowA(left).editButton(), &edit);

    QComboBox& popUp = sectionA().portLayouts()->portPicker(1)->popUp();
    popUp.showPopup();
    ASSERT_TRUE(popUp.view()->isVisible());
    coordinator->setBlankWhenInactive(true, fingerprint("A"));
    pane->refresh();
    settle();
    // Refilling or replacing the combo box during the refresh would close the list under the
    // user's pointer.
    EXPECT_TRUE(popUp.view()->isVisible());
    EXPECT_EQ(settings.writes, writes + 2);
    popUp.hidePopup();
}

TEST_F(ArrangementsPaneTest, TheKeyboardReachesEveryControl) {
    auto a = withArrangements();
    // Makes the remembered line visible; its button is among the controls that Tab has to reach,
    // and Tab skips hidden widgets.
    a.nextArrangementID = below.id;
    start({.paired = std::vector{a}});
    showPane();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QComboBox& choice = sectionA().layoutChoice()->picker();
    choice.setFocus(Qt::TabFocusReason);
    std::set<QWidget*> reached;
    // Fourteen controls are expected: four around the list, three in each of two rows, the stand
    // and three ports. Forty presses leave room for other stops and for going round again; the set
    // ignores repeats.
    for (int press = 0; press < 40; ++press) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    std::vector<QWidget*> controls{&choice, &sectionA().layoutChoice()->resetSwitch(),
                                   &savedA().newButton(), &savedA().rememberedButton()};
    for (const auto& arrangement : {below, left}) {
        controls.push_back(&rowA(arrangement).radio());
        controls.push_back(&rowA(arrangement).editButton());
        controls.push_back(&rowA(arrangement).deleteButton());
    }
    controls.push_back(&sectionA().portLayouts()->standPicker()->popUp());
    for (const std::int64_t port : {1, 2, 3}) {
        controls.push_back(&sectionA().portLayouts()->portPicker(port)->popUp());
    }
    for (QWidget* control : controls) {
        EXPECT_TRUE(reached.contains(control)) << control->accessibleName().toStdString();
    }

    // Space chooses the arrangement whose radio button has the focus.
    rowA(left).radio().setFocus(Qt::TabFocusReason);
    // Replaces the remembered `Below`, so the result can't come from the value set at the start.
    QTest::keyClick(&rowA(left).radio(), Qt::Key_Space);
    EXPECT_EQ(deviceA()->nextArrangementID, left.id);
}

TEST_F(ArrangementsPaneTest, AssistiveTechnologiesHearNamesAndHeadingsNotDrawings) {
    start({.paired = std::vector{withArrangements()}});
    showPane();
    const auto role = [](QWidget& widget) {
        return QAccessible::queryAccessibleInterface(&widget)->role();
    };
    EXPECT_EQ(role(sectionA().heading()), QAccessible::Heading);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&sectionA().heading())->text(QAccessible::Name),
              name("A"));
    // The thumbnail is only a drawing. Marked as invisible to assistive technologies, it leaves
    // the row to be known by its name.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&rowA(left).thumbnail())->state().invisible);
    EXPECT_EQ(rowA(left).radio().accessibleName(), QStringLiteral("Left"));
    EXPECT_EQ(rowA(left).deleteButton().accessibleName(), QStringLiteral("Delete “Left”"));
    EXPECT_EQ(sectionA().portLayouts()->standPicker()->popUp().accessibleName(),
              localized(UIString::standLayout));
}

TEST_F(ArrangementsPaneTest, NamesFromOutsideAreShownAsTheyAre) {
    auto a = withArrangements();
    a.displayName = QStringLiteral("<b>A&B</b>");
    // The tags and the ampersand would vanish or change if the name were read as rich text. The
    // 120 letters form one word without a space, which ordinary wrapping between words could not
    // break.
    const QString longName = QStringLiteral("<b>A&B</b> ") + QString(120, QLatin1Char('W'));
    a.arrangements[1].name = longName;
    start({.paired = std::vector{a}});
    showPane();
    // Row 1 belongs to `arrangements[1]`; in the picker the same name is item 2, because Automatic
    // comes first.
    ArrangementRow& row = *savedA().rows()[1];
    EXPECT_EQ(sectionA().heading().text(), QStringLiteral("<b>A&B</b>"));
    EXPECT_EQ(row.name().text(), longName);
    EXPECT_EQ(row.radio().accessibleName(), longName);
    EXPECT_EQ(row.editButton().accessibleName(), QStringLiteral("Edit “%1”").arg(longName));
    EXPECT_EQ(sectionA().layoutChoice()->picker().itemText(2), longName);
    // The long name takes its two lines and ends in an ellipsis, within the pane.
    const QStringList lines = row.name().lines(row.name().width());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<b>A&B</b>")));
    EXPECT_TRUE(visibleText(lines[1]).endsWith(QChar(0x2026)));
    EXPECT_LE(pane->width(), window.width());
    EXPECT_LE(sectionA().layoutChoice()->picker().width(), pane->width());

    QTest::mouseClick(&row.deleteButton(), Qt::LeftButton);
    QDialog* alert = shown(sectionA().deleting());
    ASSERT_TRUE(alert);
    EXPECT_EQ(qobject_cast<QMessageBox*>(alert)->textFormat(), Qt::PlainText);
    // With the break points that let the alert wrap a long word.
    EXPECT_EQ(qobject_cast<QMessageBox*>(alert)->text().remove(QChar(0x200B)),
              QStringLiteral("Delete “%1”?").arg(longName));
}

} // namespace
} // namespace velmora
