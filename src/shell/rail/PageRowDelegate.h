#pragma once
// Paints one page row of the rail: the selection bar, the name on one line and the playlist badge.
#include <QStyledItemDelegate>

namespace qv {

class PageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowHeight = 40;
    static constexpr int kRowGap = 4;
    static constexpr int kInset = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace qv
