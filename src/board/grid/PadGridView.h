#pragma once
// The board's pad grid: the current page's pads as tiles sized to fill the space, painted from cached
// cards with the sounding pads' rings and levels over them on the interface's frame timer. The panel
// and the cards at rest are composed once into a layer, redrawn only where a tile changed, so a frame
// is that layer and the moving parts. The tiles'
// presses, clicks, holds, drags and file drops go to the store (select, fire, move mode, relocation,
// file assignment); the grid keeps only pointer state per grid position and, for a pad being moved, finds
// the tile under the pointer in its own coordinates (PadMoveTargets) and hands the store its pad id.
//
// Threads: main thread.
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

#include "board/grid/PadGridLayout.h"
#include "board/grid/PadMoveTargets.h"
#include "board/grid/PadTileLook.h"
#include "shell/frame/RefreshOnce.h"

class QMenu;
class QVariantAnimation;

namespace qv {

class CueStacks;
class MediaOps;
class Playback;
class ShellState;
class ShowDocument;
class ShowEditing;
class ViewPrefs;
class ViewServices;

class PadGridView final : public QWidget {
    Q_OBJECT
public:
    /// How long a press may last and still be a click, and how far the move source must be dragged
    /// before it follows the pointer.
    static constexpr double kClickWindow = 0.35;
    static constexpr double kDragThreshold = 6;

    /// The editing and stacks groups (and the view's writes) serve the tiles' context menu.
    PadGridView(Playback& playback, const ShowDocument& document, ShellState& shell, ViewPrefs& view, MediaOps& media,
                ShowEditing& editing, CueStacks& stacks, ViewServices& services, QWidget* parent = nullptr);
    ~PadGridView() override;

    /// Brings the tiles up to date with the store at once (otherwise done once per event-loop turn).
    void refresh();

    // Read by tests and benchmarks.
    int tileCount() const { return int(cells_.size()); }
    /// The tile's laid-out rectangle in this widget's coordinates (empty for an index out of range).
    QRectF tileRect(int index) const;
    /// The index of the tile showing the pad, or -1.
    int indexOf(const Uuid& padId) const;
    const SoundButton& padAt(int index) const { return cells_.at(std::size_t(index)).pad; }
    const PadTileLook& lookAt(int index) const { return cells_.at(std::size_t(index)).look; }
    const PadTilePointer& pointerAt(int index) const { return cells_.at(std::size_t(index)).pointer; }
    /// The shown tiles' frames (this widget's coordinates) and the tile a move drag hovers.
    const PadMoveTargets& moveTargets() const { return moveTargets_; }
    /// The tile's opacity as drawn now (it eases when a press or a move changes it).
    double shownOpacityAt(int index) const { return cells_.at(std::size_t(index)).shownOpacity; }
    /// How far the tile's outline, badge and shadow have turned into its look's (1 at rest).
    double lookBlendAt(int index) const { return cells_.at(std::size_t(index)).lookBlend; }
    QSizeF cellSize() const { return cell_; }
    /// Times a tile took a new card since the grid was made (painted, or one painted before for the same face).
    int cardRenders() const { return cardRenders_; }
    /// The context menu of a tile, built fresh; the caller owns it.
    QMenu* contextMenuFor(int index, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;
    bool event(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Cell {
        SoundButton pad;
        PadTileLook look;
        PadTilePointer pointer;
        PadFileMark fileMark = PadFileMark::none;
        QRectF rect;
        QPixmap card;
        QSizeF cardSize; // the laid-out size it was painted for
        bool cardValid = false;
        /// The scale drawn now: it follows the look's scale along the press curve.
        double shownScale = 1;
        QPointer<QVariantAnimation> scaleAnimation;
        /// The opacity drawn now: eases along the press curve when a press or a move dims or lifts it.
        double shownOpacity = 1;
        QPointer<QVariantAnimation> opacityAnimation;
        /// A press or a move changes outline, badge and shadow along the press curve: the card and the
        /// shadow weight drawn before fade into the new ones while `lookBlend` runs from 0 to 1.
        QPixmap formerCard;
        double formerShadow = 0;
        double lookBlend = 1;
        QPointer<QVariantAnimation> blendAnimation;
    };

    void scheduleRefresh();
    void refreshMissingFiles();
    void layoutCells();
    /// Where the tile is drawn now: scaled about its centre and, while dragged as the move source,
    /// moved with the pointer.
    QRectF visualRect(const Cell& cell) const;
    void updateCell(const Cell& cell);
    /// Repaints `area` with the layer under it recomposed.
    void invalidate(const QRect& area);
    void invalidateAll();
    /// Composes the panel and the cards at rest inside the layer's dirty part.
    void paintLayer();
    /// A tile drawn straight onto the widget, above the layer: the move source, when it is lifted.
    static bool aboveLayer(const Cell& c) { return c.look.stacking >= 40; }
    void paintTile(QPainter& p, Cell& c, double dpr, double pageOpacity);
    /// Moves a drawn value (scale or opacity) from `from` to the look's along the press curve.
    void animateShown(int index, double Cell::*shown, QPointer<QVariantAnimation> Cell::*animation, double from);
    /// Starts the look blend from what the tile shows now (its former look, or a blend under way).
    void blendLook(int index);
    /// The card as drawn now and the shadow's weight then.
    static QPixmap shownCard(const Cell& cell);
    static double shownShadow(const Cell& cell);
    void onFrame();
    int cellAt(QPointF pos) const;
    QRectF container() const;

    // The press recogniser of a tile with content, and the click handlers.
    void pressChanged(int index, QPointF translation, QPointF pos);
    void pressEnded(int index, QPointF translation, QPointF pos);
    void singleClick(int index);
    void doubleClick(int index);
    void cancelPress();
    /// The press on the pad still goes on here: no menu or dialog has taken the mouse since it began.
    bool holding(const Uuid& padId) const;
    void setDropTarget(int index);
    void pickFile(const Uuid& padId);

    Playback& playback_;
    const ShowDocument& document_;
    ShellState& shell_;
    ViewPrefs& view_;
    MediaOps& media_;
    ShowEditing& editing_;
    CueStacks& stacks_;
    ViewServices& services_;
    PadBoardState board_;
    std::vector<Cell> cells_;
    std::optional<Uuid> pageId_;
    PadGridLayout layout_;
    PadMoveTargets moveTargets_;
    QSizeF cell_;
    std::optional<QSizeF> heldCell_;
    RefreshOnce refreshOnce_{this, [this] { refresh(); }};
    bool missingDirty_ = true;
    int cardRenders_ = 0;
    QPixmap layer_;
    QRegion layerDirty_;
    /// The press in progress: its tile and where it began (widget coordinates).
    int pressIndex_ = -1;
    QPointF pressOrigin_;
    bool pressOnEmpty_ = false;
    int dropIndex_ = -1;
    QMetaObject::Connection frameLink_;
    QPointer<QWidget> watchedWindow_;
};

} // namespace qv
