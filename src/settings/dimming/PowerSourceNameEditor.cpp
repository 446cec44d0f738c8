/*
 * Builds the rename sheet for one power source and hands the typed name back to its opener. The
 * static function makes the dialog and puts a single editor in it; the editor creates its
 * controls, wires the buttons and fills the field with the current custom name. Save passes the
 * text to the callback and then accepts the dialog, while Cancel only rejects it, so the callback
 * runs for a confirmed name alone.
 */
#include "settings/dimming/PowerSourceNameEditor.h"

#include "ui/Alerts.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/WrappedText.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr int lineSpacing = 12;
constexpr int padding = 20;
/// A derived name is the adapter's own and may be long; past this the hint ends in an ellipsis.
constexpr int hintLines = 4;

} // namespace

QDialog* PowerSourceNameEditor::makeSheet(const SavedPowerSource& source,
                                          std::function<void(const QString&)> onSave,
                                          QWidget* parent) {
    // The namespace has to be spelled out: inside this class a plain `makeSheet` finds the static
    // member, which takes other arguments.
    QDialog* sheet = velmora::makeSheet(parent);
    sheet->setObjectName(QStringLiteral("renameSource"));
    sheet->setAccessibleName(localized(UIString::renameSource));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog follows the size hint of its content and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new PowerSourceNameEditor(source, std::move(onSave), *sheet));
    return sheet;
}

PowerSourceNameEditor::PowerSourceNameEditor(SavedPowerSource source,
                                             std::function<void(const QString&)> onSave,
                                             QDialog& sheet)
    : QWidget(&sheet),
      source_(std::move(source)),
      onSave_(std::move(onSave)),
      sheet_(sheet),
      field_(new QLineEdit),
      hint_(new WrappedText(
          localized(UIString::renameSourceHint, {{"source", source_.source.displayName()}}),
          velmora::font(TextStyle::callout), hintLines)),
      cancel_(pushButton(localized(UIString::cancel))),
      save_(pushButton(localized(UIString::save))) {
    field_->setObjectName(QStringLiteral("name"));
    field_->setFont(velmora::font(TextStyle::body));
    // The name the source has without one of its own.
    field_->setPlaceholderText(source_.source.displayName());
    field_->setAccessibleName(localized(UIString::sourceName));
    makeSecondary(*hint_);

    // Push buttons in a dialog are auto-default unless told otherwise, and the focused one would
    // then take Return. With that off for both, Return means Save wherever the focus is.
    cancel_->setAutoDefault(false);
    save_->setAutoDefault(false);
    save_->setDefault(true);

    QWidget* content = column(Stack{.spacing = lineSpacing, .padding = padding},
                              heading(localized(UIString::renameSource)), field_, hint_,
                              row(stretch(), cancel_, save_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setFixedWidth(sheetWidth);

    connect(cancel_, &QPushButton::clicked, &sheet_, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &PowerSourceNameEditor::save);

    // Without a custom name the field stays empty, so the placeholder with the derived name shows
    // through. An existing name is selected whole, and typing replaces it.
    field_->setText(source_.customName.value_or(QString()));
    field_->selectAll();
    field_->setFocus();
}

void PowerSourceNameEditor::save() {
    // Calling an empty std::function would throw, so a sheet made without a callback just closes.
    if (onSave_) {
        onSave_(field_->text());
    }
    sheet_.accept();
}

} // namespace velmora
