#pragma once

#include "model/PowerRole.h"
#include "settings/dimming/Binding.h"
#include "settings/dimming/DimmingStage.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

/// The content of the sheet in which a delay is typed in whole seconds, 1 to a day. The preview
/// line says at every keystroke what the entry means, or which entries count; Apply, and Return
/// with it, stores only an entry that counts.
class CustomDelay : public QWidget {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 320;
    static constexpr int fieldWidth = 85;

    /// The sheet over the window of `parent`, not yet shown, holding a `CustomDelay`; Cancel and
    /// Escape close it without a change.
    static QDialog* makeSheet(PowerRole role, DimmingStage stage, Binding<std::int64_t> selection,
                              QWidget* parent);

    /// The field's first text: the delay as a plain whole number, nothing for no delay.
    static QString initialText(std::int64_t selection);
    /// The duration that `text` stands for, or what may be typed.
    static QString preview(const QString& text);

    CustomDelay(PowerRole role, DimmingStage stage, Binding<std::int64_t> selection,
                QDialog& sheet);

    QLineEdit& field() const { return *field_; }
    QLabel& previewLabel() const { return *preview_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& applyButton() const { return *apply_; }

private:
    void textDidChange();
    void apply();

    const Binding<std::int64_t> selection_;
    QDialog& sheet_;
    QLineEdit* field_;
    QLabel* preview_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

} // namespace velmora
