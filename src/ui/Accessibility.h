#pragma once

class QWidget;

namespace velmora {

// What assistive technologies are told of a widget beyond its own kind.

/// Tells assistive technologies that `widget` is the heading of the block below it, so that their
/// users can move from one block of a pane to the next. A label's text is its name unless it has
/// an accessible name of its own.
void markAsHeading(QWidget& widget);
/// Keeps a drawing that only repeats what a text beside it says away from assistive technologies.
void hideFromAccessibility(QWidget& widget);

} // namespace velmora
