#pragma once

#include <QBoxLayout>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace velmora {

// Nested layout helpers, so that the code of a page has the shape of the page:
//
//     groupBox(column({.spacing = 10, .padding = 10},
//                     row(heading(title), stretch(), button),
//                     divider(),
//                     note(help)));
//
// Each helper returns a new widget that owns what it was given. Sizes are in points.

/// The spacing between the items of a stack and the padding around them.
struct Stack {
    int spacing = 8;
    int padding = 0;
};

/// Takes the free space of a row or column.
struct Stretch {};
inline Stretch stretch() {
    return {};
}

/// A fixed space of `points`.
struct Space {
    int points = 0;
};
inline Space space(int points) {
    return {points};
}

namespace layout_detail {

/// In a column, controls keep their own width at the leading edge; what can use more width (a
/// label, a row, a field) spans the column.
bool keepsOwnWidth(const QWidget& widget);

void add(QBoxLayout& layout, QWidget* widget);
void add(QBoxLayout& layout, QLayout* inner);
/// An item that a page leaves out.
inline void add(QBoxLayout&, std::nullptr_t) {}
inline void add(QBoxLayout& layout, Stretch) {
    layout.addStretch(1);
}
inline void add(QBoxLayout& layout, Space gap) {
    layout.addSpacing(gap.points);
}

QWidget* makeStack(QBoxLayout::Direction direction, Stack stack);

template <typename... Items>
QWidget* fill(QWidget* container, Items&&... items) {
    auto& layout = static_cast<QBoxLayout&>(*container->layout());
    (add(layout, std::forward<Items>(items)), ...);
    return container;
}

} // namespace layout_detail

/// A vertical stack, its items leading-aligned.
template <typename... Items>
QWidget* column(Stack stack, Items&&... items) {
    return layout_detail::fill(layout_detail::makeStack(QBoxLayout::TopToBottom, stack),
                               std::forward<Items>(items)...);
}
template <typename First, typename... Items>
    requires(!std::is_same_v<std::decay_t<First>, Stack>)
QWidget* column(First&& first, Items&&... items) {
    return column(Stack{}, std::forward<First>(first), std::forward<Items>(items)...);
}

/// A horizontal stack, its items centred vertically.
template <typename... Items>
QWidget* row(Stack stack, Items&&... items) {
    return layout_detail::fill(layout_detail::makeStack(QBoxLayout::LeftToRight, stack),
                               std::forward<Items>(items)...);
}
template <typename First, typename... Items>
    requires(!std::is_same_v<std::decay_t<First>, Stack>)
QWidget* row(First&& first, Items&&... items) {
    return row(Stack{}, std::forward<First>(first), std::forward<Items>(items)...);
}

/// The layout of a stack that `column` or `row` made, to add to it later.
QBoxLayout& stackLayout(QWidget& stack);

/// A thin horizontal line in the separator colour, the width of its column.
QWidget* divider();

/// A rounded box on a faint fill, as the system's settings group their controls. It draws only
/// itself: its content brings its own padding.
class GroupBox : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 8;
    /// How far inside its edges a group box of the settings holds its content, and how far apart
    /// its rows stand, unless its page sets them closer or wider.
    static constexpr int padding = 10;
    static constexpr int spacing = 10;

    explicit GroupBox(QWidget* content, QWidget* parent = nullptr);

    QWidget& content() const { return *content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

GroupBox* groupBox(QWidget* content);

/// A settings block: a group box around a leading-aligned column with the group boxes' spacing
/// and padding.
template <typename... Items>
GroupBox* settingsBlock(Items&&... items) {
    return groupBox(column(Stack{.spacing = GroupBox::spacing, .padding = GroupBox::padding},
                           std::forward<Items>(items)...));
}

/// One setting: its title in medium weight with the note below in the callout font and the
/// secondary colour, and its control on the trailing side. No note when `note` is empty.
QWidget* settingRow(const QString& title, const QString& note, QWidget* control);

} // namespace velmora
