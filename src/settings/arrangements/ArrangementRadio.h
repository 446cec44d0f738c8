#pragma once

#include <QRadioButton>
#include <QString>

#include <functional>

namespace velmora {

/// The selection mark in front of a saved layout: a radio button without a title of its own,
/// since its row shows the layout's name beside it. It shows the state its owner last gave and
/// only reports a click; the owner decides whether the layout becomes the selected one.
class ArrangementRadio : public QRadioButton {
    Q_OBJECT

public:
    explicit ArrangementRadio(QWidget* parent = nullptr);

    /// Takes the row's current values; a later click uses these, never earlier ones.
    void setValues(const QString& accessibleLabel, bool isSelected, std::function<void()> action);

    bool isSelected() const { return isSelected_; }

    /// The Mac's regular radio button, and the room its focus ring needs around it.
    static constexpr int diameter = 16;
    static constexpr int focusMargin = 3;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    /// A click on the selected layout does nothing; on another it runs the action once.
    void select();

    bool isSelected_ = false;
    std::function<void()> action_;
};

} // namespace velmora
