#pragma once

// Text as a widget draws it and as a reader sees it: read from the drawing itself, so that a test
// sees what a person would, whatever the widget keeps.

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

class QFont;
class QWidget;

namespace velmora {

/// One run of text as it was drawn: where its baseline starts, in the coordinates of the widget
/// that was drawn, how far it reaches, and what it says.
struct DrawnRun {
    QPointF origin;
    double width = 0;
    QString text;
};

/// Every run of text that `widget` and its children draw, in the order in which they draw them.
std::vector<DrawnRun> drawnRuns(QWidget& widget);
/// The lines of text that `widget` draws, top to bottom, each made of its runs from left to right
/// (so that a line of right-to-left words reads in the order in which they stand).
QStringList drawnLines(QWidget& widget);

/// `text` as it shows: without the invisible marks that only set the direction of what stands
/// around them.
QString visibleText(const QString& text);

/// The two parts of a name that the cut text `shown` keeps, before its ellipsis and after it (empty
/// for a cut at the end), as the name has them: without the direction marks and the joiners that
/// the cut adds beside the ellipsis to keep the cut letters' forms. Nothing when `shown` has no
/// ellipsis.
std::optional<std::pair<QString, QString>> keptParts(const QString& shown);

/// How far the ellipsis of the cut text `shown` stands from the last character kept before it,
/// along a line in `font` that runs in `direction`, past the blanks between them: 0, or a point
/// where kerning draws them closer, when the two touch or stand only those blanks apart, as they
/// do when the
/// ellipsis follows that character in reading order, whichever way the character is written. An
/// ellipsis at the wrong end of a run of the other direction stands beside the run's first
/// character instead.
double ellipsisGap(const QString& shown, const QFont& font, Qt::LayoutDirection direction);

} // namespace velmora
