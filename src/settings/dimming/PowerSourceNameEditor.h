#pragma once

#include "model/PowerSource.h"

#include <QString>
#include <QWidget>

#include <functional>

class QDialog;
class QLineEdit;
class QPushButton;

namespace velmora {

class WrappedText;

/// The content of the sheet in which a known power source gets a name of its own. It writes
/// nothing itself: Save hands the text as typed to `onSave`, whose owner trims it and drops the
/// custom name when nothing is left. Cancel and Escape close the sheet without a change.
class PowerSourceNameEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 340;

    /// The sheet over the window of `parent`, not yet shown, holding an editor for `source`.
    static QDialog* makeSheet(const SavedPowerSource& source,
                              std::function<void(const QString&)> onSave, QWidget* parent);

    /// `source` is the entry as it was when the sheet opened.
    PowerSourceNameEditor(SavedPowerSource source, std::function<void(const QString&)> onSave,
                          QDialog& sheet);

    const SavedPowerSource& source() const { return source_; }
    QLineEdit& field() const { return *field_; }
    WrappedText& hint() const { return *hint_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& saveButton() const { return *save_; }

private:
    void save();

    const SavedPowerSource source_;
    const std::function<void(const QString&)> onSave_;
    QDialog& sheet_;
    QLineEdit* field_;
    WrappedText* hint_;
    QPushButton* cancel_;
    QPushButton* save_;
};

} // namespace velmora
