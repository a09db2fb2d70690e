#pragma once
// Paints a row of the MIDI map's cue list as the sheet's other rows look (a rounded card, the title over
// its detail line, lit while the store flashes it) with its Re-learn and Clear buttons, and answers a click
// on either. The buttons are the sheet's own push buttons, drawn from pictures of them, so they look the
// same as the command rows' real ones.
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

class QPushButton;

namespace qv {

class MidiCueRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// The space below each card, to the next one.
    static constexpr int kGap = 18;

    /// `relearn` and `clear`: the buttons to draw (kept hidden by the caller); `pressed` runs with the row
    /// and whether Clear (else Re-learn) was clicked.
    MidiCueRowDelegate(QPushButton& relearn, QPushButton& clear, std::function<void(int row, bool clear)> pressed,
                       QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    /// Where a row's card (without the gap) and its buttons lie within the item's rectangle `item`.
    QRect cardRect(const QRect& item) const;
    QRect buttonRect(const QRect& item, bool clear) const;
    /// The row's height with its gap.
    int rowHeight() const;

private:
    const QPixmap& picture(bool clear) const;

    QPushButton& relearn_;
    QPushButton& clear_;
    std::function<void(int, bool)> pressed_;
    mutable QPixmap relearnPicture_, clearPicture_;
};

} // namespace qv
