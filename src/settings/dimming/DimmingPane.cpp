/*
 * Builds the settings widgets once, then keeps them in step with the shared power settings. The
 * controls get callbacks that read the current preferences, and edits to those go through
 * change(), which assigns an edited copy back to the settings. The signal for that assignment runs
 * refresh(), so a control ends up showing what was stored rather than what was clicked. The power
 * sources are the part whose widgets come and go: their boxes are cached by source identity, and
 * the layout is rebuilt only when the list of blocks or gaps differs from the last one.
 */
#include "settings/dimming/DimmingPane.h"

#include "settings/dimming/DelayPicker.h"
#include "settings/dimming/DimmingRow.h"
#include "settings/dimming/InlineMarkdown.h"
#include "settings/dimming/PowerSourceNameEditor.h"
#include "settings/dimming/PowerSourceRow.h"
#include "ui/Accessibility.h"
#include "ui/ActivityIndicator.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/PopUpButton.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {
namespace {

constexpr int paneSpacing = 12;
/// The target and levels groups hold their content a little closer than the other boxes.
constexpr int groupPadding = 8;
constexpr int sourcesSpacing = 9;
constexpr int sourcesTopPadding = 8;
constexpr int targetSpacing = 3;
constexpr int columnHeaderPadding = 6;
constexpr int levelsHelpTopPadding = 4;
constexpr int checkingSpacing = 6;

/// The heading of a block: headline font, the full width, read out as a heading.
QLabel* sectionHeading(UIString key) {
    QLabel* label = heading(localized(key));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    markAsHeading(*label);
    return label;
}

// The switch has no default label, so a compiler can point out a target that was added but not
// handled. The return after it covers a value outside the enumerators.
QString targetTitle(DimmingTarget target) {
    switch (target) {
    case DimmingTarget::mac:
        return localized(UIString::mac);
    case DimmingTarget::iPad:
        return localized(UIString::iPad);
    case DimmingTarget::both:
        return localized(UIString::bothDisplays);
    }
    return localized(UIString::bothDisplays);
}

// Returns a reference into `values`, so that the caller can assign to the field that belongs to
// the role. It must not be kept longer than `values` lives.
std::int64_t& dimDelayField(PowerPreferences& values, PowerRole role) {
    switch (role) {
    case PowerRole::battery:
        return values.batterySeconds;
    case PowerRole::powerBank:
        return values.powerBankSeconds;
    case PowerRole::wall:
        return values.wallSeconds;
    }
    return values.wallSeconds;
}

/// Sets the role's entry of a per-role map, which is made when it is missing.
void setRoleValue(std::optional<std::map<QString, std::int64_t>>& map, PowerRole role,
                  std::int64_t value) {
    // An empty optional must not be dereferenced, so the map is made first. Entries of other roles
    // are left as they are, and a newly made map holds this one role.
    if (!map) {
        map.emplace();
    }
    (*map)[rawValue(role)] = value;
}

/// A column header of the levels table, over the control of that column.
QLabel* columnHeader(UIString key, int width) {
    QLabel* label = plainLabel(localized(key), TextStyle::callout);
    label->setFont(withWeight(label->font(), QFont::Medium));
    makeSecondary(*label);
    // A width of 0 marks the column that takes the free space: it gets no fixed width and keeps
    // the label's own alignment. Other headers are as wide as the control below them and centred
    // over it.
    if (width > 0) {
        label->setFixedWidth(width);
        label->setAlignment(Qt::AlignCenter);
    }
    return label;
}

// Counts list entries, not identities: an external source that is listed twice counts as two.
int externalSources(const std::vector<SavedPowerSource>& sources) {
    return int(std::ranges::count_if(sources, [](const SavedPowerSource& entry) {
        return entry.source.id.kind == PowerSource::Kind::external;
    }));
}

} // namespace

DimmingPane::DimmingPane(PowerSettings& powerSettings, SettingsSelection& selection,
                         const USBNames& names, QWidget* parent)
    : SettingsPane(parent),
      powerSettings_(powerSettings),
      selection_(selection),
      names_(names),
      renaming_(*this,
                [this](const SavedPowerSource& source, QWidget* parent) {
                    // The callback keeps a copy of the identity, as `source` is a reference that
                    // need not outlive this call. The new name is applied to the preferences as
                    // they are when the callback runs.
                    return PowerSourceNameEditor::makeSheet(
                        source,
                        [this, id = source.source.id](const QString& name) {
                            change(
                                [&](PowerPreferences& values) { values.renameSource(id, name); });
                        },
                        parent);
                }),
      forgetting_(*this, [this](const SavedPowerSource& source, QWidget* parent) {
          return makeForgetAlert(source, parent);
      }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(paneSpacing);
    layout->addWidget(makePowerModeSection());
    layout->addWidget(makeDimmingTargetGroup());
    layout->addWidget(makeLevelsGroup());
    layout->addWidget(makeSourcesSection());
    // A vertical policy of Maximum stops the pane at its size hint, so spare height is not spread
    // between the sections.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // Connected after the four sections are built, because refresh() uses their widgets without
    // checking for null. The direct call below fills in the first values, as no assignment has to
    // happen before the pane is shown.
    connect(&powerSettings_, &PowerSettings::valuesAssigned, this, &DimmingPane::refresh);
    refresh();
}

DimmingPane::~DimmingPane() = default;

// `edit` runs before this method returns and is not stored, which is why callers may capture their
// locals by reference. An edit that touches several fields is still handed over as one assignment.
void DimmingPane::change(const std::function<void(PowerPreferences&)>& edit) {
    PowerPreferences values = powerSettings_.values();
    edit(values);
    // Every assignment is published, so the pane shows what the owner kept even when it
    // refused the change.
    powerSettings_.setValues(std::move(values));
}

// ---- Power mode ----

QWidget* DimmingPane::makePowerModeSection() {
    powerMode_ = new PowerModeSection({
        .title = UIString::powerMode,
        .help =
            [this] {
                return powerSettings_.values().menuOverride ? UIString::manualModeHelp
                                                            : UIString::automaticModeHelp;
            },
        .selection = [this] { return powerSettings_.values().menuOverride; },
        .select =
            [this](const std::optional<PowerRole>& role) {
                // An empty role is the automatic choice, so picking it clears the override.
                change([&](PowerPreferences& values) { values.menuOverride = role; });
            },
        .resetTitle = UIString::resetMode,
        .reset = [this] { return powerSettings_.values().resetOnChange; },
        .setReset =
            [this](bool on) {
                change([&](PowerPreferences& values) { values.resetOnChange = on; });
            },
        .options =
            [this] {
                // The current source's saved role, not the one it would get today.
                const auto& sources = powerSettings_.values().sources;
                // The front entry of the list is the current source. With no source yet there is
                // no role to name, so a fixed text takes its place.
                const QString automaticRole = sources.empty() ? localized(UIString::macBattery)
                                                              : title(sources.front().assignment);
                // The automatic option comes first and carries no role, which is the value of an
                // unset `menuOverride`. Its title names the source's own role even while another
                // one is chosen: with a front source assigned to wall and an override of battery,
                // it still names wall.
                std::vector<PowerModeSection::Option> options = {
                    {localized(UIString::automaticMode, {{"mode", automaticRole}}), std::nullopt}};
                for (const PowerRole role : allPowerRoles) {
                    options.push_back({title(role), role});
                }
                return options;
            },
    });
    powerMode_->setObjectName(QStringLiteral("powerMode"));
    return powerMode_;
}

// ---- Dimming target ----

QWidget* DimmingPane::makeDimmingTargetGroup() {
    target_ = new PopUpButton(localized(UIString::dimmingTarget));
    target_->setObjectName(QStringLiteral("dimmingTarget"));
    for (const DimmingTarget target : allDimmingTargets) {
        // The raw value is stored as item data, so refreshTarget() and the handler below find a
        // target without relying on the position of its item.
        target_->addItem(targetTitle(target), rawValue(target));
    }
    // `activated` is emitted for a user's choice and not for setCurrentIndex(), so refreshTarget()
    // cannot trigger a write through it. It also fires when the current item is picked again,
    // hence the comparison before the change.
    connect(target_, &QComboBox::activated, this, [this](int index) {
        const auto target = dimmingTargetFromRawValue(target_->itemData(index).toString());
        if (target && *target != powerSettings_.values().dimmingTarget()) {
            change([&](PowerPreferences& values) { values.setDimmingTarget(*target); });
        }
        // Runs even when nothing was written, so the pop-up returns to the stored target after a
        // choice that was not taken over.
        refreshTarget();
    });

    devicesLink_ = linkButton(localized(UIString::chooseDimmingDevices));
    devicesLink_->setObjectName(QStringLiteral("chooseDimmingDevices"));
    connect(devicesLink_, &QPushButton::clicked, this,
            [this] { selection_.setPane(SettingsPaneKind::devices); });

    QLabel* title = sectionHeading(UIString::dimmingTarget);
    QWidget* headingLine = row(title, target_);
    // The title takes the free width, which pushes the pop-up to the far end of the line.
    stackLayout(*headingLine).setStretchFactor(title, 1);
    return groupBox(column(Stack{.spacing = targetSpacing, .padding = groupPadding}, headingLine,
                           note(localized(UIString::dimmingIntro)), devicesLink_));
}

void DimmingPane::refreshTarget() {
    // Holds back the signals of the pop-up until the method returns, so showing a stored target
    // does not look like a change to its listeners.
    const QSignalBlocker quiet(target_);
    // findData() gives -1 when no item has the value, and setting that index leaves the pop-up
    // without a selection.
    const int index = target_->findData(rawValue(powerSettings_.values().dimmingTarget()));
    if (target_->currentIndex() != index) {
        target_->setCurrentIndex(index);
    }
}

// ---- Levels and timers ----

QWidget* DimmingPane::makeLevelsGroup() {
    QWidget* header =
        row(Stack{.spacing = DimmingRow::spacing}, columnHeader(UIString::modeColumn, 0),
            columnHeader(UIString::dimBy, DimmingRow::levelWidth),
            columnHeader(UIString::dimAfter, DelayPicker::pickerWidth),
            columnHeader(UIString::goBlackAfter, DelayPicker::pickerWidth));
    // The mode header stretches as the role cell of a DimmingRow does, and the other headers share
    // the row's widths and spacing. Changing one side alone would shift the headers away from
    // their controls.
    stackLayout(*header).setStretchFactor(stackLayout(*header).itemAt(0)->widget(), 1);
    stackLayout(*header).setContentsMargins(0, columnHeaderPadding, 0, columnHeaderPadding);

    QWidget* table = column(Stack{.spacing = 0, .padding = groupPadding},
                            sectionHeading(UIString::levelsAndTimers), header);
    // The callbacks capture `role` by value, as they are used long after the loop has ended.
    // Levels and black delays are stored in optional per-role maps, while the dim delay has a
    // field for each role, hence the two ways of writing below.
    for (const PowerRole role : allPowerRoles) {
        auto* line = new DimmingRow(
            role,
            {.get = [this, role] { return powerSettings_.values().dimmingLevel(role); },
             .set =
                 [this, role](const std::int64_t& level) {
                     change([&](PowerPreferences& values) {
                         setRoleValue(values.dimmingLevels, role, level);
                     });
                 }},
            {.get = [this, role] { return powerSettings_.values().dimDelay(role); },
             .set =
                 [this, role](const std::int64_t& seconds) {
                     change(
                         [&](PowerPreferences& values) { dimDelayField(values, role) = seconds; });
                 }},
            {.get = [this, role] { return powerSettings_.values().blackDelay(role); },
             .set =
                 [this, role](const std::int64_t& seconds) {
                     change([&](PowerPreferences& values) {
                         setRoleValue(values.blackDelays, role, seconds);
                     });
                 }});
        line->setObjectName(QStringLiteral("levels.") + rawValue(role));
        levelRows_.push_back(line);
        stackLayout(*table).addWidget(divider());
        stackLayout(*table).addWidget(line);
    }

    const QString help = localized(UIString::dimmingHelp);
    // Text with unbalanced markers gives no rich text and is shown literally instead. A help text
    // such as "*Dim" would therefore appear with its asterisk.
    const std::optional<QString> richHelp = inlineMarkdownToRichText(help);
    levelsHelp_ = note(richHelp.value_or(help));
    // The format is set explicitly because a label otherwise guesses it from the content, and a
    // plain text that looks like HTML would be read as tags.
    levelsHelp_->setTextFormat(richHelp ? Qt::RichText : Qt::PlainText);
    levelsHelp_->setObjectName(QStringLiteral("levelsHelp"));
    stackLayout(*table).addSpacing(levelsHelpTopPadding);
    stackLayout(*table).addWidget(levelsHelp_);
    return groupBox(table);
}

// ---- Power sources ----

QWidget* DimmingPane::makeSourcesSection() {
    sources_ = new QWidget;
    sourcesLayout_ = new QVBoxLayout(sources_);
    sourcesLayout_->setContentsMargins(0, sourcesTopPadding, 0, 0);
    // No spacing of its own, because the gaps differ from block to block and arrangeSources()
    // inserts them one by one.
    sourcesLayout_->setSpacing(0);

    currentHeading_ = sectionHeading(UIString::currentSource);
    // The blocks become children of `sources_` without being added to its layout; arrangeSources()
    // does that later. Being children also matters for visibility, as that method shows and hides
    // what it finds among them.
    currentHeading_->setParent(sources_);

    QLabel* checkingLabel = plainLabel(localized(UIString::checkingSource), TextStyle::callout);
    makeSecondary(*checkingLabel);
    checking_ =
        row(Stack{.spacing = checkingSpacing}, new ActivityIndicator, checkingLabel, stretch());
    checking_->setAccessibleName(localized(UIString::checkingSource));
    checking_->setParent(sources_);

    overrideText_ = note({});
    overrideText_->setObjectName(QStringLiteral("overrideText"));
    useAutomatic_ = pushButton(localized(UIString::useAutomatic));
    useAutomatic_->setObjectName(QStringLiteral("useAutomatic"));
    setHelp(*useAutomatic_, localized(UIString::useAutomaticHelp));
    connect(useAutomatic_, &QPushButton::clicked, this,
            [this] { change([](PowerPreferences& values) { values.menuOverride.reset(); }); });
    overrideNotice_ = row(overrideText_, useAutomatic_);
    stackLayout(*overrideNotice_).setStretchFactor(overrideText_, 1);
    overrideNotice_->setParent(sources_);

    previousHeading_ = sectionHeading(UIString::previousSources);
    previousHeading_->setParent(sources_);
    sourcesHelp_ = note(localized(UIString::sourcesHelp));
    sourcesHelp_->setObjectName(QStringLiteral("sourcesHelp"));
    sourcesHelp_->setParent(sources_);

    for (QWidget* block : {checking_, overrideNotice_, static_cast<QWidget*>(previousHeading_),
                           static_cast<QWidget*>(sourcesHelp_)}) {
        // These blocks appear only under certain conditions, and a child that is not hidden would
        // show up with its parent before it has a place. The current heading is left out, as
        // refreshSources() always lists it.
        block->hide();
    }
    return sources_;
}

// Returns a copy of the first entry with this identity, so the result stays valid when the list is
// replaced afterwards.
std::optional<SavedPowerSource> DimmingPane::knownSource(const PowerSource::ID& id) const {
    const auto& sources = powerSettings_.values().sources;
    const auto found = std::ranges::find_if(
        sources, [&](const SavedPowerSource& entry) { return entry.source.id == id; });
    return found == sources.end() ? std::nullopt : std::optional(*found);
}

// Finds the cached box of a source or makes it. The reference points into a vector, so it must not
// be used after another box has been added or removed.
DimmingPane::SourceBox& DimmingPane::sourceBox(const SavedPowerSource& entry) {
    const auto found = std::ranges::find_if(
        sourceBoxes_, [&](const SourceBox& box) { return box.id == entry.source.id; });
    if (found != sourceBoxes_.end()) {
        return *found;
    }
    const PowerSource::ID id = entry.source.id;
    // The actions hold the identity and look the entry up when they are used, because the row
    // outlives the list it was made from. A copy of the whole entry would go on showing an old
    // name or role.
    PowerSourceRow::Actions actions{
        .role = {.get =
                     [this, id, fallback = entry.assignment] {
                         const auto known = knownSource(id);
                         // A forgotten source may still be asked for its role until its row is
                         // deleted; it then reports the one it had when the row was made.
                         return known ? known->assignment : fallback;
                     },
                 .set =
                     [this, id](const PowerRole& role) {
                         change([&](PowerPreferences& values) { values.setAssignment(role, id); });
                     }},
        .rename =
            [this, id] {
                // Opens the editor with the entry as it is now, and does nothing when the source
                // has been forgotten.
                if (const auto known = knownSource(id)) {
                    renaming_.set(*known);
                }
            },
        .forget =
            [this, id] {
                if (const auto known = knownSource(id)) {
                    forgetting_.set(*known);
                }
            },
    };
    // The `false` is provisional: refreshSources() calls setEntry() straight after and passes
    // whether the source is the first of the list.
    auto* row = new PowerSourceRow(entry, false, names_, std::move(actions));
    GroupBox* box = groupBox(row);
    box->setParent(sources_);
    // Stays hidden until arrangeSources() has given it a place.
    box->hide();
    sourceBoxes_.push_back({id, box, row});
    return sourceBoxes_.back();
}

std::vector<PowerSourceRow*> DimmingPane::sourceRows() const {
    std::vector<PowerSourceRow*> rows;
    for (const SavedPowerSource& entry : powerSettings_.values().sources) {
        const auto found = std::ranges::find_if(
            sourceBoxes_, [&](const SourceBox& box) { return box.id == entry.source.id; });
        // `sourceBoxes_` is in order of creation, so the order is taken from the preferences. A
        // repeated identity leads to the same row, which is added once: entries A, B, A give the
        // rows of A and B.
        if (found != sourceBoxes_.end() && std::ranges::find(rows, found->row) == rows.end()) {
            rows.push_back(found->row);
        }
    }
    return rows;
}

void DimmingPane::refreshSources() {
    const PowerPreferences& values = powerSettings_.values();
    // Each source once, as the first entry with its identity is the one that every change
    // addresses.
    std::vector<const SavedPowerSource*> listed;
    // Entries A, B, A leave A and B, with the first A. The pointers refer to elements of the list,
    // so they are not kept beyond this call.
    for (const SavedPowerSource& entry : values.sources) {
        if (std::ranges::none_of(listed, [&](const SavedPowerSource* other) {
                return other->source.id == entry.source.id;
            })) {
            listed.push_back(&entry);
        }
    }

    // Sources forgotten since: their rows go, later, as this may run inside one of their clicks.
    std::erase_if(sourceBoxes_, [&](const SourceBox& box) {
        const bool known = std::ranges::any_of(
            listed, [&](const SavedPowerSource* entry) { return entry->source.id == box.id; });
        if (!known) {
            // The box is hidden at once, since it exists until control returns to the event loop.
            // It is also missing from the new blocks, so arrangeSources() notices the difference
            // and drops its old pointer.
            sourcesLayout_->removeWidget(box.box);
            box.box->hide();
            box.box->deleteLater();
        }
        return !known;
    });

    std::vector<QWidget*> blocks = {currentHeading_};
    // Runs parallel to `blocks`: each number is the gap above the block at the same index. add()
    // extends both, so they keep the same length.
    std::vector<int> spaces = {0};
    const auto add = [&](QWidget* block, int space) {
        blocks.push_back(block);
        spaces.push_back(space);
    };
    // An empty list shows the checking indicator alone below the heading, even while a role is
    // chosen by hand.
    if (listed.empty()) {
        add(checking_, sourcesSpacing);
    } else {
        if (values.menuOverride) {
            overrideText_->setText(
                localized(UIString::modeSelected, {{"mode", title(*values.menuOverride)}}));
            add(overrideNotice_, sourcesSpacing);
        }
        for (std::size_t index = 0; index < listed.size(); ++index) {
            SourceBox& box = sourceBox(*listed[index]);
            box.row->setEntry(*listed[index], index == 0);
            // The heading goes in just before the second source, so a single source has none. For
            // A and B without an override, the gaps are 0 above the first heading, 9 above A, 12 +
            // 8 = 20 above the second heading and 9 above B.
            if (index == 1) {
                add(previousHeading_, paneSpacing + sourcesTopPadding);
            }
            add(box.box, sourcesSpacing);
        }
        // Both conditions are needed, as the count includes repeated entries: one external source
        // listed twice counts as 2 but has a single row, and then no help is shown.
        if (listed.size() > 1 && externalSources(values.sources) >= 2) {
            add(sourcesHelp_, paneSpacing);
        }
    }
    arrangeSources(blocks, spaces);
}

void DimmingPane::arrangeSources(const std::vector<QWidget*>& blocks,
                                 const std::vector<int>& spaces) {
    if (blocks != arrangedBlocks_ || spaces != arrangedSpaces_) {
        // Taking the items out of the layout leaves the widgets where they are, with their
        // focus and open pop-ups; only their order changes.
        while (QLayoutItem* item = sourcesLayout_->takeAt(0)) {
            // takeAt() hands the item over to the caller, so it has to be deleted here. An item
            // does not own its widget.
            delete item;
        }
        for (std::size_t index = 0; index < blocks.size(); ++index) {
            if (spaces[index] > 0) {
                sourcesLayout_->addSpacing(spaces[index]);
            }
            sourcesLayout_->addWidget(blocks[index]);
        }
        arrangedBlocks_ = blocks;
        arrangedSpaces_ = spaces;
    }
    // Runs even when the arrangement is unchanged. The children include the layout, which the cast
    // filters out, and may include dialogs, which are windows and must not be hidden along with
    // the blocks.
    for (QObject* child : sources_->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow()) {
            const bool shown = std::ranges::find(blocks, widget) != blocks.end();
            // Asks whether the widget would show if `sources_` did. isVisible() would be false for
            // all of them while the pane itself is hidden.
            if (widget->isVisibleTo(sources_) != shown) {
                widget->setVisible(shown);
            }
        }
    }
}

QDialog* DimmingPane::makeForgetAlert(const SavedPowerSource& source, QWidget* parent) {
    // Copied because the button's action runs later, when `source` may no longer exist.
    const PowerSource::ID id = source.source.id;
    return makeAlert(
        parent,
        {.title = localized(UIString::forgetSource, {{"source", source.displayName()}}),
         .message = localized(UIString::forgetSourceHelp),
         .buttons = {{.title = localized(UIString::forget),
                      .role = AlertButton::Role::destructive,
                      .action =
                          [this, id] {
                              change([&](PowerPreferences& values) { values.forgetSource(id); });
                          }},
                     {.title = localized(UIString::cancel), .role = AlertButton::Role::cancel}}});
}

// ---- Refresh ----

void DimmingPane::refresh() {
    // Runs for an assignment of any field, so the parts must cope with a refresh in which nothing
    // of theirs has changed. refreshTarget() and arrangeSources() compare before they touch their
    // widgets.
    powerMode_->refresh();
    refreshTarget();
    for (DimmingRow* line : levelRows_) {
        line->refresh();
    }
    refreshSources();
}

} // namespace velmora
