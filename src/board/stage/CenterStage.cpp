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
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/view/ViewPrefs.h"

namespace qv {

CenterStage::CenterStage(AppStore& store, GridFactory grid, QWidget* parent)
    : QWidget(parent), store_(store), makeGrid_(std::move(grid)) {
    setObjectName("CenterStage");
    setAttribute(Qt::WA_OpaquePaintEvent);
    hero_ = new StageHero(store_, this);
    handle_ = new SizeDragHandle(SizeDragHandle::Axis::vertical, true, this);
    handle_->setToolTip("Drag to expand or collapse Stage Hero");
    auto& co = handle_->coordinator();
    co.lower = kHeroMin;
    co.upper = kHeroMax;
    co.step = kHeroStep;
    co.size.read = [this] { return heroHeight(); };
    co.size.write = [this](double v) {
        liveHeroHeight_ = v;
        refresh();
    };
    co.onDragging = [this](bool on) { store_.view().setLayoutDragging(on); };
    co.onEnded = [this] {
        if (liveHeroHeight_) store_.view().setBoardHeroHeight(*liveHeroHeight_);
        liveHeroHeight_.reset();
        store_.view().endLayoutDrag();
        refresh();
    };
    strip_ = new ModeStrip(store_, this);

    connect(&store_.view(), &ViewPrefs::viewChromeChanged, this, &CenterStage::refresh);
    connect(&store_.view(), &ViewPrefs::boardHeroHeightChanged, this, &CenterStage::refresh);
    connect(&store_.view(), &ViewPrefs::modeStripCustomizingChanged, this, &CenterStage::placeChildren);
    connect(&store_.document(), &ShowDocument::showChanged, this, &CenterStage::followPage);
    connect(&store_.view(), &ViewPrefs::layoutDraggingChanged, this, [this] {
        // Nothing in the column moves while a divider does.
        if (store_.view().layoutDragging() && grid_)
            if (auto* t = PageTransition::on(grid_)) t->motion()->jumpTo(1);
    });
    followPage();
    refresh();
}

double CenterStage::heroHeight() const { return liveHeroHeight_.value_or(store_.view().boardHeroHeight()); }

void CenterStage::followPage() {
    const Uuid page = store_.document().currentPage().id;
    if (grid_ && gridPage_ == page) return;
    // A new page slides in over a picture of the one leaving; never while a divider moves.
    const bool animate =
        grid_ && grid_->isVisible() && !store_.view().layoutDragging() && QVMotion::animationsEnabled();
    const QPixmap leaving = animate ? grid_->grab() : QPixmap();
    delete grid_;
    gridPage_ = page;
    grid_ =
        makeGrid_ ? makeGrid_(store_, this) : new PlaceholderPanel("Pad grid", "the pads of the current page", this);
    grid_->setVisible(store_.view().viewChrome().showBoardGrid);
    placeChildren();
    if (animate && grid_->isVisible()) PageTransition::start(grid_, leaving, QVMotion::fade());
}

void CenterStage::refresh() {
    const ViewChrome& vc = store_.view().viewChrome();
    hero_->setVisible(vc.showStageHero);
    handle_->setVisible(vc.showStageHero);
    hero_->setCollapsed(heroHeight() < kCollapseBelow);
    strip_->setVisible(vc.showModeStrip);
    if (grid_) grid_->setVisible(vc.showBoardGrid);
    placeChildren();
}

void CenterStage::placeChildren() {
    const ViewChrome& vc = store_.view().viewChrome();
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
