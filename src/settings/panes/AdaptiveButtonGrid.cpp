/*
 * Lays out its buttons with arithmetic alone: place sets their geometry and heightForWidth reports
 * the height, both through columnsFor and rowHeight. The two must stay in step, or the last row
 * would be cut off.
 */
#include "settings/panes/AdaptiveButtonGrid.h"

#include <QAbstractButton>

#include <algorithm>

namespace qv::panes {

AdaptiveButtonGrid::AdaptiveButtonGrid(int minColumnWidth, int gap, QWidget* parent)
    : QWidget(parent), minColumnWidth_(minColumnWidth), gap_(gap) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdaptiveButtonGrid::setButtons(std::vector<QAbstractButton*> buttons) {
    // The old buttons die at once, so the new list must not contain any of them.
    for (QAbstractButton* b : buttons_)
        delete b;
    buttons_ = std::move(buttons);
    for (QAbstractButton* b : buttons_) {
        b->setParent(this);
        // A child added to a visible parent stays hidden until shown.
        b->show();
    }
    place();
    updateGeometry();
}

int AdaptiveButtonGrid::columnsFor(int width) const {
    // n columns hold n - 1 gaps, so one gap is added to the width: at 100 and 6, 418 gives 424 /
    // 106 = 4 columns, 417 gives 3.
    const int fit = (width + gap_) / (minColumnWidth_ + gap_);
    return std::max(1, std::min(fit, int(std::max<std::size_t>(buttons_.size(), 1))));
}

int AdaptiveButtonGrid::rowHeight() const {
    int height = 0;
    for (QAbstractButton* b : buttons_)
        height = std::max(height, b->sizeHint().height());
    return height;
}

void AdaptiveButtonGrid::place() {
    if (buttons_.empty()) return;
    const int columns = columnsFor(width());
    const int cellWidth = std::max(minColumnWidth_, (width() - (columns - 1) * gap_) / columns);
    const int height = rowHeight();
    for (int i = 0; i < int(buttons_.size()); ++i) {
        QAbstractButton* b = buttons_[std::size_t(i)];
        const int w = std::min(b->sizeHint().width(), cellWidth);
        const int x = (i % columns) * (cellWidth + gap_) + (cellWidth - w) / 2;
        b->setGeometry(x, (i / columns) * (height + gap_), w, height);
    }
}

int AdaptiveButtonGrid::heightForWidth(int width) const {
    if (buttons_.empty()) return 0;
    const int columns = columnsFor(width);
    // Rounds up: 5 buttons in 4 columns take 2 rows.
    const int rows = (int(buttons_.size()) + columns - 1) / columns;
    return rows * rowHeight() + (rows - 1) * gap_;
}

QSize AdaptiveButtonGrid::sizeHint() const {
    const int width = minColumnWidth_ * 4 + gap_ * 3;
    return {width, heightForWidth(width)};
}

QSize AdaptiveButtonGrid::minimumSizeHint() const { return {minColumnWidth_, 0}; }

void AdaptiveButtonGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

} // namespace qv::panes
