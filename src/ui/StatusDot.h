#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace velmora {

/// The dot before a status text: green while an iPad is connected or a choice is in force, orange
/// while it is only plugged in, grey otherwise. Hidden from accessibility: the text beside it says
/// the same.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    static constexpr int diameter = 7;

    enum class Tone { connected, attached, absent };

    explicit StatusDot(QWidget* parent = nullptr);

    Tone tone() const { return tone_; }
    void setTone(Tone tone);
    /// The colour of `tone` in `palette`'s appearance.
    static QColor color(Tone tone, const QPalette& palette);

    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_ = Tone::absent;
};

} // namespace velmora
