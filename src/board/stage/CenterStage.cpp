/*
 * Lays out the middle column by hand, from top to bottom: stage hero, drag handle, mode strip and
 * pad grid. Changes in ViewPrefs lead to refresh(), which sets visibility and then calls
 * placeChildren(); a change of the current page leads to followPage(), which replaces the grid.
 * During a drag the hero's height lives in liveHeroHeight_ and is written to ViewPrefs only at the
 * end.
 */
#include "board/stage/CenterStage.h"

#include <QPaintEvent>
#include <QPainter>

#include "board/modes/ModeStrip.h"
#include "board/stage/StageHero.h"
#include "shell/PlaceholderPanel.h"
#include "shell/SizeDragHandle.h"
#include "shell/theme/MotionValue.h"
#include "shell/theme/PageTransition.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "store/view/ViewPrefs.h"

namespace qv {

CenterStage::CenterStage(ViewPrefs& view, const ShowDocument& document, Playback& playback, Clocks& clocks,
                         ShellState& shell, MediaOps& media, ViewServices& services, GridFactory grid, QWidget* parent)
    : QWidget(parent), view_(view), document_(document), makeGrid_(std::move(grid)) {
    setObjectName("CenterStage");
    // Qt does not clear the background with this set, so paintEvent() has to fill whatever the
    // children leave uncovered.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hero_ = new StageHero(playback, clocks, view_, document_, shell, media, services, this);
    handle_ = new SizeDragHandle(SizeDragHandle::Axis::vertical, true, this);
    handle_->setToolTip("Drag to expand or collapse Stage Hero");
    auto& co = handle_->coordinator();
    co.lower = kHeroMin;
    co.upper = kHeroMax;
    co.step = kHeroStep;
    co.size.read = [this] { return heroHeight(); };
    co.size.write = [this](double v) {
        // Held locally while dragging, so the stored height is not rewritten at each step.
        liveHeroHeight_ = v;
        refresh();
    };
    co.onDragging = [this](bool on) { view_.setLayoutDragging(on); };
    co.onEnded = [this] {
        // Store first, then drop the live value: the other way round, heroHeight() would briefly
        // return the old stored height and the hero would jump.
        if (liveHeroHeight_) view_.setBoardHeroHeight(*liveHeroHeight_);
        liveHeroHeight_.reset();
        view_.endLayoutDrag();
        refresh();
    };
    strip_ = new ModeStrip(playback, view_, shell, services, this);

    // Qt calls slots in the order of connection. The strip was created above and connected first,
    // so it has already rebuilt itself when placeChildren() asks for its height.
    connect(&view_, &ViewPrefs::viewChromeChanged, this, &CenterStage::refresh);
    connect(&view_, &ViewPrefs::boardHeroHeightChanged, this, &CenterStage::refresh);
    connect(&view_, &ViewPrefs::modeStripCustomizingChanged, this, &CenterStage::placeChildren);
    connect(&document_, &ShowDocument::showChanged, this, &CenterStage::followPage);
    connect(&view_, &ViewPrefs::layoutDraggingChanged, this, [this] {
        // Nothing in the column moves while a divider does.
        if (view_.layoutDragging() && grid_)
            if (auto* t = PageTransition::on(grid_)) t->motion()->jumpTo(1);
    });
    followPage();
    refresh();
}

double CenterStage::heroHeight() const { return liveHeroHeight_.value_or(view_.boardHeroHeight()); }

void CenterStage::followPage() {
    const Uuid page = document_.currentPage().id;
    // showChanged also arrives while the page stays the same; the grid is then kept.
    if (grid_ && gridPage_ == page) return;
    // A new page slides in over a picture of the one leaving; never while a divider moves.
    const bool animate = grid_ && grid_->isVisible() && !view_.layoutDragging() && QVMotion::animationsEnabled();
    // The picture must be taken before the old grid is deleted.
    const QPixmap leaving = animate ? grid_->grab() : QPixmap();
    delete grid_;
    gridPage_ = page;
    // Without a factory, a placeholder fills the grid's place.
    grid_ = makeGrid_ ? makeGrid_(this) : new PlaceholderPanel("Pad grid", "the pads of the current page", this);
    grid_->setVisible(view_.viewChrome().showBoardGrid);
    placeChildren();
    if (animate && grid_->isVisible()) PageTransition::start(grid_, leaving, QVMotion::fade());
}

void CenterStage::refresh() {
    const ViewChrome& vc = view_.viewChrome();
    hero_->setVisible(vc.showStageHero);
    handle_->setVisible(vc.showStageHero);
    hero_->setCollapsed(heroHeight() < kCollapseBelow);
    strip_->setVisible(vc.showModeStrip);
    if (grid_) grid_->setVisible(vc.showBoardGrid);
    placeChildren();
}

// Stacks the visible parts, and a hidden part takes up no height. With a hero 200 high, the hero
// covers 10 to 210, the handle starts at 212, and the strip follows 6 below the handle. The grid
// gets what is left, less 8 at the bottom. The max calls keep sizes from going negative in a tiny
// window.
void CenterStage::placeChildren() {
    const ViewChrome& vc = view_.viewChrome();
    const int w = width();
    int y = 0;
    if (vc.showStageHero) {
        const int h = int(heroHeight());
        hero_->setGeometry(12, 10, std::max(0, w - 24), h);
        y = 10 + h + 2;
        handle_->setGeometry(12, y, std::max(0, w - 24), QVMetrics::splitterThickness);
        y += QVMetrics::splitterThickness + 6;
    }
    if (vc.showModeStrip) {
        const int h = strip_->sizeHint().height();
        strip_->setGeometry(12, y, std::max(0, w - 24), h);
        y += h + 8;
    }
    if (grid_ && vc.showBoardGrid) grid_->setGeometry(10, y, std::max(0, w - 20), std::max(0, height() - y - 8));
}

void CenterStage::resizeEvent(QResizeEvent*) { placeChildren(); }

void CenterStage::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    ShellStyle::fillUncovered(p, *this, e->region(), QVChrome::bg);
}

} // namespace qv
