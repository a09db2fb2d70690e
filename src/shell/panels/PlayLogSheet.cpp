/*
 * Builds the play log sheet: a header with Clear and Done above a list that a private delegate
 * paints. The list shows a PlayLogModel bound to the document, so the sheet has no refresh code of
 * its own. Clear acts on the document and the rows follow through the model's subscription to
 * showChanged; Done goes through the shell state, which is told that the sheet is no longer shown.
 */
#include "shell/panels/PlayLogSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "shell/panels/PlayLogModel.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/document/ShowDocument.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

// Draws a row straight from the model's roles, without a widget per row. Time and place are laid
// out from the left, the duration is held to the right edge, and the title gets what remains.
class PlayLogDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The fixed height is what lets the list use uniform item sizes; a height that varied by row
    // would break that setting.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {400, 26}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        const QRect r = option.rect.adjusted(8, 0, -8, 0);
        if (index.row() % 2 == 1) p->fillRect(option.rect, withAlpha(QColor(255, 255, 255), 0.025));
        const QColor text = toQColor(QVColor::text), muted = toQColor(QVColor::muted);
        int x = r.left();
        p->setFont(QVFonts::monoDigits(11));
        p->setPen(text);
        p->drawText(QRect(x, r.top(), 80, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    index.data(PlayLogModel::TimeRole).toString());
        x += 88;
        // The duration is measured before the title is drawn, because its width decides where the
        // title must stop.
        const QString duration = index.data(PlayLogModel::DurationRole).toString();
        const QFontMetrics dm(QVFonts::monoDigits(11));
        const int durW = dm.horizontalAdvance(duration) + 4;
        p->setFont(QVFonts::system(11));
        p->setPen(muted);
        const QString place = index.data(PlayLogModel::PlaceRole).toString();
        const int placeW = QFontMetrics(p->font()).horizontalAdvance(place);
        p->drawText(QRect(x, r.top(), placeW + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, place);
        x += placeW + 8;
        p->setFont(QVFonts::system(13));
        p->setPen(text);
        // In a row 400 wide, r runs from 8 to 391 and the place starts at 96. With a place 50 wide
        // and durW 40, the title starts at 154 and gets 391 - 40 - 8 - 154 = 189. In a narrow row
        // the difference can go negative, so it is held at 0.
        const QRect titleRect(x, r.top(), qMax(0, r.right() - durW - 8 - x), r.height());
        p->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(p->font()).elidedText(index.data(PlayLogModel::TitleRole).toString(), Qt::ElideRight,
                                                       titleRect.width()));
        p->setFont(QVFonts::monoDigits(11));
        p->drawText(QRect(r.right() - durW, r.top(), durW, r.height()), Qt::AlignVCenter | Qt::AlignRight, duration);
        p->restore();
    }
};

} // namespace

PlayLogSheet::PlayLogSheet(ShowDocument& document, ShellState& shell, QWidget* parent)
    : QWidget(parent), document_(document), shell_(shell) {
    setObjectName("PlayLogSheet");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(QVColor::appBg));
    pal.setColor(QPalette::WindowText, toQColor(QVColor::text));
    setPalette(pal);

    clear_ = new QPushButton("Clear");
    done_ = new QPushButton("Done");
    done_->setDefault(true);
    SheetHeader heading;
    heading.title = QStringLiteral("Play Log");
    heading.titleFont = QVFonts::system(17, QFont::Bold);
    heading.trailing = {clear_, done_};
    QHBoxLayout* header = sheetHeader(heading, nullptr).row;

    model_ = new PlayLogModel(document_, this);
    list_ = new QListView;
    list_->setModel(model_);
    // A view does not take ownership of its delegate, so the list is made its parent to free it.
    list_->setItemDelegate(new PlayLogDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addLayout(header);
    column->addWidget(list_, 1);

    connect(clear_, &QPushButton::clicked, this, [this] { document_.clearPlayLog(); });
    connect(done_, &QPushButton::clicked, this, [this] { shell_.setShown(ShellState::Sheet::showLog, false); });
}

} // namespace qv
