#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace velmora {

/// An outside name on one line, cut short in the middle to `width` points of `font`: for titles
/// that do not lay themselves out, such as a menu row's, which caps the name inside it and never
/// the words around it.
QString elidedName(const QString& name, const QFont& font, int width);

/// One line of an outside name (an iPad's, a Sidecar device's): shown as plain text, cut short
/// with an ellipsis when it does not fit, and then given in full by its tooltip. Its accessible
/// name is always the whole text.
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
