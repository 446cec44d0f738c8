#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace velmora {

/// Where a name too long for its room loses characters.
enum class Cut {
    /// At its end: a control's choice, a label, the last line of a wrapped name.
    end,
    /// In its middle, so that its start and its end both still tell it apart: a menu's item.
    middle,
};

/// An outside name on one line in `width` points of `font`: whole when it fits, else cut at whole
/// characters where `cut` says, with an ellipsis in the gap. Every name that is cut short is cut
/// here, so that it reads alike wherever it is shown; a title that holds a name, such as a menu
/// row's, cuts the name and never the words around it.
///
/// The ellipsis takes the direction of the text before it, so that it stands where the name is cut
/// whichever way the line runs: after the last character kept of a Latin or Japanese name, on the
/// left of it in an Arabic or Hebrew one, and at the cut of a name that mixes them. Left neutral,
/// it would take the line's direction and land beside the first word of a right-to-left name.
QString elidedName(const QString& name, const QFont& font, double width, Cut cut);

/// One line of an outside name (an iPad's, a Sidecar device's): shown as plain text, cut at its
/// end as `elidedName` cuts when it does not fit, and then given in full by its tooltip. Its
/// accessible name is always the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    const QString& fullText() const { return fullText_; }
    void setFullText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString fullText_;
};

} // namespace velmora
