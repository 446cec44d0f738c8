/*
 * Builds the rows, columns, boxes and dividers that pages nest into each other. makeStack()
 * creates a parentless container with its layout installed, the add() overloads put items into it
 * and so make widgets its children, and settingRow() combines these into a title, an optional note
 * and a control. Ownership moves outward with each nesting, and the outermost widget is the
 * caller's to place.
 */
#include "ui/Layout.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmora {
namespace {

/// Paints a line across its width in the separator colour.
class Divider : public QWidget {
public:
    Divider() {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), separatorColor(palette()));
    }
};

} // namespace

namespace layout_detail {

bool keepsOwnWidth(const QWidget& widget) {
    const QSizePolicy::Policy policy = widget.sizePolicy().horizontalPolicy();
    return policy == QSizePolicy::Fixed || policy == QSizePolicy::Minimum ||
           policy == QSizePolicy::Maximum;
}

void add(QBoxLayout& layout, QWidget* widget) {
    // settingRow() passes a null pointer for an empty note; the item is left out without a gap.
    if (!widget) {
        return;
    }
    const bool vertical = layout.direction() == QBoxLayout::TopToBottom;
    if (vertical) {
        layout.addWidget(widget, 0, keepsOwnWidth(*widget) ? Qt::AlignLeading : Qt::Alignment());
    } else {
        layout.addWidget(widget, 0, Qt::AlignVCenter);
    }
}

void add(QBoxLayout& layout, QLayout* inner) {
    if (inner) {
        layout.addLayout(inner);
    }
}

QWidget* makeStack(QBoxLayout::Direction direction, Stack stack) {
    auto* container = new QWidget;
    auto* layout = new QBoxLayout(direction, container);
    layout->setSpacing(stack.spacing);
    layout->setContentsMargins(stack.padding, stack.padding, stack.padding, stack.padding);
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return container;
}

} // namespace layout_detail

// Only for a widget that has a QBoxLayout: neither the null pointer nor the cast is checked.
QBoxLayout& stackLayout(QWidget& stack) {
    return static_cast<QBoxLayout&>(*stack.layout());
}

QWidget* divider() {
    return new Divider;
}

GroupBox::GroupBox(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void GroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on its path: half a unit inside, a box 100 wide runs from 0.5 to 99.5 and
    // its border isn't cut at the edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(groupBoxBorderColor(palette()), 1));
    painter.setBrush(groupBoxFillColor(palette()));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
}

GroupBox* groupBox(QWidget* content) {
    return new GroupBox(content);
}

QWidget* settingRow(const QString& title, const QString& noteText, QWidget* control) {
    QWidget* text = column(Stack{.spacing = 2}, settingTitle(title),
                           noteText.isEmpty() ? nullptr : note(noteText));
    QWidget* line = row(Stack{.spacing = 12}, text, control);
    // Works only once the text is in the line; it takes the spare width and pushes the control to
    // the trailing edge.
    stackLayout(*line).setStretchFactor(text, 1);
    // A name the control already has, such as a push button's title, is kept.
    if (control && control->accessibleName().isEmpty()) {
        control->setAccessibleName(title);
    }
    return line;
}

} // namespace velmora
