/*
 * Places a title and a mark by hand, side by side if the width allows and otherwise with the mark
 * below the title. The size hints and heightForWidth() tell the surrounding layout what each form
 * needs, and place() uses the same test to set the positions. Both have to agree, or the row would
 * get a height that does not suit its form.
 */
#include "settings/arrangements/TitleWithMark.h"

#include <QEvent>
#include <QStyle>

#include <algorithm>

namespace velmora {

TitleWithMark::TitleWithMark(QWidget* title, QWidget* mark, QWidget* parent)
    : QWidget(parent), title_(title), mark_(mark) {
    title_->setParent(this);
    mark_->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth() only if the size policy says so.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The mark's showing and hiding change the space the row needs.
    mark_->installEventFilter(this);
}

bool TitleWithMark::fitsOnOneLine(int width) const {
    // isHidden() looks at the mark's own flag, so the answer is right even while the whole row is
    // off screen.
    return mark_->isHidden() ||
           title_->sizeHint().width() + spacing + mark_->sizeHint().width() <= width;
}

bool TitleWithMark::stacksMark() const {
    return !fitsOnOneLine(width());
}

QSize TitleWithMark::sizeHint() const {
    const QSize title = title_->sizeHint();
    if (mark_->isHidden()) {
        return title;
    }
    const QSize mark = mark_->sizeHint();
    return {title.width() + spacing + mark.width(), std::max(title.height(), mark.height())};
}

// The least width belongs to the stacked form, where the wider of the two counts and not their
// sum.
QSize TitleWithMark::minimumSizeHint() const {
    const QSize title = title_->sizeHint();
    if (mark_->isHidden()) {
        return title;
    }
    const QSize mark = mark_->sizeHint();
    return {std::max(title.width(), mark.width()), title.height() + lineSpacing + mark.height()};
}

int TitleWithMark::heightForWidth(int width) const {
    return fitsOnOneLine(width) ? sizeHint().height() : minimumSizeHint().height();
}

void TitleWithMark::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool TitleWithMark::event(QEvent* event) {
    // Having no layout of its own, the widget gets this event when a child's size hint changes,
    // and must place both again.
    if (event->type() == QEvent::LayoutRequest) {
        place();
    }
    return QWidget::event(event);
}

bool TitleWithMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mark_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        // The outer layout is told of the new size hint; placing at once also covers the case
        // where the row's size stays the same and no resize follows.
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void TitleWithMark::place() {
    const QSize title = title_->sizeHint();
    const QSize mark = mark_->sizeHint();
    if (!stacksMark()) {
        // Positions are worked out from left to right; visualRect() mirrors them for right-to-left
        // languages.
        title_->setGeometry(QStyle::visualRect(
            layoutDirection(), rect(),
            {0, (height() - title.height()) / 2, title.width(), title.height()}));
        mark_->setGeometry(
            QStyle::visualRect(layoutDirection(), rect(),
                               {title.width() + spacing, (height() - mark.height()) / 2,
                                mark.width(), mark.height()}));
        return;
    }
    // Title, gap and mark are centered as one block: 40 high in a height of 50, it starts at 5.
    const int top = (height() - (title.height() + lineSpacing + mark.height())) / 2;
    title_->setGeometry(QStyle::visualRect(
        layoutDirection(), rect(), {0, top, std::min(title.width(), width()), title.height()}));
    mark_->setGeometry(QStyle::visualRect(
        layoutDirection(), rect(),
        {0, top + title.height() + lineSpacing, std::min(mark.width(), width()), mark.height()}));
}

} // namespace velmora
