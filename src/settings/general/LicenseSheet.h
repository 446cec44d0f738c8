#pragma once

#include "settings/general/SoftwareLicense.h"

#include <QString>
#include <QWidget>

#include <optional>

class QDialog;
class QPushButton;
class QTextEdit;

namespace velmora {

class Bundle;

/// The content of the sheet that shows one acknowledgement's full notice, which can be copied as
/// plain text. The notice is read once, when the sheet is made. Main thread.
class LicenseSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 680;
    static constexpr int height = 380;

    LicenseSheet(const SoftwareLicense& license, const Bundle& bundle, QWidget* parent = nullptr);

    /// A sheet over the window of `parent` that holds a `LicenseSheet`; Done, Return and Escape
    /// close it.
    static QDialog* make(const SoftwareLicense& license, const Bundle& bundle, QWidget* parent);

    const SoftwareLicense& license() const { return license_; }
    /// None when the notice could not be read.
    const std::optional<QString>& text() const { return text_; }
    /// The notice went onto the clipboard while this sheet was open.
    bool copied() const { return copied_; }

    /// Puts the notice on the clipboard as plain text.
    void copy();

signals:
    void doneClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    SoftwareLicense license_;
    std::optional<QString> text_;
    bool copied_ = false;
    QPushButton* copyButton_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace velmora
