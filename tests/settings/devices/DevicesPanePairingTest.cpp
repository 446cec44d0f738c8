// Pairing a new iPad from the Devices pane: what the pairing group says in each state, the Pair
// buttons, the alert when the state moved on before the click, and the note and footer around
// the device boxes.

#include "DevicesPaneFixture.h"
#include "ui/ElidedLabel.h"
#include "ui/Labels.h"

#include <QLabel>

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Answer = SimulatedSidecar::Answer;

// Follows a new iPad through the pairing group: steps while nothing is plugged in, a waiting text
// or Pair buttons once a cable or an offer appears, and a device box after pairing. Two inputs
// drive it, the simulated USB bus and the devices the simulated Sidecar offers, and tests move
// them together or apart to reach a state. The pane keeps widgets that are hidden at the moment,
// so the helpers filter by visibility before they report anything. Positions are compared in the
// pane's own coordinates.
class DevicesPanePairing : public DevicesPaneFixture {
protected:
    // An empty list is not the same as no list. With showPane() alone the coordinator awaits its
    // first pairing and pairs by itself, while with an empty list it leaves the choice to the Pair
    // buttons.
    static std::vector<PairedDevice> nothingPaired() { return {}; }

    /// The Pair buttons on screen, top to bottom.
    std::vector<QPushButton*> pairButtons() const {
        std::vector<QPushButton*> buttons;
        for (QPushButton* button : pane->findChildren<QPushButton*>(QStringLiteral("pairButton"))) {
            if (shows(button)) {
                buttons.push_back(button);
            }
        }
        // findChildren follows the object tree, not the screen, so the buttons are sorted by their
        // height in the pane. Tests rely on this when they take the front one.
        std::ranges::sort(
            buttons, {}, [this](QPushButton* button) { return button->mapTo(pane, QPoint()).y(); });
        return buttons;
    }
    std::vector<QString> pairButtonLabels() const {
        std::vector<QString> labels;
        for (QPushButton* button : pairButtons()) {
            labels.push_back(button->accessibleName());
        }
        return labels;
    }

    std::vector<QString> steps() const {
        std::vector<QString> texts;
        for (SymbolLabel* step : pane->findChildren<SymbolLabel*>(QStringLiteral("pairingStep"))) {
            if (shows(step)) {
                texts.push_back(step->label().text());
            }
        }
        return texts;
    }

    /// The text below the group's heading, for the states that show one.
    QString pairingText() const {
        // Several labels may share this name. The first one on screen counts, and an empty string
        // means that the current state shows no text.
        for (QLabel* label : pane->findChildren<QLabel*>(QStringLiteral("pairingText"))) {
            if (shows(label)) {
                return label->text();
            }
        }
        return {};
    }

    // Mapped to the pane because y() alone is relative to the direct parent, and the widgets
    // compared here can have different parents.
    int top(const char* name) const { return find(name)->mapTo(pane, QPoint()).y(); }
    int top(const QWidget* widget) const { return widget->mapTo(pane, QPoint()).y(); }

    static QString text(UIString key, const TextArguments& arguments = {}) {
        return localized(key, arguments);
    }
    static QString pairLabel(const QString& serial) {
        return text(UIString::pairDevice, {{"device", name(serial)}});
    }
};

TEST_F(DevicesPanePairing, WithNothingPluggedInTheGroupGivesTheThreeSteps) {
    showPane();
    EXPECT_TRUE(coordinator->awaitsFirstPairing());
    EXPECT_TRUE(shows(find("pairingGroup")));
    // The third step is the one that varies: it promises automatic pairing here and asks the user
    // to choose once two devices are on offer.
    EXPECT_THAT(steps(), ElementsAre(text(UIString::pairConnect), text(UIString::pairTrust),
                                     text(UIString::pairAutomatic)));
    EXPECT_FALSE(shows(find("oneDeviceNote")));
    EXPECT_FALSE(shows(find("pairAnother")));
    EXPECT_FALSE(shows(find("deviceBoxes")));

    // Two devices offered over the air: the first iPad is no longer paired by itself.
    framework->offer("B");
    framework->offer("C");
    settle();
    EXPECT_FALSE(coordinator->awaitsFirstPairing());
    EXPECT_THAT(steps(), ElementsAre(text(UIString::pairConnect), text(UIString::pairTrust),
                                     text(UIString::pairChoose, {{"pair", text(UIString::pair)}})));
}

TEST_F(DevicesPanePairing, PairingByHandAddsTheDeviceAndLeavesTheFooter) {
    showPane({.paired = nothingPaired()});
    // B is offered without a cable, whereas A below is plugged in as well as offered.
    framework->offer("B");
    plug("A");
    EXPECT_EQ(pairingText(),
              text(UIString::pairReady, {{"autoConnect", text(UIString::autoConnect)},
                                         {"dimWhenInactive", text(UIString::dimWhenInactive)}}));
    // A stands on top although B was offered first, so the front button clicked next belongs to A.
    EXPECT_THAT(pairButtonLabels(), ElementsAre(pairLabel("A"), pairLabel("B")));

    click(*pairButtons().front());
    ASSERT_THAT(coordinator->pairedDevices(), SizeIs(1));
    EXPECT_EQ(coordinator->pairedDevices().front().sidecarIdentifier, identifier("A"));
    // The new record must join both identities of the same iPad, the Sidecar identifier and the
    // USB fingerprint, since later steps find it by the fingerprint.
    EXPECT_EQ(coordinator->pairedDevices().front().usbFingerprint, fingerprint("A"));
    EXPECT_EQ(store.pairedDevices(), coordinator->pairedDevices());
    EXPECT_FALSE(pane->showsPairingFailed());

    ASSERT_NE(box("A"), nullptr);
    // B is still on offer, yet the group goes: after a first pairing, a device without a cable is
    // left to the footer.
    EXPECT_FALSE(shows(find("pairingGroup")));
    EXPECT_TRUE(shows(find("pairAnother")));
    EXPECT_GT(top("pairAnother"), top(box("A")));
}

TEST_F(DevicesPanePairing, ACandidateShowsItsModelOnlyWhenItSaysMoreThanItsName) {
    showPane({.paired = nothingPaired()});
    plug("A");
    ASSERT_THAT(pairButtons(), SizeIs(1));
    // Kept to prove at the end of each round that the row was updated and not replaced, which
    // would pull the button away from under the pointer.
    QPushButton* const pair = pairButtons().front();

    struct Case {
        Value model;
        std::optional<QString> shown;
    };
    // The model is hidden when it equals the name ("iPad A"), when it is absent and when it is
    // empty; just "iPad Pro" adds something.
    const Case cases[] = {
        {"iPad Pro", "iPad Pro"},
        {"iPad A", std::nullopt},
        {Value(), std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& offered : cases) {
        // The same serial and identifier are offered again with another model, so this is a change
        // to a known candidate and not a second one.
        framework->offer({.serial = "A",
                          .identifier = Value(identifier("A")),
                          .name = name("A"),
                          .model = offered.model});
        settle();
        SCOPED_TRACE(offered.model.asString().value_or("no model").toStdString());
        auto* model = find<ElidedLabel>("candidateModel");
        ASSERT_NE(model, nullptr);
        // The label must exist in all four cases and differ just in visibility, which is why it is
        // looked up without the filter.
        EXPECT_EQ(shows(model), offered.shown.has_value());
        if (offered.shown) {
            EXPECT_EQ(model->fullText(), *offered.shown);
        }
        EXPECT_EQ(find<ElidedLabel>("candidateName")->text(), name("A")) << "shown whole";
        // The same row, redrawn.
        EXPECT_THAT(pairButtons(), ElementsAre(pair));
    }
}

TEST_F(DevicesPanePairing, AStateThatMovedOnBeforeTheClickShowsThePairingFailedAlert) {
    showPane({.paired = nothingPaired()});
    plug("A");
    ASSERT_THAT(pairButtons(), SizeIs(1));
    QPushButton* const pair = pairButtons().front();
    // The iPad goes between the pane's last redraw and the click.
    coordinator->blockSignals(true);
    unplug("A");
    // Qt drops blocked signals and does not deliver them later, so the pane still shows the Pair
    // button for an iPad that is gone.
    coordinator->blockSignals(false);
    const int writes = settings.writes;

    click(*pair);
    EXPECT_TRUE(pane->showsPairingFailed());
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->text(), text(UIString::pairingFailed));
    EXPECT_EQ(alert()->informativeText(), text(UIString::pairingChanged));
    // The click has to be judged by the coordinator's present state, not by what the pane last
    // drew: nothing is paired and nothing is written.
    EXPECT_THAT(coordinator->pairedDevices(), IsEmpty());
    EXPECT_EQ(settings.writes, writes);

    QTest::keyClick(alert(), Qt::Key_Escape);
    EXPECT_FALSE(pane->showsPairingFailed());
    EXPECT_EQ(alert(), nullptr);
    // With the alert closed, the group has caught up with the missed change and is back at the
    // three steps without a button.
    EXPECT_THAT(steps(), SizeIs(3));
    EXPECT_THAT(pairButtons(), IsEmpty());
}

TEST_F(DevicesPanePairing, TheGroupFollowsANewIPadFromCableToSidecar) {
    showPane({.paired = nothingPaired()});
    // Goes to the USB bus directly, unlike the fixture's plug, so Sidecar does not offer the iPad
    // yet and the group has to wait.
    usb->plug("A", 1);
    settle();
    EXPECT_EQ(pairingText(), text(UIString::pairWaiting, {{"refresh", text(UIString::refresh)}}));
    EXPECT_THAT(steps(), IsEmpty());

    framework->offer("B");
    usb->plug("B", 2);
    settle();
    EXPECT_EQ(pairingText(), text(UIString::pairMultiple));
    // With two new iPads on cables, the group asks for a single one and does not let the user
    // guess which offer belongs to which.
    EXPECT_THAT(pairButtons(), IsEmpty()) << "although Sidecar offers a device";

    // B leaves both the bus and the offers before A is offered, so that exactly one candidate
    // remains.
    usb->unplug("B");
    framework->withdraw("B");
    framework->offer("A");
    settle();
    EXPECT_THAT(pairButtonLabels(), ElementsAre(pairLabel("A")));

    unplug("A");
    EXPECT_THAT(steps(), SizeIs(3));
    EXPECT_THAT(pairButtons(), IsEmpty());
}

TEST_F(DevicesPanePairing, AnUnusableSidecarIsShownWithItsOwnReason) {
    showPane({.sidecar = {.framework = false}});
    plug("A");
    // The expected text below reads this optional error, so its presence is asserted first.
    ASSERT_TRUE(coordinator->sidecar().availabilityError());
    EXPECT_EQ(pairingText(),
              text(UIString::sidecarUnavailable,
                   {{"reason", coordinator->sidecar().availabilityError()->errorDescription()}}));
    // The plugged iPad gets no button, because pairing needs a usable Sidecar.
    EXPECT_THAT(pairButtons(), IsEmpty());
}

TEST_F(DevicesPanePairing, AnUnreadableIPadAndAFirstPairingUnderWayAreExplained) {
    showPane();
    auto properties = SimulatedUSB::iPad("C");
    // The serial number stands under two keys. Both have to go, or the iPad could still be
    // identified by the other.
    properties.erase("USB Serial Number");
    properties.erase("kUSBSerialNumberString");
    const auto registryID = usb->attach(properties, 1);
    ASSERT_TRUE(registryID);
    settle();
    EXPECT_EQ(pairingText(), text(UIString::unreadableIdentity));

    usb->detach(*registryID);
    // Holds the automatic first pairing open so that its progress can be seen. No Pair button is
    // clicked in this test.
    answer(Answer::hang());
    plug("A");
    advance(4s);
    ASSERT_TRUE(coordinator->manualOperation());
    EXPECT_TRUE(shows(find("pairingProgress")));
    // While pairing is under way, the group repeats the application's status and has no wording of
    // its own. The next line rules out that both are empty.
    EXPECT_EQ(pairingText(), coordinator->status().text());
    EXPECT_FALSE(pairingText().isEmpty());

    answer(Answer::ok());
    // The ok answer completes the held request: the device is stored, the group goes and the box
    // takes its place.
    EXPECT_THAT(coordinator->pairedDevices(), SizeIs(1));
    EXPECT_FALSE(shows(find("pairingGroup")));
    EXPECT_NE(box("A"), nullptr);
}

TEST_F(DevicesPanePairing, TheNoteShowsForTwoDevicesAndTheFooterOnlyWithoutTheGroup) {
    showPane({.paired = std::vector{pairedIPad("A"), pairedIPad("B", 1)}});
    EXPECT_TRUE(shows(find("oneDeviceNote")));
    EXPECT_EQ(find<QLabel>("oneDeviceNote")->text(), text(UIString::oneDevice));
    EXPECT_FALSE(shows(find("pairingGroup")));
    EXPECT_TRUE(shows(find("pairAnother")));
    EXPECT_LT(top("oneDeviceNote"), top(box("A")));
    EXPECT_LT(top(box("A")), top(box("B")));

    // A new iPad: the group comes back above the note, and the footer goes.
    plug("C");
    // Group and footer replace each other, even with two devices already paired.
    EXPECT_TRUE(shows(find("pairingGroup")));
    EXPECT_FALSE(shows(find("pairAnother")));
    EXPECT_LT(top("pairingGroup"), top("oneDeviceNote"));

    unplug("C");
    // C is unplugged first, since its group would hide the footer. Dropping from two devices to
    // one then removes the note but keeps the footer.
    coordinator->forgetDevice(fingerprint("B"));
    EXPECT_FALSE(shows(find("oneDeviceNote")));
    EXPECT_EQ(box("B"), nullptr);
    EXPECT_TRUE(shows(find("pairAnother")));
}

} // namespace
} // namespace velmora
