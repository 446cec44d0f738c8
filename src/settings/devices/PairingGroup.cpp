/*
 * Draws a block that either explains how to pair an iPad or lists the devices to pair with, from
 * the facts handed to refresh. A state of another kind than the one on screen gets new widgets;
 * after that, and for a state of the same kind, texts and candidate rows are updated in place. The
 * pointers to inner widgets are set just for the kinds of content that have them, and the code
 * that fills them checks for null. A click on a candidate's button passes its identifier, together
 * with the last stored fingerprint, to the callback given at construction.
 */
#include "settings/devices/PairingGroup.h"

#include "model/UIString.h"
#include "support/Overloaded.h"
#include "ui/ActivityIndicator.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Palette.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <set>
#include <utility>
#include <variant>

namespace velmora {

/// One device that Sidecar offers: its name, its model when that says more, and Pair.
class PairingCandidateRow : public QWidget {
public:
    explicit PairingCandidateRow(std::function<void(const QString& identifier)> pair) {
        setObjectName(QStringLiteral("pairingCandidate"));
        name_ = new ElidedLabel;
        name_->setObjectName(QStringLiteral("candidateName"));
        name_->setFont(withWeight(velmora::font(TextStyle::body), QFont::Medium));
        model_ = new ElidedLabel;
        model_->setObjectName(QStringLiteral("candidateModel"));
        model_->setFont(velmora::font(TextStyle::body));
        makeSecondary(*model_);
        button_ = pushButton(localized(UIString::pair));
        button_->setObjectName(QStringLiteral("pairButton"));
        // The identifier is read at the moment of the click, so refresh can give the row new
        // values without connecting the button again.
        connect(button_, &QPushButton::clicked, this,
                [this, pair = std::move(pair)] { pair(identifier_); });

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(rowSpacing);
        layout->addWidget(divider());
        layout->addWidget(row(Stack{.spacing = nameSpacing}, name_, model_, stretch(), button_));
    }

    const QString& identifier() const { return identifier_; }

    void refresh(const SidecarDeviceDescriptor& candidate) {
        identifier_ = candidate.identifier;
        name_->setFullText(candidate.name);
        // A missing or empty model is hidden, and so is one that repeats the name: for the name
        // "iPad Pro" and the model "iPad Pro" the row shows the text once.
        const bool showsModel =
            candidate.model && !candidate.model->isEmpty() && *candidate.model != candidate.name;
        model_->setFullText(showsModel ? *candidate.model : QString());
        model_->setHidden(!showsModel);
        const QString label = localized(UIString::pairDevice, {{"device", candidate.name}});
        if (button_->accessibleName() != label) {
            button_->setAccessibleName(label);
        }
    }

private:
    static constexpr int rowSpacing = 10;
    static constexpr int nameSpacing = 8;

    // Empty until the first refresh; showCandidates keeps it equal to the row's key in the map.
    QString identifier_;
    ElidedLabel* name_;
    ElidedLabel* model_;
    QPushButton* button_;
};

namespace {

constexpr int progressSpacing = 6;

// The vertical policy makes the height hint a lower bound, so a layout does not squeeze the label
// below the hinted height.
QLabel* wrappingLabel() {
    QLabel* label = plainLabel();
    label->setObjectName(QStringLiteral("pairingText"));
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

/// A numbered step of the instructions, its number in the accent colour beside the first line.
SymbolLabel* step(const char* symbol, const QString& text) {
    auto* label = new SymbolLabel(QString::fromLatin1(symbol), text);
    label->setObjectName(QStringLiteral("pairingStep"));
    label->setSymbolColor(accentColor);
    label->label().setWordWrap(true);
    label->layout()->setAlignment(&label->symbol(), Qt::AlignTop);
    return label;
}

// Accepts null. The widget vanishes at once but is destroyed later, from the event loop, so a
// QPointer to it stays non-null after this call and the caller has to reset or overwrite it.
void discard(QWidget* widget) {
    if (widget) {
        widget->hide();
        // It may hold the button whose click led here.
        widget->deleteLater();
    }
}

} // namespace

// Builds just the heading. With no content and no recorded kind, the first refresh is sure to
// build the rest.
PairingGroup::PairingGroup(Pair pair, QWidget* parent) : QWidget(parent), pair_(std::move(pair)) {
    setObjectName(QStringLiteral("pairingGroup"));
    auto* title = new SymbolLabel(QStringLiteral("plus.circle"), localized(UIString::pairIPad),
                                  TextStyle::headline);
    title->setObjectName(QStringLiteral("pairingHeading"));
    title->setSymbolColor(accentColor);
    column_ = column(Stack{.spacing = GroupBox::spacing, .padding = GroupBox::padding}, title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(groupBox(column_));
}

// Defined here because the row class that the map points to is merely declared in the header.
PairingGroup::~PairingGroup() = default;

void PairingGroup::refresh(const Facts& facts) {
    // An empty kind compares unequal to every index, which covers the first call. The second test
    // rebuilds content that was destroyed while the kind stayed the same.
    if (kind_ != facts.state.value.index() || !content_) {
        replaceContent(facts);
    }
    // Runs after a rebuild too, since replaceContent leaves the changing texts empty and the
    // candidate list without rows.
    std::visit(
        Overloaded{
            [&](const PairingState::Unavailable& unavailable) {
                setText(localized(UIString::sidecarUnavailable, {{"reason", unavailable.message}}));
            },
            [&](const PairingState::ConnectIPad&) {
                // Steps 1 and 2 are fixed when the content is built; just the last step depends on
                // the facts.
                if (lastStep_) {
                    lastStep_->setText(facts.awaitsFirstPairing
                                           ? localized(UIString::pairAutomatic)
                                           : localized(UIString::pairChoose,
                                                       {{"pair", localized(UIString::pair)}}));
                }
            },
            [&](const PairingState::InProgress&) { setText(facts.status); },
            [&](const PairingState::MultipleIPads&) { setText(localized(UIString::pairMultiple)); },
            [&](const PairingState::UnreadableIdentity&) {
                setText(localized(UIString::unreadableIdentity));
            },
            [&](const PairingState::WaitingForSidecar&) {
                setText(
                    localized(UIString::pairWaiting, {{"refresh", localized(UIString::refresh)}}));
            },
            [&](const PairingState::Ready& ready) {
                setText(localized(UIString::pairReady,
                                  {{"autoConnect", localized(UIString::autoConnect)},
                                   {"dimWhenInactive", localized(UIString::dimWhenInactive)}}));
                showCandidates(ready);
            },
        },
        facts.state.value);
}

// Sets up the widgets for the kind of state in the facts and leaves their changing texts to
// refresh, which calls it first.
void PairingGroup::replaceContent(const Facts& facts) {
    discard(content_);
    // Reset by hand because the old widgets still exist until their deferred deletion, and these
    // pointers would go on naming them. The rows in the map belong to the old content as well, so
    // a later return to Ready starts with new ones.
    text_ = nullptr;
    lastStep_ = nullptr;
    candidateList_ = nullptr;
    candidates_.clear();
    kind_ = facts.state.value.index();

    QWidget* content =
        std::visit(Overloaded{
                       [&](const PairingState::ConnectIPad&) -> QWidget* {
                           lastStep_ = step("3.circle.fill", {});
                           return column(Stack{.spacing = GroupBox::spacing}, divider(),
                                         step("1.circle.fill", localized(UIString::pairConnect)),
                                         step("2.circle.fill", localized(UIString::pairTrust)),
                                         lastStep_.data());
                       },
                       [&](const PairingState::InProgress&) -> QWidget* {
                           text_ = wrappingLabel();
                           auto* spinner = new ActivityIndicator;
                           spinner->setObjectName(QStringLiteral("pairingProgress"));
                           QWidget* line =
                               row(Stack{.spacing = progressSpacing}, spinner, text_.data());
                           // The text takes the width that the spinner leaves. The factor can be
                           // set only once the label is in the line's layout.
                           stackLayout(*line).setStretchFactor(text_, 1);
                           return line;
                       },
                       [&](const PairingState::Ready&) -> QWidget* {
                           text_ = wrappingLabel();
                           candidateList_ = column(Stack{.spacing = GroupBox::spacing});
                           return column(Stack{.spacing = GroupBox::spacing}, text_.data(),
                                         candidateList_.data());
                       },
                       [&](const auto&) -> QWidget* {
                           // Serves the kinds that consist of one text. A kind added to the
                           // variant would land here without an error, but refresh has no such
                           // catch-all and needs a case of its own for it.
                           text_ = wrappingLabel();
                           return column(text_.data());
                       },
                   },
                   facts.state.value);
    content->setObjectName(QStringLiteral("pairingContent"));
    content_ = content;
    stackLayout(*column_).addWidget(content);
    // At once rather than when the layout gets to it, so that the group never shows empty.
    content->show();
}

// Does nothing for content without a text label, and leaves the label alone when the text is
// unchanged.
void PairingGroup::setText(const QString& text) {
    if (text_ && text_->text() != text) {
        text_->setText(text);
        text_->setAccessibleName(text);
    }
}

// Matches the rows to the candidates by identifier in two passes: first drop the rows no longer
// offered, then walk the candidates in order, creating or moving rows. With rows A, B, C and
// candidates C, A, A, D, B is dropped, C moves from place 1 to 0, A already stands at 1, the
// second A is skipped and D is created at 2.
void PairingGroup::showCandidates(const PairingState::Ready& ready) {
    if (!candidateList_) {
        return;
    }
    // The rows read this member when clicked, so rows kept from an earlier state also pass on the
    // new fingerprint.
    fingerprint_ = ready.fingerprint;
    QBoxLayout& list = stackLayout(*candidateList_);

    std::set<QString> offered;
    for (const SidecarDeviceDescriptor& candidate : ready.candidates) {
        offered.insert(candidate.identifier);
    }
    for (auto entry = candidates_.begin(); entry != candidates_.end();) {
        if (!offered.contains(entry->first) || !entry->second) {
            // Taken out of the layout now, as deletion comes later and the row would still count
            // in the positions compared below.
            list.removeWidget(entry->second);
            discard(entry->second);
            entry = candidates_.erase(entry);
        } else {
            ++entry;
        }
    }

    // Counts placed rows rather than candidates, so a skipped duplicate leaves no gap.
    int position = 0;
    std::set<QString> placed;
    for (const SidecarDeviceDescriptor& candidate : ready.candidates) {
        // A device listed twice is offered once.
        if (!placed.insert(candidate.identifier).second) {
            continue;
        }
        // For a new identifier this adds a null entry, which the next test takes as the sign to
        // create the row.
        QPointer<PairingCandidateRow>& candidateRow = candidates_[candidate.identifier];
        if (!candidateRow) {
            candidateRow = new PairingCandidateRow([this](const QString& identifier) {
                // The fingerprint of the state that the pane showed last.
                pair_(identifier, fingerprint_);
            });
            list.insertWidget(position, candidateRow);
            candidateRow->show();
        } else if (list.indexOf(candidateRow) != position) {
            list.removeWidget(candidateRow);
            list.insertWidget(position, candidateRow);
        }
        candidateRow->refresh(candidate);
        ++position;
    }
}

} // namespace velmora
