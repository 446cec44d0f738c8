#pragma once

#include "settings/SettingsPane.h"
#include "settings/general/SoftwareLicense.h"
#include "ui/Alerts.h"

#include <QAbstractButton>

#include <optional>
#include <vector>

class QDialog;
class QLabel;

namespace velmora {

class Bundle;
class LicenseSheet;

/// One acknowledgement in the About pane's list: its name, its licence and a chevron, the whole
/// row one button that opens the notice.
class LicenseRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit LicenseRow(const SoftwareLicense& license, QWidget* parent = nullptr);

    const SoftwareLicense& license() const { return license_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SoftwareLicense license_;
};

/// The About pane: the application's name, version and build from its Info.plist, what it does,
/// the acknowledgements with their notices, the copyright and the Sidecar disclaimer. Choosing an
/// acknowledgement opens a sheet with its notice. Main thread.
class AboutPane : public SettingsPane {
    Q_OBJECT

public:
    explicit AboutPane(const Bundle& bundle, QWidget* parent = nullptr);
    ~AboutPane() override;

    /// The acknowledgement whose sheet is open.
    const std::optional<SoftwareLicense>& selected() const { return selected_.value(); }
    /// Opens the sheet of `license`, in place of any other; none closes it.
    void select(std::optional<SoftwareLicense> license);
    /// The open sheet and its content, or null.
    QDialog* licenseDialog() const { return selected_.dialog(); }
    LicenseSheet* licenseSheet() const;
    const std::vector<LicenseRow*>& licenseRows() const { return rows_; }

    /// Reads the Info.plist entries again.
    void refresh() override;

private:
    QWidget* makeHeader();
    QWidget* makeAcknowledgements();
    QWidget* makeFooter();

    const Bundle& bundle_;
    QLabel* name_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* copyright_ = nullptr;
    std::vector<LicenseRow*> rows_;
    Presentation<SoftwareLicense> selected_;
};

} // namespace velmora
