/*
 * Shows one channel's lane on the timeline: a block widget per clip, the grid and range tints
 * behind them, and a ghost where a dragged clip would land. A refresh turns the session's clips
 * into block inputs, reuses blocks by clip id, restacks them, then places the ghost and repaints
 * the lane if its picture changed. Painting reads a stored snapshot instead of the live state, so
 * the snapshot has to be renewed before an update is asked for. Blocks report back through
 * callbacks bound to the state, the channel index and the clip id, while presses on the bare lane
 * become time sweeps and dropped files go through a small delegate.
 */
#include "audio_editor/views/MiniDawTrackLane.h"

#include "audio_editor/MiniDawClipOps.h"
#include "audio_editor/MiniDawImport.h"
#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/MiniDawLaneEdits.h"
#include "audio_editor/MiniDawLayout.h"
#include "audio_editor/views/EditorColors.h"
#include "audio_editor/views/TimelineTickPaint.h"
#include "shell/theme/QVFonts.h"
#include "store/core/MiniDawPreview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::audioeditor {

namespace {

// Top inset shared by the blocks and the drag ghost, so they line up. The ghost's height of laneH
// - 6 leaves the same 3 pixels below it, once the lane is at least 34 high.
constexpr double kBlockTop = 3;

const QColor kExportTint{52, 199, 89}; // the system green
const QColor kRangeFill{91, 159, 212};
const QColor kRangeEdge{142, 200, 240};

// Clamping comes before rounding: a clip far along a strongly zoomed timeline could otherwise
// exceed what an int or a widget position can hold.
int px(double x) { return int(std::lround(std::clamp(x, -layout::kMaxWidgetExtent, layout::kMaxWidgetExtent))); }

// Decides whether a block may keep its inputs and callbacks. A field added to ClipBlockInputs must
// be compared here too, or a change in that field alone would never reach an existing block.
bool sameInputs(const ClipBlockInputs& a, const ClipBlockInputs& b) {
    return a.clip == b.clip && a.trackIndex == b.trackIndex && a.laneHeight == b.laneHeight &&
           a.pixelsPerSecond == b.pixelsPerSecond && a.selected == b.selected && a.editSelection == b.editSelection &&
           a.crossfade == b.crossfade && a.selectedFadeSide == b.selectedFadeSide &&
           a.showVolumeAutomation == b.showVolumeAutomation;
}

/// Where a dragged clip lands: its name in a translucent block, dashed with a copy badge for an Alt-copy.
class LaneDragGhost : public QWidget {
public:
    // The ghost lies over the blocks during a drag, so mouse events have to pass through to what
    // is beneath it.
    explicit LaneDragGhost(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    /// Moving repaints the old and the new place only (the lane and blocks beneath them); the ghost's
    /// own picture is redrawn when its text or badge changed.
    void place(const LiveClipDrag& drag, double pps, double laneH) {
        // Compared before drag_ is overwritten. The name and the copy flag are the two fields
        // paintEvent reads; time and duration affect the geometry alone.
        const bool newLook = drag.name != drag_.name || drag.isCopy != drag_.isCopy;
        drag_ = drag;
        // Short clips keep a visible ghost: 0.2 s at 100 pixels per second is 20 wide and becomes
        // 40. A lane 100 high gives a ghost of 94, one 30 high gives 28 instead of 24.
        const double w = std::max(drag.duration * pps, 40.0);
        const double h = std::max(laneH - 6, 28.0);
        // A drag to before zero is drawn at the lane's left edge. The finite test is needed
        // because std::max passes on a NaN in its first argument, and rounding a NaN gives no
        // usable width.
        const QRect frame(px(std::max(drag.timelineStart, 0.0) * pps), int(kBlockTop), px(std::isfinite(w) ? w : 40),
                          int(std::lround(h)));
        if (frame != geometry()) setGeometry(frame);
        // The order of a widget's children is its stacking order, so being last means being on
        // top. Blocks created or raised since the last call would otherwise cover the ghost.
        if (parentWidget()->children().constLast() != this) raise();
        if (isHidden()) {
            QWidget::show();
        } else if (newLook) {
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half the 1.5 pen width, so the outline is not cut off at the widget's edge.
        const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QPainterPath shape;
        shape.addRoundedRect(frame, 4, 4);
        p.fillPath(shape, QColor(59, 130, 246, int(std::lround(255 * (drag_.isCopy ? 0.32 : 0.28)))));
        QPen edge(drag_.isCopy ? QColor(147, 197, 253, 242) : QColor(255, 255, 255, 140), 1.5, Qt::SolidLine,
                  Qt::FlatCap, Qt::MiterJoin);
        // Qt counts dash lengths in pen widths, hence the division: 5 pixels of line, then 3 of
        // gap.
        if (drag_.isCopy) edge.setDashPattern({5 / 1.5, 3 / 1.5});
        p.strokePath(shape, edge);

        const QColor ink(255, 255, 255, 235);
        const QRectF row = QRectF(rect()).adjusted(8, 5, -8, 0);
        double x = row.left();
        if (drag_.isCopy) {
            paintCopyBadge(p, QPointF(x, row.center().y()), ink);
            // The badge is 9 wide (an offset of 2.5 plus a 6.5 square) and 4 is the gap, so a
            // copy's name starts at 8 + 13 = 21.
            x += 9 + 4;
        }
        p.setFont(QVFonts::system(10, QFont::DemiBold));
        p.setPen(ink);
        const QRectF text(x, row.top(), std::max(row.right() - x, 0.0), row.height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(QString::fromStdString(drag_.name), Qt::ElideRight, int(text.width())));
    }

private:
    /// Two stacked squares with a plus: "this is a copy".
    static void paintCopyBadge(QPainter& p, QPointF left, const QColor& ink) {
        p.save();
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        const QRectF back(left.x() + 2.5, left.y() - 4.5, 6.5, 6.5);
        const QRectF front(left.x(), left.y() - 2, 6.5, 6.5);
        p.drawRoundedRect(back, 1.2, 1.2);
        // The front square is filled with an opaque colour to hide the corner of the back square
        // that it overlaps.
        p.setBrush(QColor(59, 130, 246));
        p.drawRoundedRect(front, 1.2, 1.2);
        p.drawLine(QPointF(front.center().x(), front.top() + 1.6), QPointF(front.center().x(), front.bottom() - 1.6));
        p.drawLine(QPointF(front.left() + 1.6, front.center().y()), QPointF(front.right() - 1.6, front.center().y()));
        p.restore();
    }

    LiveClipDrag drag_;
};

} // namespace

// Keeps the order of the URLs and drops remote ones, names ending in a slash and names that are
// not media files. Both enter and perform treat an empty result as a refusal, so they agree on
// what the lane takes.
std::vector<std::string> localFilePaths(const QMimeData* mime) {
    std::vector<std::string> out;
    if (!mime || !mime->hasUrls()) return out;
    // Told by the names alone: a drag passes over the lanes many times a second, and the disk is asked
    // off the main thread once the files are dropped.
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        const std::string path = url.toLocalFile().toStdString();
        if (!path.empty() && path.back() != '/' && MiniDawImport::isMediaFile(path)) out.push_back(path);
    }
    return out;
}

// ---- Drops

double LaneDropDelegate::dropTime(double x) const {
    // The drop position counts only with placeAtDropX set; otherwise the fallback time is used.
    // Either way the result is finite and not negative: -0.4 becomes 0, and so does a NaN.
    const double t = placeAtDropX ? layout::dropTime(x, pixelsPerSecond) : fallbackTime;
    return std::isfinite(t) ? std::max(t, 0.0) : 0.0;
}

void LaneDropDelegate::enter(QDragEnterEvent* event) const {
    if (localFilePaths(event->mimeData()).empty()) return event->ignore();
    // Forcing a copy keeps the drag's source from treating the drop as a move and removing its own
    // files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool LaneDropDelegate::perform(QDropEvent* event) const {
    const auto paths = localFilePaths(event->mimeData());
    if (paths.empty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The channel is selected before the files are handed on, so the receiver of onFiles already
    // finds it selected.
    if (onSelectTrack) onSelectTrack();
    if (onFiles) onFiles(paths, dropTime(event->position().x()));
    return true;
}

// ---- Sweeps on the lane

void LaneSelectHost::mouseDown(double x) {
    // The press fixes the anchor in seconds, not pixels, so it stays at the same musical place if
    // the zoom changes during the sweep. Passing it twice starts the sweep as an empty range.
    originTime = layout::dropTime(x, pixelsPerSecond);
    if (onPress) onPress();
    if (onSelect) onSelect(originTime, originTime);
}

void LaneSelectHost::mouseDragged(double x) {
    // Sweeping left gives a second time earlier than the first, so whoever receives onSelect has
    // to accept the two in either order.
    if (onSelect) onSelect(originTime, layout::dropTime(x, pixelsPerSecond));
}

void LaneSelectHost::mouseUp(double x) { mouseDragged(x); }

// ---- The blocks' inputs and callbacks

ClipBlockInputs clipBlockInputs(const MiniDawEditorState& state, const MiniDawClip& clip, int trackIndex,
                                double laneHeight, bool showVolumeForCtrl, const std::vector<CrossfadeLink>& links) {
    // Gathers by value what a block needs to show itself, so that sameInputs can compare it with
    // the next refresh. The links must come from the same session state as the clip, or the
    // crossfade role would not fit.
    ClipBlockInputs in;
    in.clip = clip;
    in.trackIndex = trackIndex;
    in.laneHeight = laneHeight;
    in.pixelsPerSecond = state.pixelsPerSecond;
    in.selected = state.selectedClipId == clip.id;
    in.editSelection = selectionOnClip(state.editSelection, clip, trackIndex);
    in.crossfade = MiniDawCrossfade::role(links, clip.id, trackIndex);
    // The fade has to match in both channel and clip id; otherwise the side stays at its default.
    if (state.selectedFade && state.selectedFade->trackIndex == trackIndex && state.selectedFade->clipId == clip.id)
        in.selectedFadeSide = state.selectedFade->side;
    // The volume curve shows while this channel is the one noted for Ctrl, or when the envelope
    // has at least two entries. An envelope with a single entry does not bring it up by itself.
    in.showVolumeAutomation = showVolumeForCtrl || (clip.volumeEnvelope && clip.volumeEnvelope->size() >= 2);
    return in;
}

// The callbacks hold the clip's id and channel index, not a pointer into the session, because an
// edit may move or remove the clip before they run. The state is held by pointer and must outlive
// them.
ClipCallbacks clipCallbacks(MiniDawEditorState& state, const MiniDawClip& clip, int trackIndex) {
    MiniDawEditorState* s = &state;
    const Uuid id = clip.id;
    const int t = trackIndex;
    // Select the clip, then run `command`; nothing for a lane that names no channel.
    const auto selectThen = [s, id, t](void (*command)(MiniDawEditorState&)) {
        // The command takes nothing but the state and works on the current selection, so the clip
        // has to be selected first; if that fails, the command is not run.
        return [s, id, t, command] {
            if (selectClip(*s, t, id)) command(*s);
        };
    };
    ClipCallbacks cb;
    cb.onSelect = [s, id, t] { clickClip(*s, t, id); };
    cb.onCtrlHover = [s, t](bool held) { noteCtrlHover(*s, t, held); };
    cb.onUpdate = [s, id, t](const std::function<void(MiniDawClip&)>& mutate) { updateClipFromLane(*s, t, id, mutate); };
    cb.onRemove = [s, id, t] { removeClip(*s, t, id); };
    cb.onFadePrompt = selectThen(openFadePrompt);
    cb.onSelectFade = [s, id, t](MiniDawFadeSide side) { selectClipFade(*s, t, id, side); };
    cb.onRemoveFade = [s, id, t](MiniDawFadeSide side) {
        if (selectClip(*s, t, id)) removeFade(*s, t, id, side);
    };
    cb.onEditSelection = [s, id, t](double a, double b) { selectClipRange(*s, t, id, a, b); };
    cb.onSliceSelection = selectThen(performSliceOnSelection);
    cb.onDeleteSelection = [s] { performDeleteOnSelection(*s); };
    // This one captures the whole clip by value, as it was when the callbacks were built. That is
    // why refresh renews the callbacks together with changed inputs.
    cb.onLiveDragPreview = [s, clip, t](double start, double dy, bool copy) {
        previewClipDrag(*s, t, clip, start, dy, copy);
    };
    cb.onClearLiveDrag = [s] { clearClipDrag(*s); };
    cb.onFinishMove = [s, t](double start, double dy, bool copy, const MiniDawClip& before) {
        finishClipDrag(*s, t, start, dy, copy, before);
    };
    cb.onCopyClip = selectThen(copySelectedClip);
    cb.onDuplicateAtEnd = selectThen(duplicateSelectedAtTrackEnd);
    cb.onLinkedCrossfadeResize = [s, id, t](double length, MiniDawClipEdit::CrossfadeEdge edge) {
        resizeLinkedCrossfade(*s, t, id, length, edge);
    };
    cb.onToggleLoop = [s, id, t] { toggleClipLoop(*s, t, id); };
    return cb;
}

ClipBlockSetup clipBlock(MiniDawEditorState& state, const MiniDawClip& clip, int trackIndex, double laneHeight,
                         bool showVolumeForCtrl) {
    // Detects the crossfades over all tracks for the sake of one block. To fill a whole lane use
    // refresh, which takes ready-made links and so does not repeat this for each clip.
    const auto links = MiniDawCrossfade::detect(state.session().tracks);
    return {clipBlockInputs(state, clip, trackIndex, laneHeight, showVolumeForCtrl, links),
            clipCallbacks(state, clip, trackIndex)};
}

// ---- Lane

MiniDawTrackLane::MiniDawTrackLane(MiniDawEditorState& state, const MiniDawWindowParts& parts, int index,
                                   QWidget* parent)
    : QWidget(parent), state_(state), parts_(parts), index_(index), ghost_(new LaneDragGhost(this)) {
    setAcceptDrops(true);
    ghost_->hide();
    MiniDawEditorState* s = &state_;
    host_.onPress = [s, index] { pressLane(*s, index); };
    host_.onSelect = [s, index](double a, double b) { selectLaneRange(*s, index, a, b); };
    // The export range is not part of the timeline token; its tint follows the session directly.
    connect(&state_, &MiniDawEditorState::sessionChanged, this, &MiniDawTrackLane::repaintIfChanged);
}

// Matches the existing blocks to the channel's clips by id, so a block survives edits, moves in
// time and restacking. An index that names no channel gives an empty clip list, and the blocks
// left over are then removed.
void MiniDawTrackLane::refresh(double laneHeight, const std::vector<CrossfadeLink>& links) {
    laneH_ = laneHeight;
    const auto& tracks = state_.session().tracks;
    const MiniDawTrack* track = index_ >= 0 && index_ < int(tracks.size()) ? &tracks[std::size_t(index_)] : nullptr;
    std::vector<const MiniDawClip*> clips;
    if (track) {
        for (const MiniDawClip& clip : track->clips) clips.push_back(&clip);
        // A stable sort keeps clips with the same start in their channel order, so their stacking
        // does not flip from one refresh to the next.
        std::stable_sort(clips.begin(), clips.end(),
                         [](const MiniDawClip* a, const MiniDawClip* b) { return a->timelineStart < b->timelineStart; });
    }
    const bool showVolume = state_.ctrlVolumeTrackIndex == index_;

    std::vector<Placed> placed;
    placed.reserve(clips.size());
    std::optional<Placed> selected;
    for (const MiniDawClip* clip : clips) {
        const auto old = std::find_if(blocks_.begin(), blocks_.end(), [&](const Placed& p) { return p.clipId == clip->id; });
        MiniDawClipBlock* block = nullptr;
        ClipBlockInputs inputs = clipBlockInputs(state_, *clip, index_, laneH_, showVolume, links);
        if (old != blocks_.end() && old->block) {
            block = old->block;
            // Marks the block as taken. Entries still holding a block after the loop belong to
            // clips that went, and a second clip with the same id gets a block of its own.
            old->block = nullptr;
            if (!sameInputs(block->inputs(), inputs)) block->setInputs(inputs, clipCallbacks(state_, *clip, index_));
        } else {
            block = new MiniDawClipBlock(state_, this);
            block->setInputs(inputs, clipCallbacks(state_, *clip, index_));
        }
        block->move(px(clip->timelineStart * state_.pixelsPerSecond), int(kBlockTop));
        // Qt leaves a child hidden when it is added to a parent already on screen, so a new block
        // has to be shown explicitly.
        block->show();
        // The selected clip is held back and appended last, which puts it on top when the blocks
        // are raised in list order.
        if (inputs.selected)
            selected = Placed{clip->id, block};
        else
            placed.push_back({clip->id, block});
    }
    if (selected) placed.push_back(*selected);
    // A clip that went may be the one whose callback is running: its block goes later.
    for (Placed& gone : blocks_) {
        if (!gone.block) continue;
        gone.block->hide();
        gone.block->deleteLater();
    }
    // Later starts over earlier ones, the selected clip over all.
    bool reorder = placed.size() != blocks_.size();
    // Needs the old list, so it runs before blocks_ is replaced. With A, B, C on the lane,
    // selecting B gives A, C, B; the lists differ at the second place and the blocks are raised
    // one after another.
    for (std::size_t i = 0; !reorder && i < placed.size(); ++i) reorder = placed[i].clipId != blocks_[i].clipId;
    blocks_ = std::move(placed);
    if (reorder) {
        for (const Placed& p : blocks_) p.block->raise();
    }

    // Comes after the raising, which may have covered the ghost; placing it brings it back to the
    // top.
    followDrag();
    repaintIfChanged();
}

// The ghost shows on the lane the drag would land in, so when the drag crosses to another channel
// this lane hides its own. The cast holds because the constructor makes ghost_ a LaneDragGhost.
void MiniDawTrackLane::followDrag() {
    const auto& drag = state_.liveClipDrag;
    auto* ghost = static_cast<LaneDragGhost*>(ghost_);
    if (drag && drag->destTrack == index_) {
        ghost->place(*drag, state_.pixelsPerSecond, laneH_);
    } else if (!ghost->isHidden()) {
        ghost->hide();
    }
}

MiniDawTrackLane::Looks MiniDawTrackLane::looks() const {
    // Whatever the lane paints from the state must be in this snapshot; a value left out would
    // neither trigger a repaint nor be seen by paintEvent.
    Looks l;
    l.pixelsPerSecond = state_.pixelsPerSecond;
    l.seconds = state_.timelineSeconds();
    l.exportStart = layout::clampedIn(state_.session());
    l.exportEnd = state_.session().resolvedExportEnd();
    // A selection limited to another channel is left out, so sweeping over lane 2 does not repaint
    // lane 0.
    if (const auto& sel = state_.editSelection) {
        const auto* channel = std::get_if<MiniDawEditSelection::Channel>(&sel->scope);
        if (std::holds_alternative<MiniDawEditSelection::AllTracks>(sel->scope) || (channel && channel->trackIndex == index_))
            l.selection = sel;
    }
    return l;
}

void MiniDawTrackLane::repaintIfChanged() {
    // A drag moves only the ghost and blocks; the lane under them keeps its picture.
    Looks now = looks();
    if (now == painted_) return;
    painted_ = std::move(now);
    update();
}

// Listed from the bottom of the stack to the top: by start time, with the selected clip last.
std::vector<MiniDawClipBlock*> MiniDawTrackLane::blocks() const {
    std::vector<MiniDawClipBlock*> out;
    for (const Placed& p : blocks_) out.push_back(p.block);
    return out;
}

MiniDawClipBlock* MiniDawTrackLane::block(const Uuid& clipId) const {
    for (const Placed& p : blocks_)
        if (p.clipId == clipId) return p.block;
    return nullptr;
}

LaneDropDelegate MiniDawTrackLane::dropDelegate() const {
    // Built anew for each drag event, so the zoom and the playhead are current. The drop's x
    // decides the time here; the playhead would matter only if a caller cleared placeAtDropX.
    LaneDropDelegate d;
    d.pixelsPerSecond = state_.pixelsPerSecond;
    d.placeAtDropX = true;
    d.fallbackTime = std::max(state_.preview().playhead(), 0.0);
    MiniDawEditorState* s = &state_;
    const int index = index_;
    d.onSelectTrack = [s, index] { selectChannel(*s, index); };
    const MiniDawWindowParts* parts = &parts_;
    d.onFiles = [s, parts, index](const std::vector<std::string>& paths, double time) {
        if (parts->addFiles) parts->addFiles(*s, paths, index, time);
    };
    return d;
}

void MiniDawTrackLane::paintTints(QPainter& p, const QRectF& dirty) const {
    const Looks& l = painted_;
    const double pps = l.pixelsPerSecond;
    const double h = height();
    // At least 2 pixels wide, so a very short export range stays visible: 0.01 s at 50 pixels per
    // second would be half a pixel.
    p.fillRect(QRectF(l.exportStart * pps, 0, std::max((l.exportEnd - l.exportStart) * pps, 2.0), h),
               withAlpha(kExportTint, 0.04));

    const auto& sel = l.selection;
    if (!sel) return;
    const bool allTracks = std::holds_alternative<MiniDawEditSelection::AllTracks>(sel->scope);
    const double lo = sel->lo(), span = sel->hi() - sel->lo();
    // From kPointSelection upwards the selection is drawn as a filled range with an edge; anything
    // shorter is drawn as a 1.5 pixel cursor line.
    if (span >= kPointSelection) {
        const QRectF range(lo * pps, 0, std::max(span * pps, 2.0), h);
        // The pixel of slack on each side makes a range that merely touches the repainted area
        // count, so its edge line is not left half drawn.
        if (!range.intersects(dirty.adjusted(-1, 0, 1, 0))) return;
        p.fillRect(range, withAlpha(kRangeFill, allTracks ? 0.18 : 0.22));
        p.setPen(QPen(withAlpha(kRangeEdge, 0.55), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(range.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        p.fillRect(QRectF(lo * pps, 0, 1.5, h), withAlpha(kRangeEdge, 0.9));
    }
}

void MiniDawTrackLane::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRectF dirty = event->rect();
    // Even and odd channels get slightly different shades. The background goes first, as the grid,
    // the tints and the border are drawn over it.
    p.fillRect(dirty, index_ % 2 == 0 ? QColor(16, 21, 30) : QColor(14, 19, 27));
    paintLaneGrid(p, dirty, height(), painted_.seconds, painted_.pixelsPerSecond);
    paintTints(p, dirty);
    p.setPen(QPen(tone(QVColor::border, 0.35), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
}

void MiniDawTrackLane::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // The event is already accepted, so presses of other buttons stop at the lane and do not go on
    // to its parent.
    if (event->button() != Qt::LeftButton) return;
    // A press a block passed on is the block's, not the empty lane's.
    if (QWidget* hit = childAt(event->position().toPoint()); hit && hit != ghost_) return;
    // Set only by a left press on the bare lane; moves and releases without it are ignored, so a
    // drag that began on a block cannot start a range.
    sweeping_ = true;
    host_.pixelsPerSecond = state_.pixelsPerSecond;
    host_.mouseDown(event->position().x());
}

void MiniDawTrackLane::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!sweeping_) return;
    host_.pixelsPerSecond = state_.pixelsPerSecond;
    host_.mouseDragged(event->position().x());
}

void MiniDawTrackLane::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Letting go of another button during a sweep does not end it.
    if (!sweeping_ || event->button() != Qt::LeftButton) return;
    sweeping_ = false;
    host_.pixelsPerSecond = state_.pixelsPerSecond;
    host_.mouseUp(event->position().x());
}

void MiniDawTrackLane::dragEnterEvent(QDragEnterEvent* event) { dropDelegate().enter(event); }

void MiniDawTrackLane::dropEvent(QDropEvent* event) { dropDelegate().perform(event); }

} // namespace qv::audioeditor
