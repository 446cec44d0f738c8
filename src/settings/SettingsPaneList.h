#pragma once

#include "settings/SettingsSelection.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace velmora {

/// One row of the sidebar: the pane's coloured tile and its title, semibold while the pane is
/// selected.
class SettingsPaneRow : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumRowHeight = 32;
    static constexpr int tileSize = 20;
    static constexpr int symbolSize = 15;
    static constexpr int tileSpacing = 7;
    static constexpr double tileRadius = 5;
    static constexpr int horizontalInset = 1;

    explicit SettingsPaneRow(SettingsPaneKind pane, QWidget* parent = nullptr);

    SettingsPaneKind pane() const { return pane_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    const SettingsPaneKind pane_;
};

/// The sidebar's list of panes, bound to the selection's pane: clicking a row, or moving with the
/// arrow keys, selects its pane.
class SettingsPaneList : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPaneList(SettingsSelection& selection, QWidget* parent = nullptr);

    /// Lists `panes` and marks the selected one.
    void setPanes(const std::vector<SettingsPaneKind>& panes);
    const std::vector<SettingsPaneRow*>& rows() const { return rows_; }
    SettingsPaneRow* row(SettingsPaneKind pane) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void markSelection();

    SettingsSelection& selection_;
    QVBoxLayout* layout_;
    std::vector<SettingsPaneRow*> rows_;
};

} // namespace velmora
