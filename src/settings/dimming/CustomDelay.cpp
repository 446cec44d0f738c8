/*
 * Builds the sheet for typing a delay in seconds and hands an accepted entry to the owner through
 * the binding. Each change of the field runs the entry through one parser, which decides both the
 * preview text and whether Apply is enabled. Applying parses once more, sets the value and then
 * accepts the dialog, while cancelling rejects it without touching the binding.
 */
#include "settings/dimming/CustomDelay.h"

#include "model/DelayText.h"
#include "ui/Alerts.h"
#include "ui/Labels.h"
#include "ui/Layout.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr int lineSpacing = 14;
constexpr int padding = 24;

} // namespace

QDialog* CustomDelay::makeSheet(PowerRole role, DimmingStage stage, Binding<std::int64_t> selection,
                                QWidget* parent) {
    QDialog* sheet = velmora::makeSheet(parent);
    sheet->setObjectName(QStringLiteral("customDelay"));
    sheet->setAccessibleName(localized(labelKey(stage)));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog keeps to the size hint of its content and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new CustomDelay(role, stage, std::move(selection), *sheet));
    return sheet;
}

// Zero and negative delays give an empty field, which then shows its placeholder.
QString CustomDelay::initialText(std::int64_t selection) {
    if (selection <= 0) {
        return {};
    }
    QLocale locale;
    // Without this, 3600 would read "3,600" in an English locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(qlonglong(selection));
}

QString CustomDelay::preview(const QString& text) {
    const std::optional<std::int64_t> seconds = parseDelaySeconds(text);
    return seconds ? durationText(*seconds) : localized(UIString::secondsRange);
}

CustomDelay::CustomDelay(PowerRole role, DimmingStage stage, Binding<std::int64_t> selection,
                         QDialog& sheet)
    : QWidget(&sheet),
      selection_(std::move(selection)),
      sheet_(sheet),
      field_(new QLineEdit),
      preview_(plainLabel()),
      cancel_(pushButton(localized(UIString::cancel))),
      apply_(pushButton(localized(UIString::apply))) {
    field_->setObjectName(QStringLiteral("seconds"));
    field_->setPlaceholderText(localized(UIString::secondsField));
    field_->setAccessibleName(localized(labelKey(stage)));
    field_->setFont(velmora::font(TextStyle::body));
    field_->setFixedWidth(fieldWidth);
    // At the leading edge, as a Mac's field is: the caret of an empty field then stands before
    // the placeholder, where a trailing one would run into it.
    field_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    makeSecondary(*preview_);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setWordWrap(true);

    // Escape closes the sheet through the dialog; Return presses Apply while it is enabled.
    cancel_->setAutoDefault(false);
    apply_->setAutoDefault(false);
    apply_->setDefault(true);

    QLabel* stageLabel = plainLabel(localized(labelKey(stage)));
    stageLabel->setBuddy(field_);
    QWidget* content = column(
        Stack{.spacing = lineSpacing, .padding = padding}, heading(title(role)),
        row(stageLabel, field_, plainLabel(localized(UIString::secondsUnit)), stretch()), preview_,
        stage == DimmingStage::black ? note(localized(UIString::blackDelayHelp)) : nullptr,
        row(stretch(), cancel_, apply_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setFixedWidth(sheetWidth);

    connect(field_, &QLineEdit::textChanged, this, &CustomDelay::textDidChange);
    connect(cancel_, &QPushButton::clicked, &sheet_, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &CustomDelay::apply);

    field_->setText(initialText(selection_.get()));
    // Setting an empty text on an empty field emits no textChanged, so without this call a sheet
    // opened for no delay would start with a blank preview and Apply enabled.
    textDidChange();
    field_->selectAll();
    field_->setFocus();
}

void CustomDelay::textDidChange() {
    const QString text = field_->text();
    preview_->setText(preview(text));
    apply_->setEnabled(parseDelaySeconds(text).has_value());
}

// Parses the field again instead of relying on the button's state, and leaves the sheet open if
// the entry does not count.
void CustomDelay::apply() {
    const std::optional<std::int64_t> seconds = parseDelaySeconds(field_->text());
    if (!seconds) {
        return;
    }
    // Set before the sheet closes, so that a reader acting on the dismissal, as DelayPicker does,
    // finds the new value.
    selection_.set(*seconds);
    sheet_.accept();
}

} // namespace velmora
