/*
 * Builds the section's widgets and brings them in line with given values. User actions reach the
 * subclass through choose() and setReset(), while display() writes to the controls with their
 * signals blocked, so that showing a value is not mistaken for choosing one.
 */
#include "settings/AutomaticResetSection.h"

#include "ui/Accessibility.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/PopUpButton.h"
#include "ui/Switch.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr int contentSpacing = 8;
constexpr int padding = 8;
constexpr int helpSpacing = 3;

} // namespace

AutomaticResetSectionView::AutomaticResetSectionView(UIString title, UIString resetTitle,
                                                     QWidget* parent)
    : QWidget(parent),
      heading_(velmora::heading(localized(title))),
      help_(note({})),
      picker_(new PopUpButton(localized(title))),
      reset_(new Switch(localized(resetTitle), Switch::Size::small)) {
    markAsHeading(*heading_);
    heading_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    help_->setObjectName(QStringLiteral("help"));
    picker_->setObjectName(QStringLiteral("choice"));
    reset_->setObjectName(QStringLiteral("reset"));

    QLabel* resetLabel = plainLabel(localized(resetTitle));
    resetLabel->setWordWrap(true);
    resetLabel->setBuddy(reset_);
    QWidget* resetLine = row(resetLabel, reset_);
    // The label takes the spare width and wraps, which leaves the switch at the end of the line.
    stackLayout(*resetLine).setStretchFactor(resetLabel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(groupBox(
        column(Stack{.spacing = contentSpacing, .padding = padding},
               column(Stack{.spacing = helpSpacing}, row(heading_, stretch(), picker_), help_),
               divider(), resetLine)));

    // Unlike currentIndexChanged and toggled, these two signals are not emitted when code calls
    // setCurrentIndex() or setChecked().
    connect(picker_, &QComboBox::activated, this, [this](int index) { choose(index); });
    connect(reset_, &QAbstractButton::clicked, this, [this](bool on) { setReset(on); });
}

void AutomaticResetSectionView::display(const std::vector<QString>& titles, int current, bool reset,
                                        UIString help) {
    const QSignalBlocker blockPicker(picker_);
    const QSignalBlocker blockReset(reset_);
    // Surplus items go from the end, then the rest are compared by position: three items shown
    // with two titles lose the third, and only changed texts are rewritten.
    while (picker_->count() > int(titles.size())) {
        picker_->removeItem(picker_->count() - 1);
    }
    for (int index = 0; index < int(titles.size()); ++index) {
        const QString& title = titles[std::size_t(index)];
        if (index >= picker_->count()) {
            picker_->addItem(title);
        } else if (picker_->itemText(index) != title) {
            picker_->setItemText(index, title);
        }
    }
    // Follows the item changes, as QComboBox selects the first item added to an empty list by
    // itself; an index of -1 then clears that choice.
    if (picker_->currentIndex() != current) {
        picker_->setCurrentIndex(current);
    }
    if (reset_->isChecked() != reset) {
        reset_->setChecked(reset);
    }
    const QString helpText = localized(help);
    if (help_->text() != helpText) {
        help_->setText(helpText);
    }
}

} // namespace velmora
