/*
 * Lays out and paints one tile per board and handles the mouse on them. refresh() copies letter,
 * name and selection from the show into tiles_, and painting, hit testing, tool tips and the
 * height all work from that copy. tileRect() is the one source of geometry, shared by paintEvent()
 * and boardAt(), so a click lands on the tile that was drawn. A click changes the selection
 * through editing_, and the highlight follows when showChanged leads back to refresh().
 */
#include "shell/rail/BoardLetterGrid.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <cmath>

#include "shell/rail/RailMenus.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"

namespace qv {

namespace {
constexpr double kInset = 10, kMinColumn = 40, kGap = 6, kTileHeight = 36, kRadius = 8;
}

BoardLetterGrid::BoardLetterGrid(const ShowDocument& document, ShowEditing& editing, QWidget* parent)
    : QWidget(parent), document_(document), editing_(editing) {
    setObjectName("BoardLetterGrid");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&document_, &ShowDocument::showChanged, this, &BoardLetterGrid::refresh);
    refresh();
}

int BoardLetterGrid::columnsFor(double width) {
    // n columns need n * 40 + (n - 1) * 6, so adding one gap to the width lets it be divided by
    // 46. A width of 180 gives 186 / 46, rounded down to 4. The minimum of 1 also keeps the
    // callers from dividing by zero.
    return std::max(1, int(std::floor((width + kGap) / (kMinColumn + kGap))));
}

int BoardLetterGrid::heightForWidth(int width) const {
    const int n = boardCount();
    if (n == 0) return 0;
    // The inset applies to the sides alone. At width 200 the inner width is 180, so 10 boards in 4
    // columns take 3 rows: 3 * 36 + 2 * 6 = 120 high. This must match the layout in tileRect().
    const int cols = columnsFor(width - 2 * kInset);
    const int rows = (n + cols - 1) / cols;
    return int(std::ceil(rows * kTileHeight + (rows - 1) * kGap));
}

QSize BoardLetterGrid::sizeHint() const { return {200, heightForWidth(width() > 0 ? width() : 200)}; }

QRectF BoardLetterGrid::tileRect(int index) const {
    const double inner = std::max(0.0, width() - 2 * kInset);
    const int cols = columnsFor(inner);
    // Tiles stretch to fill the row: an inner width of 180 with 4 columns gives (180 - 18) / 4 =
    // 40.5 each. Index 5 is then row 1, column 1, at x 56.5 and y 42.
    const double w = (inner - (cols - 1) * kGap) / cols;
    const int row = index / cols, col = index % cols;
    return {kInset + col * (w + kGap), row * (kTileHeight + kGap), w, kTileHeight};
}

int BoardLetterGrid::boardAt(const QPointF& point) const {
    // A point in a gap or beside the last tile belongs to no board and gives -1.
    for (int i = 0; i < boardCount(); ++i)
        if (tileRect(i).contains(point)) return i;
    return -1;
}

int BoardLetterGrid::highlighted() const {
    for (int i = 0; i < boardCount(); ++i)
        if (tiles_[std::size_t(i)].selected) return i;
    return -1;
}

QString BoardLetterGrid::toolTipFor(int index) const {
    // The index is not checked; callers pass one that boardAt() has found.
    const Tile& t = tiles_[std::size_t(index)];
    return QStringLiteral("Board %1 — %2\nRight-click: Copy / Paste / Clear board")
        .arg(QString::fromStdString(t.letter), QString::fromStdString(t.name));
}

void BoardLetterGrid::refresh() {
    const ShowSet& show = document_.show();
    std::vector<Tile> tiles;
    tiles.reserve(show.groups.size());
    // A selected index outside the list matches no tile, and highlighted() then returns -1.
    for (std::size_t i = 0; i < show.groups.size(); ++i)
        tiles.push_back({show.groups[i].letter, show.groups[i].name, std::int64_t(i) == show.selectedGroupIndex});
    if (tiles == tiles_) return;
    const bool resized = tiles.size() != tiles_.size();
    tiles_ = std::move(tiles);
    // The height depends on the number of boards, not on their names or selection, so it is fitted
    // again just when the count changes.
    if (resized) fitHeight();
    update();
}

void BoardLetterGrid::resizeEvent(QResizeEvent*) { fitHeight(); }

void BoardLetterGrid::fitHeight() {
    // The row count follows the width: the height is fixed to what the rows need at this width.
    const int h = heightForWidth(width());
    // Setting the height can cause another resize event and so another call. The test ends that
    // loop, as the same width gives the same height.
    if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
}

void BoardLetterGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QVFonts::system(13, QFont::Bold));
    for (int i = 0; i < boardCount(); ++i) {
        const Tile& t = tiles_[std::size_t(i)];
        const QRectF r = tileRect(i);
        paintRoundedPanel(p, r, t.selected ? QVChrome::accent : QVChrome::elevated, std::nullopt, kRadius);
        p.setPen(t.selected ? QColor(Qt::black) : QVChrome::text);
        p.drawText(r, Qt::AlignCenter, QString::fromStdString(t.letter));
    }
}

void BoardLetterGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int i = boardAt(e->position());
    if (i >= 0) editing_.selectGroup(i);
}

void BoardLetterGrid::contextMenuEvent(QContextMenuEvent* e) {
    const int i = boardAt(e->pos());
    if (i < 0) return;
    QMenu* menu = rail::boardMenu(editing_, i, this);
    // popup() returns at once, so the menu has to outlive this handler; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

bool BoardLetterGrid::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int i = boardAt(help->pos());
        if (i < 0) {
            // Moving from a tile into a gap must take down the tip of the tile just left.
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        // The tile's rectangle ties the tip to it: the tip goes away once the cursor leaves that
        // area, and the next tile can show its own.
        QToolTip::showText(help->globalPos(), toolTipFor(i), this, tileRect(i).toRect());
        return true;
    }
    return QWidget::event(e);
}

} // namespace qv
