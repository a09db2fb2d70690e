/*
 * Draws each cue as a painted card and turns mouse releases into button presses, so a long list
 * needs no widgets per row. The geometry starts from the item's rectangle: the card is that
 * rectangle less the gap below it, and both buttons are placed from the card's right edge.
 * Painting and click handling ask the same rectangle function, so a click lands where the picture
 * was drawn. The two real buttons give only their sizes and pictures, and must outlive the
 * delegate, which holds references to them.
 */
#include "shell/midi/MidiCueRowDelegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "shell/midi/MidiCueListModel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"

namespace qv {

namespace {

constexpr int kPad = 10;         // inside the card, as the command rows' layout margins
constexpr int kButtonGap = 6;    // between the two buttons
constexpr int kTextToButton = 8; // between the text and the first button

QFont titleFont() { return QVFonts::system(12, QFont::DemiBold); }
QFont detailFont() { return QVFonts::system(10); }

} // namespace

MidiCueRowDelegate::MidiCueRowDelegate(QPushButton& relearn, QPushButton& clear,
                                       std::function<void(int, bool)> pressed, QObject* parent)
    : QStyledItemDelegate(parent), relearn_(relearn), clear_(clear), pressed_(std::move(pressed)) {}

// The picture is grabbed at the first paint and then kept, so the button's text, font and style
// must be set before that. The cache is mutable because painting is const.
const QPixmap& MidiCueRowDelegate::picture(bool clear) const {
    QPixmap& cached = clear ? clearPicture_ : relearnPicture_;
    if (cached.isNull()) {
        QPushButton& button = clear ? clear_ : relearn_;
        // A button that was never shown may not have its style applied yet; polishing comes before
        // the size is taken.
        button.ensurePolished();
        button.resize(button.sizeHint());
        cached = button.grab();
    }
    return cached;
}

// The taller of text and buttons sets the height: with a text of 15 + 2 + 12 = 29 and buttons of
// 24 it is 10 + 29 + 10 + 18 = 67.
int MidiCueRowDelegate::rowHeight() const {
    const int text = QFontMetrics(titleFont()).height() + 2 + QFontMetrics(detailFont()).height();
    const int buttons = std::max(relearn_.sizeHint().height(), clear_.sizeHint().height());
    return kPad + std::max(text, buttons) + kPad + kGap;
}

QSize MidiCueRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {std::max(option.rect.width(), 1), rowHeight()};
}

QRect MidiCueRowDelegate::cardRect(const QRect& item) const { return item.adjusted(0, 0, 0, -kGap); }

QRect MidiCueRowDelegate::buttonRect(const QRect& item, bool clear) const {
    const QRect card = cardRect(item);
    const QSize clearSize = clear_.sizeHint(), relearnSize = relearn_.sizeHint();
    // QRect::right() is the last pixel inside, hence the + 1. For a card from 0 to 499, a Clear 60
    // wide starts at 500 - 10 - 60 = 430, and a Re-learn 80 wide at 430 - 6 - 80 = 344.
    const int clearLeft = card.right() + 1 - kPad - clearSize.width();
    if (clear) return {QPoint(clearLeft, card.center().y() - clearSize.height() / 2), clearSize};
    return {QPoint(clearLeft - kButtonGap - relearnSize.width(), card.center().y() - relearnSize.height() / 2),
            relearnSize};
}

void MidiCueRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    const bool lit = index.data(MidiCueListModel::HighlightedRole).toBool();
    paintRoundedPanel(*p, QRectF(card), lit ? withAlpha(QVChrome::warn, 0.20) : QVChrome::elevated, std::nullopt, 8);

    const QRect relearn = buttonRect(option.rect, false);
    // The text ends before Re-learn, the leftmost button: with that at 344 and the card at 0, the
    // width is 344 - 8 - 10 = 326.
    const int textWidth = relearn.left() - kTextToButton - (card.left() + kPad);
    const QFontMetrics titleMetrics(titleFont()), detailMetrics(detailFont());
    const int textHeight = titleMetrics.height() + 2 + detailMetrics.height();
    const int top = card.center().y() - textHeight / 2;
    p->setFont(titleFont());
    p->setPen(QVChrome::text);
    p->drawText(QRect(card.left() + kPad, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    p->setFont(detailFont());
    p->setPen(QVChrome::muted);
    p->drawText(QRect(card.left() + kPad, top + titleMetrics.height() + 2, textWidth, detailMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                detailMetrics.elidedText(index.data(MidiCueListModel::DetailRole).toString(), Qt::ElideRight,
                                         textWidth));
    p->drawPixmap(relearn.topLeft(), picture(false));
    p->drawPixmap(buttonRect(option.rect, true).topLeft(), picture(true));
    p->restore();
}

bool MidiCueRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    // A release on the text or in the gap matches neither rectangle and is left to the view.
    for (const bool clear : {false, true})
        if (buttonRect(option.rect, clear).contains(at)) {
            // The view holds the clicked index as a persistent one: the model may reset under the click.
            pressed_(index.row(), clear);
            return true;
        }
    return false;
}

} // namespace qv
