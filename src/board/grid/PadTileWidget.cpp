/*
 * Copies the pad and the board state once at construction and derives the look from them, so every
 * paint draws the same card whatever the store does later.
 */
#include "board/grid/PadTileWidget.h"

#include <QPainter>

#include <cmath>

#include "board/grid/PadTilePainter.h"
#include "model/ShowSet.h"

namespace qv {

namespace {

// Rounded up to whole pixels, so the outline is not cut: 2 on each side makes a 100 × 60 card a
// 104 × 64 widget.
int bleed() { return int(std::ceil(PadTilePainter::kBleed)); }

} // namespace

PadTileWidget::PadTileWidget(const Playback& playback, const ViewPrefs& view, const ShellState& shell,
                             const ShowDocument& document, SoundButton pad, bool missingFile, QSize card,
                             QWidget* parent)
    : QWidget(parent), pad_(std::move(pad)), board_(PadBoardState::from(playback, view, shell, document)), card_(card) {
    look_ = PadTileLook::derive(pad_, board_, PadTilePointer{}, missingFile ? PadFileMark::missing : PadFileMark::none);
    resize(sizeHint());
}

QSize PadTileWidget::sizeHint() const { return card_ + QSize(2, 2) * bleed(); }

void PadTileWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(look_.opacity);
    PadTilePainter::paintCard(p, QPointF(bleed(), bleed()), card_, pad_, look_, board_);
}

} // namespace qv
