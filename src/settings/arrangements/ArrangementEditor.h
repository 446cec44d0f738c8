#pragma once

#include "model/ArrangementDraft.h"
#include "model/DisplayLayout.h"
#include "model/PairedDevice.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class DisabledReason;
class LayoutPreview;

/// The sheet in which the user names one arrangement of a paired iPad and drags its screen into
/// place. The name follows the layout (which side of the Mac the iPad is on) until the user types
/// one; the current arrangement of the displays can be taken over. It saves nothing itself: Save
/// hands the arrangement to its owner.
class ArrangementEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 470;
    static constexpr int margin = 20;
    static constexpr int spacing = 14;
    static constexpr int previewHeight = 220;
    static constexpr int previewInset = 12;
    static constexpr double previewCornerRadius = 10;

    struct Fields {
        PairedDevice device;
        ArrangementDraft draft;
        /// The iPad is connected as a display now.
        bool isConnected = false;
        /// The displays as they are arranged now, when they can be measured.
        std::optional<DisplayLayout> liveLayout;
        /// Takes the arrangement as it is when Save is pressed.
        std::function<void(const DisplayArrangement&)> onSave;
    };

    /// `dismiss` closes the sheet; it runs after Save has handed the arrangement over, and on
    /// Cancel.
    ArrangementEditor(Fields fields, std::function<void()> dismiss, QWidget* parent = nullptr);

    /// A sheet over the window of `parent` holding a new editor: Return saves while the
    /// arrangement can be saved, Escape closes it without saving.
    static QDialog* makeSheet(Fields fields, QWidget* parent);
    /// The editor inside a sheet that `makeSheet` made.
    static ArrangementEditor* in(const QDialog& sheet);

    /// The device and its displays as they are now; the draft stays as the user left it.
    void setDevice(const PairedDevice& device);
    void setLiveState(bool isConnected, std::optional<DisplayLayout> liveLayout);

    const ArrangementDraft& draft() const { return draft_; }

    QLabel& title() const { return *title_; }
    QLineEdit& nameField() const { return *name_; }
    QLabel& clashMessage() const { return *clash_; }
    QLabel& estimateNote() const { return *estimate_; }
    LayoutPreview& preview() const { return *preview_; }
    QPushButton& useCurrentButton() const { return *useCurrent_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& saveButton() const { return *save_; }
    DisabledReason& useCurrentReason() const { return *useCurrentReason_; }
    DisabledReason& saveReason() const { return *saveReason_; }

    /// Why Use Current Arrangement cannot be pressed now, if it cannot.
    static std::optional<UIString> useCurrentBlocker(const DisplayLayout& draft, bool isConnected,
                                                     const std::optional<DisplayLayout>& live);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void useCurrentLayout();
    void move(const QString& screenID, Point offset);
    void save();
    /// Shows the draft and what may be done with it now.
    void refresh();
    void fitHeight();

    PairedDevice device_;
    ArrangementDraft draft_;
    bool isConnected_;
    std::optional<DisplayLayout> liveLayout_;
    std::function<void(const DisplayArrangement&)> onSave_;
    std::function<void()> dismiss_;

    QLabel* title_;
    QLineEdit* name_;
    QLabel* clash_;
    QLabel* estimate_;
    LayoutPreview* preview_;
    QPushButton* useCurrent_;
    QPushButton* cancel_;
    QPushButton* save_;
    DisabledReason* useCurrentReason_;
    DisabledReason* saveReason_;
};

} // namespace velmora
