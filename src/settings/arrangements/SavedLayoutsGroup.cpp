/*
 * Shows a device's saved arrangements as rows under a title, a button for a new one and a line of
 * status text. The section and the coordinator hold the data; refresh() reads them, picks the
 * message, and brings the rows in line with the device's list, reusing the widgets of arrangements
 * that are still there. Clicks go the other way, from a row or button to the section or
 * coordinator. Rows are matched by id, and their place in the layout is counted from the fixed
 * widgets above them, so those must be added first.
 */
#include "settings/arrangements/SavedLayoutsGroup.h"

#include "coordinator/AutoConnectCoordinator.h"
#include "settings/arrangements/ArrangementRadio.h"
#include "settings/arrangements/DeviceArrangements.h"
#include "settings/arrangements/LayoutPreview.h"
#include "ui/Accessibility.h"
#include "ui/ActivityIndicator.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/WrappedText.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

/// Inside the group box, and between the group's lines and rows.
constexpr int padding = 8;
constexpr int lineSpacing = 12;
constexpr int rowSpacing = 12;
constexpr int nameLines = 2;
constexpr int nameSpacing = 3;

/// A plain area that takes a click on its whole rectangle: the press and the release inside it.
class ClickArea : public QWidget {
public:
    explicit ClickArea(std::function<void()> clicked) : clicked_(std::move(clicked)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Each press sets this anew, so a press of another button during a left press cancels the
        // click.
        pressed_ = event->button() == Qt::LeftButton;
        // Accepting the event keeps it from going on to the parent widget.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click = pressed_ && event->button() == Qt::LeftButton &&
                           rect().contains(event->position().toPoint());
        // Cleared before the callback runs, so the area is already back at rest whatever the
        // callback sets off.
        pressed_ = false;
        event->accept();
        if (click && clicked_) {
            clicked_();
        }
    }

private:
    std::function<void()> clicked_;
    bool pressed_ = false;
};

QString named(UIString key, const QString& name) {
    return localized(key, {{QStringLiteral("name"), name}});
}

// The test asks whether the widget would show if its parent did. isVisible() would be false for
// every widget of a group that is off screen, and the comparison would then be wrong for those
// already set to show.
void setVisibleIfChanged(QWidget& widget, bool visible) {
    if (widget.isVisibleTo(widget.parentWidget()) != visible) {
        widget.setVisible(visible);
    }
}

void setTextIfChanged(QLabel& label, const QString& text) {
    if (label.text() != text) {
        label.setText(text);
        label.setAccessibleName(text);
    }
}

/// The name and help tag of an icon-only button.
void setButtonLabel(QToolButton& button, const QString& label) {
    // The accessible name also serves as the record of the label set last, so the help tag must be
    // changed along with it.
    if (button.accessibleName() != label) {
        button.setAccessibleName(label);
        setHelp(button, label);
    }
}

} // namespace

// ---- A row ----

ArrangementRow::ArrangementRow(DeviceArrangements& section, const DisplayArrangement& arrangement,
                               QWidget* parent)
    : QWidget(parent), section_(section), arrangement_(arrangement) {
    setObjectName(arrangement.id.toString(QUuid::WithoutBraces));
    radio_ = new ArrangementRadio;

    thumbnail_ = new LayoutPreview;
    thumbnail_->setFixedSize(thumbnailSize);
    thumbnail_->setSidecarName(section.device().displayName);
    // The name beside it says what it shows.
    hideFromAccessibility(*thumbnail_);
    // Mouse events pass through the thumbnail, and likewise the texts below, to the ClickArea
    // around them; without this a child could take the press and the row would not be chosen.
    thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);

    name_ = new WrappedText(arrangement.name,
                            withWeight(velmora::font(TextStyle::body), QFont::Medium), nameLines);
    otherDisplays_ = note(localized(UIString::arrangementOtherDisplays));
    otherDisplays_->setWordWrap(false);
    otherDisplays_->setAttribute(Qt::WA_TransparentForMouseEvents);
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* text = column(Stack{.spacing = nameSpacing}, name_, otherDisplays_);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    progress_ = new ActivityIndicator;

    summary_ = new ClickArea([this] { summaryClicked(); });
    auto* summaryLayout = new QHBoxLayout(summary_);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->setSpacing(rowSpacing);
    summaryLayout->addWidget(thumbnail_, 0, Qt::AlignVCenter);
    summaryLayout->addWidget(text, 1, Qt::AlignVCenter);
    summaryLayout->addWidget(progress_, 0, Qt::AlignVCenter);
    summary_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    edit_ =
        iconButton(QStringLiteral("pencil"), named(UIString::editLayoutNamed, arrangement.name));
    delete_ =
        iconButton(QStringLiteral("trash"), named(UIString::deleteLayoutNamed, arrangement.name));
    // Both buttons read arrangement_ at the time of the click, so they act on what display()
    // stored last and not on the arrangement the row was made with.
    connect(edit_, &QToolButton::clicked, this, [this] { section_.edit(arrangement_); });
    connect(delete_, &QToolButton::clicked, this, [this] { section_.askToDelete(arrangement_); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    layout->addWidget(radio_, 0, Qt::AlignVCenter);
    layout->addWidget(summary_, 1);
    layout->addWidget(edit_, 0, Qt::AlignVCenter);
    layout->addWidget(delete_, 0, Qt::AlignVCenter);
}

void ArrangementRow::display(const DisplayArrangement& arrangement, const State& state) {
    arrangement_ = arrangement;
    // Kept for summaryClicked(), which has no other way to know whether a click may choose this
    // row.
    state_ = state;
    const QUuid id = arrangement.id;
    // The callback holds the section and the id, not the row, so it does not depend on the row or
    // on the reference passed in here.
    radio_->setValues(arrangement.name, state.isCurrent,
                      [section = &section_, id] { section->selectArrangement(id); });
    // While arrangement A is being applied, the radio buttons of the others are off, but A's own
    // stays on if A is compatible.
    radio_->setEnabled(state.compatible && !state.otherPending);

    thumbnail_->setDisplayLayout(arrangement.layout);
    thumbnail_->setSidecarName(section_.device().displayName);
    name_->setText(arrangement.name);
    // The note on other displays needs a measurement to back it: an incompatible row without a
    // live layout shows no note.
    setVisibleIfChanged(*otherDisplays_, !state.compatible && state.hasLiveLayout);
    setVisibleIfChanged(*progress_, state.isPending);
    const QString switching = named(UIString::switchingArrangement, arrangement.name);
    if (progress_->accessibleName() != switching) {
        progress_->setAccessibleName(switching);
    }

    setButtonLabel(*edit_, named(UIString::editLayoutNamed, arrangement.name));
    setButtonLabel(*delete_, named(UIString::deleteLayoutNamed, arrangement.name));
    // An arrangement can be neither edited nor deleted while it is being applied; the other rows
    // keep their buttons.
    edit_->setEnabled(!state.isPending);
    delete_->setEnabled(!state.isPending);
}

void ArrangementRow::summaryClicked() {
    // The area takes clicks in any state, so the test is made here: a click on the current
    // arrangement or on one that does not fit does nothing.
    if (state_.compatible && !state_.isCurrent) {
        section_.selectArrangement(arrangement_.id);
    }
}

// ---- The group ----

SavedLayoutsGroup::SavedLayoutsGroup(DeviceArrangements& section, QWidget* parent)
    : QWidget(parent), section_(section) {
    QLabel* title = heading(localized(UIString::savedLayouts));
    markAsHeading(*title);
    newButton_ = pushButton(QStringLiteral("plus"), localized(UIString::newArrangement));
    connect(newButton_, &QPushButton::clicked, this, [this] { section_.newArrangement(); });

    extendNote_ = note(localized(UIString::arrangementExtend));

    rememberedText_ = plainLabel({}, TextStyle::callout);
    rememberedText_->setWordWrap(true);
    rememberedButton_ = linkButton(localized(UIString::useAutomatic));
    connect(rememberedButton_, &QPushButton::clicked, this, [this] {
        // An empty arrangement clears the remembered one. The refresh has to follow it, so that
        // the line is worked out from the new state.
        section_.coordinator().setNextArrangement(std::nullopt, section_.fingerprint());
        section_.refresh();
    });
    // The namespace is spelled out because inside this class the plain name row means the member
    // that looks up a row by id.
    rememberedLine_ = velmora::row(Stack{.spacing = 8}, rememberedText_, rememberedButton_);
    stackLayout(*rememberedLine_).setStretchFactor(rememberedText_, 1);

    statusText_ = note({});

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(padding, padding, padding, padding);
    layout_->setSpacing(lineSpacing);
    layout_->addWidget(velmora::row(title, stretch(), newButton_));
    layout_->addWidget(extendNote_);
    layout_->addWidget(rememberedLine_);
    layout_->addWidget(statusText_);
    // Four widgets stand above the rows, at indexes 0 to 3, so this is 4 and the arrangement at
    // index 2 belongs at layout index 6. Another fixed widget must be added before this line to be
    // counted.
    rowsStart_ = layout_->count();
    refresh();
}

// Goes through the device's list because the map is sorted by id. An arrangement that has no row
// yet is left out.
std::vector<ArrangementRow*> SavedLayoutsGroup::rows() const {
    std::vector<ArrangementRow*> ordered;
    for (const auto& arrangement : section_.device().arrangements) {
        if (ArrangementRow* found = row(arrangement.id)) {
            ordered.push_back(found);
        }
    }
    return ordered;
}

ArrangementRow* SavedLayoutsGroup::row(const QUuid& id) const {
    const auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

void SavedLayoutsGroup::refresh() {
    const PairedDevice& device = section_.device();
    const bool connected = section_.isConnected();
    const bool measured = section_.liveLayout().has_value();
    const bool pending = section_.pendingArrangementID().has_value();

    // Without a connection the button is always on. With one, nothing may be pending, and there
    // must be a measurement or at least one saved arrangement: connected, unmeasured and with an
    // empty list, it is off.
    newButton_->setEnabled(!connected || (!pending && (measured || !device.arrangements.empty())));
    setVisibleIfChanged(*extendNote_, connected && !measured);
    showMessage(section_.coordinator().rememberedArrangement(device));
    showRows();
}

void SavedLayoutsGroup::showMessage(const std::optional<DisplayArrangement>& remembered) {
    const PairedDevice& device = section_.device();
    const bool connected = section_.isConnected();
    const auto pending = section_.pendingArrangementID();
    // An empty pending id differs from any remembered id, so the line shows when nothing is being
    // applied. Once the remembered arrangement itself is being applied, the code goes on to the
    // status text instead.
    if (remembered && pending != remembered->id) {
        UIString text = UIString::arrangementRemembered;
        if (connected) {
            // While connected, the text depends on whether the remembered arrangement is the one
            // that failed. Offline, it depends on the device's reset setting.
            const bool failed = section_.coordinator().failedArrangementID() == remembered->id;
            text = failed ? UIString::arrangementRetry : UIString::arrangementWaiting;
        } else if (device.resetLayoutOnDisconnect) {
            text = UIString::arrangementQueued;
        }
        setTextIfChanged(*rememberedText_, named(text, remembered->name));
        // Only the wording differs; the button does the same in both cases.
        const QString button =
            localized(connected ? UIString::clearArrangement : UIString::useAutomatic);
        if (rememberedButton_->accessibleName() != button) {
            rememberedButton_->setText(buttonTitle(button));
            rememberedButton_->setAccessibleName(button);
        }
        setVisibleIfChanged(*rememberedLine_, true);
        // The remembered line and the status text take turns: each path through this method hides
        // at least one of them.
        setVisibleIfChanged(*statusText_, false);
        return;
    }
    setVisibleIfChanged(*rememberedLine_, false);
    // Without a measurement the note on extending the desktop stands alone.
    if (connected && !section_.liveLayout()) {
        setVisibleIfChanged(*statusText_, false);
        return;
    }
    UIString text = UIString::arrangementOffline;
    // An empty list comes first, so the introduction is shown whether or not the iPad is
    // connected.
    if (device.arrangements.empty()) {
        text = UIString::arrangementsIntro;
    } else if (connected) {
        text = UIString::arrangementOnline;
    }
    setTextIfChanged(*statusText_, localized(text));
    setVisibleIfChanged(*statusText_, true);
}

void SavedLayoutsGroup::showRows() {
    const PairedDevice& device = section_.device();
    const bool connected = section_.isConnected();
    const auto& live = section_.liveLayout();
    const auto pending = section_.pendingArrangementID();
    const auto current = section_.coordinator().currentArrangementID(device, live);

    // Rows of arrangements that are gone go; their buttons may be the ones being clicked.
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (std::ranges::none_of(device.arrangements, [&](const auto& arrangement) {
                return arrangement.id == entry->first;
            })) {
            // Hidden at once, because deleteLater() leaves the widget alive until control is back
            // in the event loop. The row is a child of the entry and goes with it.
            entry->second->hide();
            entry->second->deleteLater();
            // The key is read from the entry, so this must come before the entry itself is erased.
            rows_.erase(entry->first);
            entry = entries_.erase(entry);
        } else {
            ++entry;
        }
    }

    bool orderChanged = false;
    for (std::size_t index = 0; index < device.arrangements.size(); ++index) {
        const DisplayArrangement& arrangement = device.arrangements[index];
        // This test must come before entries_ is read with [], which would add a null widget for
        // an unknown id.
        if (!entries_.contains(arrangement.id)) {
            auto* made = new ArrangementRow(section_, arrangement);
            rows_[arrangement.id] = made;
            entries_[arrangement.id] = column(Stack{.spacing = lineSpacing}, divider(), made);
            orderChanged = true;
        } else if (layout_->indexOf(entries_[arrangement.id]) != rowsStart_ + int(index)) {
            // An entry waiting for deletion still holds its place in the layout. If the first of
            // three goes, the other two are found at 5 and 6 where 4 and 5 are expected, so they
            // are added again; they move up once the old entry is deleted.
            orderChanged = true;
        }
        // Every row is updated, even if the order stays the same, since names, layouts and states
        // can change without it.
        rows_[arrangement.id]->display(
            arrangement, {.isCurrent = current == arrangement.id,
                          .compatible = !connected || arrangement.layout.isCompatible(live),
                          .isPending = pending == arrangement.id,
                          .otherPending = pending.has_value() && pending != arrangement.id,
                          .hasLiveLayout = live.has_value()});
    }
    if (!orderChanged) {
        return;
    }
    // Taken out and put back in the device's order, each row stays the widget it was.
    for (const auto& arrangement : device.arrangements) {
        // Removing an entry from the layout neither deletes nor hides it, and does nothing for one
        // just made that was not in the layout yet. All are taken out before the first is put
        // back, as addWidget() appends at the end.
        layout_->removeWidget(entries_[arrangement.id]);
    }
    for (const auto& arrangement : device.arrangements) {
        layout_->addWidget(entries_[arrangement.id]);
        // Off screen, the rows are shown with the group, laid out once at its width.
        if (isVisible()) {
            entries_[arrangement.id]->show();
        }
    }
}

} // namespace velmora
