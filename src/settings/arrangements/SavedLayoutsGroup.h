#pragma once

#include "model/DisplayLayout.h"

#include <QUuid>
#include <QWidget>

#include <map>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

class ActivityIndicator;
class ArrangementRadio;
class DeviceArrangements;
class LayoutPreview;
class WrappedText;

/// One saved arrangement in the list: its radio button, a thumbnail with its name, and the
/// buttons that edit and delete it. A click anywhere on the thumbnail and name chooses it.
class ArrangementRow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize thumbnailSize{76, 46};

    /// How the row stands among the device's arrangements now.
    struct State {
        /// Its radio button is on.
        bool isCurrent = false;
        /// It fits the connected displays, or the iPad is not connected.
        bool compatible = true;
        /// It is being applied now.
        bool isPending = false;
        /// Another arrangement is being applied now.
        bool otherPending = false;
        /// The displays could be measured.
        bool hasLiveLayout = false;
    };

    ArrangementRow(DeviceArrangements& section, const DisplayArrangement& arrangement,
                   QWidget* parent = nullptr);

    const QUuid& id() const { return arrangement_.id; }
    void display(const DisplayArrangement& arrangement, const State& state);

    ArrangementRadio& radio() const { return *radio_; }
    /// The thumbnail and name, which choose the arrangement on a click.
    QWidget& summary() const { return *summary_; }
    LayoutPreview& thumbnail() const { return *thumbnail_; }
    WrappedText& name() const { return *name_; }
    QLabel& otherDisplaysNote() const { return *otherDisplays_; }
    ActivityIndicator& progress() const { return *progress_; }
    QToolButton& editButton() const { return *edit_; }
    QToolButton& deleteButton() const { return *delete_; }

private:
    void summaryClicked();

    DeviceArrangements& section_;
    DisplayArrangement arrangement_;
    State state_;

    ArrangementRadio* radio_;
    QWidget* summary_;
    LayoutPreview* thumbnail_;
    WrappedText* name_;
    QLabel* otherDisplays_;
    ActivityIndicator* progress_;
    QToolButton* edit_;
    QToolButton* delete_;
};

/// The saved arrangements of one paired iPad: a line on what happens with them, the list, and
/// the button that makes a new one.
class SavedLayoutsGroup : public QWidget {
    Q_OBJECT

public:
    explicit SavedLayoutsGroup(DeviceArrangements& section, QWidget* parent = nullptr);

    /// Shows what the section and the coordinator hold now. Writes nothing.
    void refresh();

    QPushButton& newButton() const { return *newButton_; }
    QLabel& extendNote() const { return *extendNote_; }
    /// The line on the arrangement remembered for the next connection, with its button.
    QWidget& rememberedLine() const { return *rememberedLine_; }
    QLabel& rememberedText() const { return *rememberedText_; }
    QPushButton& rememberedButton() const { return *rememberedButton_; }
    QLabel& statusText() const { return *statusText_; }
    /// In the device's order.
    std::vector<ArrangementRow*> rows() const;
    ArrangementRow* row(const QUuid& id) const;

private:
    void showMessage(const std::optional<DisplayArrangement>& remembered);
    void showRows();

    DeviceArrangements& section_;
    QBoxLayout* layout_;
    QPushButton* newButton_;
    QLabel* extendNote_;
    QWidget* rememberedLine_;
    QLabel* rememberedText_;
    QPushButton* rememberedButton_;
    QLabel* statusText_;
    /// Each row together with the divider above it.
    std::map<QUuid, QWidget*> entries_;
    std::map<QUuid, ArrangementRow*> rows_;
    int rowsStart_ = 0;
};

} // namespace velmora
