/*
 * Draws a row from the model's roles alone, ignoring the view's own selection state. The right
 * side is settled first: a playlist badge moves the name's right limit inwards, and the name is
 * then elided to the width left over.
 */
#include "shell/rail/PageRowDelegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "shell/rail/PageRowsModel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"

namespace qv {

namespace {
const QColor kPlaylistGreen{46, 174, 122};
}

// 40 for the panel plus 4 for the gap, so 44 in all; paint() takes the gap off again. The width is
// only a hint, as paint() works from the option's rectangle.
QSize PageRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {100, kRowHeight + kRowGap};
}

// In a rectangle 240 wide at x 0 the panel runs from 8 to 232 and the name starts at 29; without a
// badge it may reach 222.
void PageRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool selected = index.data(PageRowsModel::SelectedRole).toBool();
    const bool playlist = index.data(PageRowsModel::PlaylistRole).toBool();
    const QString name = index.data(Qt::DisplayRole).toString();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The list is inset at the sides; the gap between rows sits below each row.
    const QRectF row = QRectF(option.rect).adjusted(kInset, 0, -kInset, -kRowGap);
    paintRoundedPanel(*p, row, selected ? withAlpha(QVChrome::accent, 0.16) : withAlpha(QVChrome::elevated, 0.55),
                      std::nullopt, 8);

    double x = row.left() + 10;
    const double right = row.right() - 10;
    if (selected) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(x, row.center().y() - 9, 3, 18), 1.5, 1.5);
        p->fillPath(bar, QVChrome::accent);
    }
    // The bar's width and gap are skipped even when no bar is drawn, so the name does not shift
    // when the selection changes.
    x += 3 + 8;

    double nameRight = right;
    if (playlist) {
        const QFont badgeFont = QVFonts::system(9, QFont::Bold);
        const QFontMetricsF fm(badgeFont);
        const QSizeF badge(fm.horizontalAdvance(QStringLiteral("P")) + 10, fm.height() + 4);
        const QRectF box(right - badge.width(), row.center().y() - badge.height() / 2, badge.width(), badge.height());
        QPainterPath clip;
        clip.addRoundedRect(box, 3, 3);
        p->fillPath(clip, withAlpha(kPlaylistGreen, 0.15));
        p->setFont(badgeFont);
        p->setPen(kPlaylistGreen);
        p->drawText(box, Qt::AlignCenter, QStringLiteral("P"));
        nameRight = box.left() - 8;
    }

    // The weight changes the text's width, so eliding below has to measure with this same font.
    const QFont font = QVFonts::system(12, selected ? QFont::DemiBold : QFont::Medium);
    p->setFont(font);
    p->setPen(QVChrome::text);
    // In a very narrow row the name's start can pass its right limit; the width then stops at zero
    // instead of turning negative.
    const QRectF textBox(x, row.top(), std::max(0.0, nameRight - x), row.height());
    const QString shown = QFontMetricsF(font).elidedText(name, Qt::ElideRight, textBox.width());
    p->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    p->restore();
}

} // namespace qv
