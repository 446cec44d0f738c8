#pragma once

class QLabel;

namespace velmora {

/// Tells assistive technology that `label` is a heading, so that its users can move from one
/// block of a pane to the next.
void markAsHeading(QLabel& label);
/// Whether `label` was marked.
bool isMarkedAsHeading(const QLabel& label);

} // namespace velmora
