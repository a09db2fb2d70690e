/*
 * Shows one page of pads as tiles and turns mouse input and file drops on them into calls on the
 * playback and media objects. Store signals request a refresh, which rebuilds the board state,
 * copies the page's pads into cells_, derives a look per cell, starts animations for what changed
 * and then lays the cells out. Pointer handlers write to a cell's pointer state and schedule a
 * refresh, so a press becomes visible through the next derived look. Painting has two stages: the
 * dirty part of a cached layer is recomposed, then copied to the widget with live levels and
 * lifted tiles over it. Whatever is drawn into the layer must go through invalidate(); a plain
 * update() repaints only what lies over it.
 */
#include "board/grid/PadGridView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>

#include "board/grid/PadCardCache.h"
#include "board/grid/PadDropRules.h"
#include "board/grid/PadTileMenu.h"
#include "board/grid/PadTilePainter.h"
#include "shell/InterfaceFrames.h"
#include "shell/theme/PadTileTheme.h"
#include "shell/theme/PageTransition.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/RoundedPanel.h"
#include "store/command/ShowCommand.h"
#include "store/core/LiveSound.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

double length(QPointF p) { return std::hypot(p.x(), p.y()); }

// Shown when a press on the move source ends without reaching the drag threshold, so the pad stays
// armed and the user learns how to go on.
constexpr const char* kSourceHint = "MOVE · hold 1s, then drag onto another pad — or tap a destination";

} // namespace

PadGridView::PadGridView(Playback& playback, const ShowDocument& document, ShellState& shell, ViewPrefs& view,
                         MediaOps& media, ShowEditing& editing, CueStacks& stacks, ViewServices& services,
                         QWidget* parent)
    : QWidget(parent), playback_(playback), document_(document), shell_(shell), view_(view), media_(media),
      editing_(editing), stacks_(stacks), services_(services) {
    setObjectName(QStringLiteral("padGrid"));
    setAcceptDrops(true);
    setMouseTracking(false);
    // The layer is transparent outside the panel's rounded corners, so Qt must still paint what
    // lies behind this widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMinimumSize(120, 80);

    const auto later = [this] { scheduleRefresh(); };
    // Only a changed show marks the file checks as stale, because pads may now name other files.
    // The connections below leave missingDirty_ alone; if mediaChecked set it, every answer would
    // start another check.
    connect(&document_, &ShowDocument::showChanged, this, [this] {
        missingDirty_ = true;
        scheduleRefresh();
    });
    connect(&media_, &MediaOps::mediaChecked, this, later);
    for (auto signal : {&Playback::selectedButtonIdChanged, &Playback::audiblyPlayingButtonIdsChanged,
                        &Playback::firesGivenUpChanged})
        connect(&playback_, signal, this, later);
    connect(&playback_.boardMove(), &BoardMoveMode::boardMoveSourceIdChanged, this, later);
    connect(&playback_.modes(), &TransportModes::instantPlayChanged, this, later);
    connect(&shell_, &ShellState::searchTextChanged, this, later);
    for (auto signal :
         {&ViewPrefs::boardShowSubtitleChanged, &ViewPrefs::boardShowDurationChanged,
          &ViewPrefs::boardShowHotkeyChanged, &ViewPrefs::padKeyCommandsEnabledChanged,
          &ViewPrefs::boardPadFontSizeChanged, &ViewPrefs::boardPadGapChanged, &ViewPrefs::layoutDraggingChanged})
        connect(&view_, signal, this, later);
    frameLink_ = connect(&InterfaceFrames::of(services_), &InterfaceFrames::frame, this, &PadGridView::onFrame);
    // A window taking the keyboard mid-press (a dialog, a window raised in front) takes the mouse too: its
    // release never comes here.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        // Focus moving to this grid's own window does not end the press; any other window, or none
        // at all, does.
        if (pressIndex_ >= 0 && focus != window()->windowHandle()) cancelPress();
    });
    // Fills cells_ at once, so the grid has tiles and looks before its first show or paint.
    refresh();
}

PadGridView::~PadGridView() {
    // The arm timer belongs to the board move mode, not to this widget, so a press still open here
    // has to take its timer back.
    if (pressIndex_ >= 0) playback_.boardMove().cancelBoardMoveArmTimer();
}

// ---- Store to tiles ---------------------------------------------------------------------------------------

void PadGridView::scheduleRefresh() { refreshOnce_.request(); }

void PadGridView::refreshMissingFiles() {
    // The files are asked about off the main thread: a tile shows what was last found, and the answers
    // bring a refresh of their own.
    if (missingDirty_) {
        // All pads shown are gathered into one request, made only when the show or the page
        // changed. The marks below are read again on every refresh from whatever answers are there
        // by then.
        std::vector<SoundButton> pads;
        for (const auto& c : cells_)
            pads.push_back(c.pad);
        media_.checks().check(MediaChecks::padPaths(pads));
        missingDirty_ = false;
    }
    for (auto& c : cells_) {
        const auto& checks = media_.checks();
        // The first match wins: a missing file hides an unanswered check, and both hide a fire
        // that was given up.
        c.fileMark = checks.missing(c.pad)                        ? PadFileMark::missing
                     : checks.notKnown(c.pad)                     ? PadFileMark::notKnown
                     : playback_.firesGivenUp().count(c.pad.id) ? PadFileMark::didNotAnswer
                                                                  : PadFileMark::none;
    }
}

// Order matters here: board state first, then the cells, then file marks, then looks derived from
// all three, and the layout last. A step that moves or restyles a tile marks both its old and its
// new area dirty.
void PadGridView::refresh() {
    refreshOnce_.done();
    const BoardTheme themeBefore = board_.theme;
    const bool moveChanged = [&] {
        PadBoardState next = PadBoardState::from(playback_, view_, shell_, document_);
        // The hovered tile is known to moveTargets_ alone, so it is cleared or copied into the new
        // state before the comparison; otherwise a finished move would leave its target
        // highlighted.
        if (!next.moveSourceId) moveTargets_.clearHover(); // the move ended or was cancelled
        next.moveHoverTargetId = moveTargets_.hoverTargetId();
        const bool changed =
            next.moveSourceId != board_.moveSourceId || next.moveHoverTargetId != board_.moveHoverTargetId;
        board_ = next;
        return changed;
    }();
    // The panel colour and the tile shadows come from the theme, so changing it outdates the whole
    // layer and not just single tiles.
    if (board_.theme != themeBefore) invalidateAll();
    const SoundPage page = document_.currentPage();
    // Columns and rows count as at least 1 each. A 4 by 2 page with 10 buttons shows 8 tiles; 0
    // columns by 3 rows shows at most 3.
    const std::size_t shown = std::min(page.buttons.size(), std::size_t(std::max<std::int64_t>(page.columns, 1)) *
                                                                std::size_t(std::max<std::int64_t>(page.rows, 1)));
    // The same page with a different number of tiles also counts as new, since cell indices no
    // longer stand for the same set of tiles.
    const bool newPage = pageId_ != page.id || shown != cells_.size();
    if (newPage) {
        // Must run before cells_ is replaced: pressIndex_ refers to the old cells, and the pointer
        // state carried over below should hold no open press.
        if (pressIndex_ >= 0) cancelPress();
        std::vector<Cell> cells(shown);
        // Pointer state belongs to the grid position, so it stays with the cell index.
        for (std::size_t i = 0; i < std::min(shown, cells_.size()); ++i)
            cells[i].pointer = cells_[i].pointer;
        cells_ = std::move(cells);
        pageId_ = page.id;
        dropIndex_ = -1;
        missingDirty_ = true;
    }
    for (std::size_t i = 0; i < shown; ++i) {
        // A pad that changed in any compared field needs a new card even if its look stays equal,
        // because the card is made from the pad as well.
        if (cells_[i].pad != page.buttons[i]) {
            cells_[i].pad = page.buttons[i];
            cells_[i].cardValid = false;
        }
    }
    refreshMissingFiles();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        auto& c = cells_[i];
        const PadTileLook look = PadTileLook::derive(c.pad, board_, c.pointer, c.fileMark);
        if (!c.cardValid || look != c.look) {
            // Taken before the look is replaced, since visualRect() depends on the old look and
            // scale. This is the area the tile must be erased from.
            const QRectF before = visualRect(c);
            const double scaleBefore = c.shownScale;
            const double opacityBefore = c.shownOpacity;
            // The press and move looks ease in; dimming by a search or an armed pad switches at once.
            const bool pointerChanged = look.scale != c.look.scale || look.isMoveSource != c.look.isMoveSource ||
                                        look.isHoverDropTarget != c.look.isHoverDropTarget;
            // Runs while c.look and c.card still describe the old state, which blendLook()
            // captures as the picture to fade from. Without a valid card there is nothing fitting
            // to fade from, so a changed pad switches at once.
            if ((moveChanged || pointerChanged) && c.cardValid) blendLook(int(i));
            c.look = look;
            c.cardValid = false;
            invalidate(before.toAlignedRect().adjusted(-12, -12, 12, 12));
            // The target is compared with the scale on screen, not with the former look's scale. A
            // press released halfway through its animation therefore turns back from where it is.
            if (look.scale != scaleBefore) animateShown(int(i), &Cell::shownScale, &Cell::scaleAnimation, scaleBefore);
            if (look.opacity != opacityBefore) {
                if (moveChanged || pointerChanged)
                    animateShown(int(i), &Cell::shownOpacity, &Cell::opacityAnimation, opacityBefore);
                else
                    c.shownOpacity = look.opacity;
            }
            // Marks the new area too: becoming or ceasing to be the move source can shift where
            // the tile is drawn.
            updateCell(c);
        }
    }
    layout_ = PadGridLayout::of(page.columns, page.rows, view_.boardPadGap());
    layoutCells();
    // A new page may have no tiles at all, in which case no cell moves and layoutCells() may see
    // no change, yet the old tiles are still in the layer.
    if (newPage) invalidateAll();
}

// Computes every tile's rectangle from the widget's size. While a splitter is dragged the first
// cell size is held, so tiles only shift and their cards stay usable; the first layout after the
// drag takes the fitted size again.
void PadGridView::layoutCells() {
    const QRectF box = container();
    const QSizeF fitted = layout_.fittedCell(box.size());
    if (!view_.layoutDragging() || !heldCell_) heldCell_ = fitted;
    const QSizeF cell = *heldCell_;
    bool moved = cell != cell_;
    cell_ = cell;
    for (int i = 0; i < int(cells_.size()); ++i) {
        const QRectF r = layout_.cellRect(i, int(cells_.size()), cell).translated(box.topLeft());
        if (r != cells_[std::size_t(i)].rect) {
            cells_[std::size_t(i)].rect = r;
            moved = true;
        }
    }
    // Moving a tile keeps its card; only a changed size, or having no card yet, asks for a new
    // one. The layer is redrawn whole because any tile may have left its old place.
    if (moved) {
        for (auto& c : cells_)
            if (c.card.isNull() || c.cardSize != c.rect.size()) c.cardValid = false;
        invalidateAll();
    }
    // Move targets are matched against the laid-out rectangles, so a tile drawn smaller or dragged
    // away still counts at its grid place.
    std::map<Uuid, QRectF> frames;
    for (const auto& c : cells_)
        frames[c.pad.id] = c.rect;
    moveTargets_.setFrames(std::move(frames));
}

// The widget's rectangle less the grid margin on each side. Layout, hit testing and clipping all
// use it, so they agree on where tiles can be.
QRectF PadGridView::container() const {
    const double m = PadTileMetrics::gridMargin;
    return QRectF(rect()).adjusted(m, m, -m, -m);
}

QRectF PadGridView::tileRect(int index) const {
    if (index < 0 || index >= int(cells_.size())) return {};
    return cells_[std::size_t(index)].rect;
}

int PadGridView::indexOf(const Uuid& padId) const {
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].pad.id == padId) return int(i);
    return -1;
}

void PadGridView::animateShown(int index, double Cell::*shown, QPointer<QVariantAnimation> Cell::*animation,
                               double from) {
    auto& c = cells_[std::size_t(index)];
    if (c.*animation) (c.*animation)->stop();
    // Reads the target from the cell's look, so refresh() has to store the new look before calling
    // this.
    const double to = shown == &Cell::shownScale ? c.look.scale : c.look.opacity;
    // Nothing in the grid animates while a splitter is dragged. Otherwise the value stays where it is
    // until the animation's first step moves it (a running animation reports no value before that).
    c.*shown = view_.layoutDragging() ? to : from;
    if (view_.layoutDragging()) return;
    const Uuid id = c.pad.id;
    c.*animation =
        QVMotion::animateValue(this, from, to, QVMotion::press(), [this, index, id, shown](const QVariant& v) {
            // The cells may have been replaced while the animation ran. Index and pad id must both
            // still match, or the value would land on another pad's tile.
            if (index >= int(cells_.size()) || cells_[std::size_t(index)].pad.id != id) return;
            auto& cell = cells_[std::size_t(index)];
            // Called before and after the value changes: a shrinking tile has to be erased at its
            // larger size, a growing one painted at its new size.
            updateCell(cell);
            cell.*shown = v.toDouble();
            updateCell(cell);
        });
}

QPixmap PadGridView::shownCard(const Cell& c) {
    return c.lookBlend < 1 ? PadTilePainter::blendCards(c.formerCard, c.card, c.lookBlend) : c.card;
}

// The move source's shadow has weight 1, any other tile 0, with a straight line between them
// during a blend. Going from 0 to 1 at lookBlend 0.25 gives 0.25; turned back there, half of the
// new blend gives 0.25 + (0 - 0.25) * 0.5 = 0.125.
double PadGridView::shownShadow(const Cell& c) {
    const double now = c.look.isMoveSource ? 1 : 0;
    return c.formerCard.isNull() ? now : c.formerShadow + (now - c.formerShadow) * c.lookBlend;
}

void PadGridView::blendLook(int index) {
    auto& c = cells_[std::size_t(index)];
    if (c.blendAnimation) c.blendAnimation->stop();
    // With no animation to run, the blend is put straight into its resting state, so the new card
    // shows alone.
    if (view_.layoutDragging() || !QVMotion::animationsEnabled()) {
        c.formerCard = {};
        c.lookBlend = 1;
        return;
    }
    // These captures must precede the reset of lookBlend, which both helpers read. At rest
    // lookBlend is 1, so a formerShadow left from an earlier blend drops out: 0.4 + (1 - 0.4) * 1
    // = 1.
    c.formerCard = shownCard(c);
    c.formerShadow = shownShadow(c);
    c.lookBlend = 0;
    const Uuid id = c.pad.id;
    // Looks the cell up anew on each step instead of keeping a pointer, which would dangle once
    // refresh() replaces cells_. It yields null when the position now shows another pad.
    const auto mine = [this, index, id]() -> Cell* {
        if (index >= int(cells_.size()) || cells_[std::size_t(index)].pad.id != id) return nullptr;
        return &cells_[std::size_t(index)];
    };
    c.blendAnimation = QVMotion::animateValue(
        this, 0.0, 1.0, QVMotion::press(),
        [this, mine](const QVariant& v) {
            if (Cell* cell = mine()) {
                cell->lookBlend = v.toDouble();
                updateCell(*cell);
            }
        },
        [mine] {
            // Releases the old picture once the fade is over; shownShadow() then takes the plain
            // weight of the look.
            if (Cell* cell = mine()) cell->formerCard = {};
        });
}

// A 100 by 80 tile at scale 0.9 is drawn 90 by 72 about the same centre. The drag offset needs
// both the pointer state and a look that already says move source, so the tile lifts only after a
// refresh has derived that look.
QRectF PadGridView::visualRect(const Cell& c) const {
    if (c.rect.isEmpty()) return {};
    const double s = c.shownScale;
    QRectF r(0, 0, c.rect.width() * s, c.rect.height() * s);
    r.moveCenter(c.rect.center());
    if (c.pointer.isMoveDragging && c.look.isMoveSource) r.translate(c.pointer.moveDragTranslation);
    return r;
}

void PadGridView::updateCell(const Cell& c) {
    // The outline's outer half, the move glow and the scale reach past the laid-out rectangle.
    invalidate(visualRect(c).toAlignedRect().adjusted(-12, -12, 12, 12));
}

// Marks the layer stale and asks for a repaint together. With the repaint alone, paintEvent()
// would copy the old picture again.
void PadGridView::invalidate(const QRect& area) {
    layerDirty_ += area;
    update(area);
}

void PadGridView::invalidateAll() { invalidate(rect()); }

// Tests the laid-out rectangles, not the drawn ones, so a tile shrinking under a press keeps its
// full click area. Margins and gaps between tiles give -1.
int PadGridView::cellAt(QPointF pos) const {
    if (!container().contains(pos)) return -1;
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].rect.contains(pos)) return int(i);
    return -1;
}

// ---- Painting ---------------------------------------------------------------------------------------------

void PadGridView::paintTile(QPainter& p, Cell& c, double dpr, double pageOpacity) {
    // Cards are fetched when the tile is painted, so several changes between two paints cost one
    // card. The size is remembered so that layoutCells() can tell whether the card still fits.
    if (!c.cardValid) {
        c.card = PadCardCache::shared().card(c.rect.size(), dpr, PadCardFace::of(c.pad, c.look, board_));
        c.cardSize = c.rect.size();
        c.cardValid = true;
        ++cardRenders_;
    }
    const QRectF visual = visualRect(c);
    const double shadow = shownShadow(c);
    if (shadow > 0) {
        // The factors multiply: a dimmed tile on a fading page gets an equally faint shadow, and
        // the shadow's own weight fades it in or out with the look blend.
        p.setOpacity(pageOpacity * c.shownOpacity * shadow);
        PadTilePainter::paintShadow(p, visual, themeColor(board_.theme.accent));
    }
    p.setOpacity(pageOpacity * c.shownOpacity);
    // The card reaches past the tile by this bleed on each side. It is scaled along with the tile,
    // so the tile's edge inside the card stays on the drawn rectangle.
    const double b = PadTilePainter::kBleed * c.shownScale;
    const QPixmap card = shownCard(c);
    p.drawPixmap(visual.adjusted(-b, -b, b, b), card, QRectF(QPointF(0, 0), card.size()));
    if (c.look.playing) PadTilePainter::paintRingTrack(p, visual);
}

void PadGridView::paintLayer() {
    const double dpr = devicePixelRatioF();
    // Rounded up so that the last fractional pixel is covered: 101 wide at a ratio of 1.5 is
    // 151.5, which becomes 152.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (layer_.size() != pixels || layer_.devicePixelRatio() != dpr) {
        layer_ = QPixmap(pixels);
        layer_.fill(Qt::transparent); // gives the pixmap its alpha: the panel's corners show what is behind
        layer_.setDevicePixelRatio(dpr);
        layerDirty_ = QRegion(rect());
    }
    if (layerDirty_.isEmpty()) return;
    // One bounding rectangle is recomposed, so two changed tiles in opposite corners also redraw
    // what lies between them. Everything touching that rectangle must be painted again, since it
    // is cleared first.
    const QRect dirty = layerDirty_.boundingRect() & rect();
    layerDirty_ = QRegion();
    QPainter p(&layer_);
    p.setClipRect(dirty);
    // Source mode replaces the pixels. Painting the translucent panel over its former self would
    // make it denser with every redraw.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(dirty, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintRoundedPanel(p, QRectF(rect()), withAlpha(themeColor(board_.theme.panel), PadTileMetrics::gridPanelOpacity),
                      std::nullopt, PadTileMetrics::gridCornerRadius);
    p.setClipRect(container() & QRectF(dirty));
    // Tiles of stacking 10 are painted after, and so over, those of stacking 0. Lifted tiles are
    // left to paintEvent(). Page opacity is 1 here, because it is applied once when the layer is
    // copied.
    for (int layer : {0, 10})
        for (auto& c : cells_)
            if (c.look.stacking == layer && !aboveLayer(c) &&
                dirty.intersects(visualRect(c).toAlignedRect().adjusted(-12, -12, 12, 12)))
                paintTile(p, c, dpr, 1);
}

void PadGridView::paintEvent(QPaintEvent* event) {
    // A refresh still waiting is done now, so this paint shows the current store state and the
    // areas it marks dirty are composed just below.
    if (refreshOnce_.pending()) refresh();
    paintLayer();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A page change in progress: the leaving page under, this one offset, scaled and faded over it.
    const double pageOpacity = PageTransition::begin(p, this);
    const bool whole = PageTransition::on(this) != nullptr; // drawn moved: the whole page
    const QRect exposed = whole ? rect() : event->rect();
    const double dpr = layer_.devicePixelRatio();
    p.setOpacity(pageOpacity);
    // The source rectangle is in the pixmap's device pixels, the target in widget coordinates: x =
    // 10 at a ratio of 2 reads from pixel 20.
    p.drawPixmap(QRectF(exposed), layer_,
                 QRectF(exposed.x() * dpr, exposed.y() * dpr, exposed.width() * dpr, exposed.height() * dpr));
    p.setClipRect(container());
    // The louder of the two channels, read once so that every sounding tile in this paint shows
    // the same level.
    const double level = std::max(services_.live().levelL(), services_.live().levelR());
    const auto live = [&](const Cell& c) {
        p.setOpacity(pageOpacity * c.shownOpacity);
        PadTilePainter::paintLive(p, visualRect(c), services_.live().playheadProgress(c.pad.id), level);
    };
    for (int layer : {0, 10})
        for (const auto& c : cells_)
            if (c.look.stacking == layer && c.look.playing && !aboveLayer(c) &&
                exposed.intersects(visualRect(c).toAlignedRect().adjusted(-12, -12, 12, 12)))
                live(c);
    // Lifted tiles come last, with their card and live parts together, so they cover the other
    // tiles' rings while being dragged.
    for (auto& c : cells_) {
        if (!aboveLayer(c) || !exposed.intersects(visualRect(c).toAlignedRect().adjusted(-12, -12, 12, 12))) continue;
        paintTile(p, c, dpr, pageOpacity);
        if (c.look.playing) live(c);
    }
}

void PadGridView::onFrame() {
    // With nothing sounding, or the grid hidden, the frame timer causes no repaint.
    if (board_.playing.empty() || !isVisible()) return;
    // Only the moving parts change: the layer under them stays.
    for (const auto& c : cells_)
        if (c.look.playing) update(visualRect(c).toAlignedRect().adjusted(-12, -12, 12, 12));
}

void PadGridView::resizeEvent(QResizeEvent*) { layoutCells(); }

void PadGridView::showEvent(QShowEvent*) {
    // A modal dialog blocks the grid's window, which alone hears of it.
    if (watchedWindow_ != window()) {
        // The grid may have been moved to another window since it was last shown, so the filter
        // moves along. When the grid is itself the window, event() already receives the blocking
        // event.
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
    }
    // A size held from before the grid was hidden may not fit any more; the refresh below takes a
    // fresh one.
    heldCell_.reset();
    refresh();
}

void PadGridView::hideEvent(QHideEvent*) {
    if (pressIndex_ >= 0) cancelPress();
}

bool PadGridView::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const int i = cellAt(help->pos());
        QString tip;
        if (i >= 0) {
            const auto& look = cells_[std::size_t(i)].look;
            // A file problem takes precedence over the loop note. Where neither applies, an open
            // tooltip is hidden, so it does not linger from the tile before.
            if (look.fileMark != PadFileMark::none)
                tip = tr(PadTileLook::fileMarkText(look.fileMark));
            else if (look.showLoop)
                tip = tr("This pad loops until stopped");
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    // Each of these can mean that the release will go elsewhere. The event is still passed on to
    // QWidget afterwards.
    if (e->type() == QEvent::UngrabMouse || e->type() == QEvent::WindowDeactivate || e->type() == QEvent::WindowBlocked) {
        if (pressIndex_ >= 0) cancelPress();
    }
    return QWidget::event(e);
}

bool PadGridView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == watchedWindow_ && e->type() == QEvent::WindowBlocked && pressIndex_ >= 0) cancelPress();
    return QWidget::eventFilter(watched, e);
}

// Handed to the board move mode as the condition for arming. It holds only while the same pad is
// still pressed at pressIndex_, so a page change or a cancelled press answers false.
bool PadGridView::holding(const Uuid& padId) const {
    if (pressIndex_ < 0 || pressIndex_ >= int(cells_.size())) return false;
    const auto& cell = cells_[std::size_t(pressIndex_)];
    if (cell.pad.id != padId || !cell.pointer.pressFingerDown) return false;
    return !QApplication::activePopupWidget() && !QApplication::activeModalWidget();
}

// ---- Press, hold and drag ---------------------------------------------------------------------------------

void PadGridView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // A press still open here lost its release (a dialog or a menu took it): this press starts afresh, and
    // is timed from now.
    if (pressIndex_ >= 0) cancelPress();
    const int i = cellAt(e->position());
    if (i < 0) return;
    pressIndex_ = i;
    pressOrigin_ = e->position();
    // Remembered for the whole press: an empty slot skips the hold and drag handling, and its
    // click is decided on release alone.
    pressOnEmpty_ = cells_[std::size_t(i)].look.isEmptySlot;
    if (!pressOnEmpty_) pressChanged(i, QPointF(), e->position());
}

void PadGridView::mouseMoveEvent(QMouseEvent* e) {
    if (pressIndex_ >= 0 && !(e->buttons() & Qt::LeftButton)) return cancelPress(); // its release went elsewhere
    if (pressIndex_ < 0 || pressOnEmpty_) return;
    pressChanged(pressIndex_, e->position() - pressOrigin_, e->position());
}

void PadGridView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || pressIndex_ < 0) return;
    const int i = pressIndex_;
    // Cleared before the handlers run, so an event arriving while they work finds no open press to
    // cancel.
    pressIndex_ = -1;
    if (pressOnEmpty_) {
        // On an empty slot, releasing over another tile or a gap is not a click.
        if (cellAt(e->position()) == i) singleClick(i);
        return;
    }
    pressEnded(i, e->position() - pressOrigin_, e->position());
}

void PadGridView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // With instant play every click fires at once, the second of a double click as well: nothing waits to
    // tell one from the other, and nothing else rides on the second (the Cue Editor opens from the pad's
    // menu and the inspector, which fire nothing).
    if (playback_.modes().instantPlay()) return mousePressEvent(e);
    // Otherwise the second press of a double click is neither a click nor the start of a hold.
    if (pressIndex_ >= 0) cancelPress();
    // pressIndex_ stays -1 on this path, so the release that follows the double click is ignored.
    const int i = cellAt(e->position());
    if (i >= 0) doubleClick(i);
}

void PadGridView::pressChanged(int index, QPointF translation, QPointF pos) {
    auto& cell = cells_[std::size_t(index)];
    if (cell.look.isEmptySlot) return;
    // Where the tile is drawn now is repainted too: a dragged tile leaves no copy behind.
    updateCell(cell);
    const Uuid id = cell.pad.id;
    auto& ptr = cell.pointer;
    // The first call of a press starts it: the time is noted and, unless this pad is already the
    // move source, the hold timer that may arm it begins. Later calls for the same press skip
    // this.
    if (!ptr.pressFingerDown) {
        ptr.pressFingerDown = true;
        ptr.pressStartedAt = services_.uptime();
        ptr.isMoveDragging = false;
        ptr.moveDragTranslation = {};
        ptr.pressed = true;
        if (playback_.boardMove().boardMoveSourceId() == id)
            playback_.boardMove().cancelBoardMoveArmTimer();
        else
            playback_.boardMove().scheduleBoardMoveArm(
                id, [grid = QPointer<const PadGridView>(this), id] { return grid && grid->holding(id); });
    }
    auto& now = cells_[std::size_t(index)].pointer;
    // The pad can become the source in the middle of a press when the hold timer arms it; the same
    // press then turns from a pressed look into a drag. With a threshold of 6, an offset of (3, 4)
    // has length 5 and does not lift the tile, while (6, 8) has length 10 and does.
    if (playback_.boardMove().boardMoveSourceId() != id) {
        now.pressed = true;
    } else {
        now.pressed = false;
        if (length(translation) >= kDragThreshold) {
            now.isMoveDragging = true;
            now.moveDragTranslation = translation;
            moveTargets_.hover(pos, id);
        }
    }
    scheduleRefresh();
    updateCell(cells_[std::size_t(index)]);
}

void PadGridView::pressEnded(int index, QPointF translation, QPointF pos) {
    auto& cell = cells_[std::size_t(index)];
    // A copy, so the calls below work on the pad that was pressed even if cells_ is replaced in
    // the meantime.
    const SoundButton pad = cell.pad;
    const bool endedOnSource = playback_.boardMove().boardMoveSourceId() == pad.id;
    // The tiny margin absorbs rounding, so a press of exactly 0.35 s still counts as a click. A
    // press with no start time counts as short too.
    const bool isShort =
        !cell.pointer.pressStartedAt || services_.uptime() - *cell.pointer.pressStartedAt <= kClickWindow + 1e-9;
    const double moved = length(translation);
    playback_.boardMove().cancelBoardMoveArmTimer();
    // Has to precede the clearing of the drag offset, which visualRect() uses; otherwise the
    // dragged tile would stay behind in its last place.
    updateCell(cell);
    cell.pointer.pressFingerDown = false;
    cell.pointer.pressStartedAt.reset();
    cell.pointer.isMoveDragging = false;
    cell.pointer.moveDragTranslation = {};
    cell.pointer.pressed = false;
    scheduleRefresh();
    if (cell.look.isEmptySlot) return;
    if (endedOnSource) {
        cell.pointer.suppressNextPrimaryClick = true;
        // The source pad itself never fires here: a drag hands over the tile found under the
        // pointer, a shorter movement only shows the hint.
        if (moved >= kDragThreshold)
            playback_.boardMove().completeBoardMoveDrag(pad.id, moveTargets_.drop(pos, pad.id));
        else
            shell_.setStatusMessage(kSourceHint);
        return;
    }
    // A press of 0.5 s on a pad that did not become the source ends without any action. A short
    // one picks this pad as destination while another is armed, and plays it otherwise.
    if (!isShort) return;
    if (const auto source = playback_.boardMove().boardMoveSourceId()) {
        playback_.boardMove().proposeBoardCueRelocation(*source, pad.id);
        return;
    }
    playback_.padPrimaryAction(pad);
}

// Reached from the release on an empty slot, which has nothing to play, so the click matters only
// as a destination for an armed pad. A set suppress flag uses up exactly one click.
void PadGridView::singleClick(int index) {
    auto& cell = cells_[std::size_t(index)];
    if (cell.pointer.isMoveDragging) return;
    if (cell.pointer.suppressNextPrimaryClick) {
        cell.pointer.suppressNextPrimaryClick = false;
        return;
    }
    const auto source = playback_.boardMove().boardMoveSourceId();
    if (source && *source != cell.pad.id) playback_.boardMove().proposeBoardCueRelocation(*source, cell.pad.id);
}

void PadGridView::doubleClick(int index) {
    const auto& cell = cells_[std::size_t(index)];
    // While a pad is armed for moving, clicks choose destinations, so a double click must not
    // fire.
    if (playback_.boardMove().boardMoveSourceId() || cell.pointer.isMoveDragging) return;
    const SoundButton pad = cell.pad;
    playback_.setSelectedButtonId(pad.id);
    playback_.nowPlaying().refreshBroadcastWaveform();
    services_.perform(ShowCommand::fire(pad.id));
}

// Ends a press without a click, wherever it was lost. The board move mode keeps its source; only
// the pending hold timer is stopped. Each tile is marked for repaint before its drag offset is
// cleared, and with no press open the call merely schedules a refresh.
void PadGridView::cancelPress() {
    playback_.boardMove().cancelBoardMoveArmTimer();
    for (auto& c : cells_) {
        if (!c.pointer.pressFingerDown && !c.pointer.pressed) continue;
        updateCell(c);
        c.pointer.pressFingerDown = false;
        c.pointer.pressStartedAt.reset();
        c.pointer.isMoveDragging = false;
        c.pointer.moveDragTranslation = {};
        c.pointer.pressed = false;
    }
    pressIndex_ = -1;
    scheduleRefresh();
}

// ---- Context menu -----------------------------------------------------------------------------------------

QMenu* PadGridView::contextMenuFor(int index, QWidget* parent) {
    if (index < 0 || index >= int(cells_.size())) return nullptr;
    const auto& cell = cells_[std::size_t(index)];
    return buildPadTileMenu(playback_, document_, shell_, media_, editing_, stacks_, services_, cell.pad,
                            cell.look.isEmptySlot, parent ? parent : this, [this](const Uuid& id) { pickFile(id); });
}

void PadGridView::contextMenuEvent(QContextMenuEvent* e) {
    if (pressIndex_ >= 0) cancelPress(); // the menu takes the mouse
    const int i = cellAt(e->pos());
    if (i < 0) return;
    QMenu* menu = contextMenuFor(i);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

// Works by pad id rather than cell index, because the grid may show another page by the time a
// file is chosen.
void PadGridView::pickFile(const Uuid& padId) {
    StoreFilePanel panel;
    panel.title = "Assign Audio File";
    panel.extensions = {"wav", "mp3", "aif", "aiff", "flac", "ogg", "m4a", "aac", "caf"};
    // The panel waits in an event loop of its own: the board may be gone when it answers.
    const QPointer<PadGridView> alive(this);
    const auto file = services_.prompter().openFile(panel);
    // No chosen file leaves the pad as it was. The alive test must come before media_ is touched,
    // as that is a member of this widget.
    if (file && alive) media_.assignFile(padId, *file, false);
}

// ---- File drops -------------------------------------------------------------------------------------------

void PadGridView::setDropTarget(int index) {
    // At most one tile carries the drop highlight: the old one is cleared before the new one is
    // set. Callers pass a result of cellAt() or -1, so only the lower bound is checked for the new
    // index.
    if (index == dropIndex_) return;
    if (dropIndex_ >= 0 && dropIndex_ < int(cells_.size()))
        cells_[std::size_t(dropIndex_)].pointer.dropTargeted = false;
    dropIndex_ = index;
    if (index >= 0) cells_[std::size_t(index)].pointer.dropTargeted = true;
    scheduleRefresh();
}

void PadGridView::dragEnterEvent(QDragEnterEvent* e) {
    // Drags without local files are refused for the whole grid. Others are accepted even over a
    // gap, since Qt sends no move events to a widget that refused the enter; dragMoveEvent() then
    // decides tile by tile.
    if (!e->mimeData() || !dropCarriesLocalFiles(*e->mimeData())) return e->ignore();
    e->acceptProposedAction();
    setDropTarget(cellAt(e->position()));
}

void PadGridView::dragMoveEvent(QDragMoveEvent* e) {
    const int i = cellAt(e->position());
    setDropTarget(i);
    if (i >= 0)
        e->acceptProposedAction();
    else
        e->ignore();
}

void PadGridView::dragLeaveEvent(QDragLeaveEvent*) { setDropTarget(-1); }

void PadGridView::dropEvent(QDropEvent* e) {
    const int i = cellAt(e->position());
    // Cleared before any exit below, so a refused drop leaves no tile highlighted either.
    setDropTarget(-1);
    if (i < 0 || !e->mimeData()) return e->ignore();
    auto files = localFilesFromDrop(*e->mimeData());
    if (files.empty()) return e->ignore();
    e->acceptProposedAction();
    // Copied out of the cell, so the id stays valid if handling the drop leads to cells_ being
    // rebuilt.
    const Uuid padId = cells_[std::size_t(i)].pad.id;
    media_.handleExternalDrop(files, padId);
}

} // namespace qv
