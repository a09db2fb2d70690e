#pragma once
// One channel's lane on the Audio Editor's timeline, back to front: its ground, the second grid, the
// export range and time selection tints, the clip blocks (kept across refreshes by clip id) and the
// ghost of a clip being dragged onto it. A press or sweep on empty lane area selects the channel and a
// time range on it; local media files dropped on it land at the drop point. clipBlock() wires what a
// block hands back to the editor's edits. Main thread only.
#include "audio_editor/views/ClipCallbacks.h"
#include "audio_editor/views/MiniDawClipBlock.h"
#include "audio_editor/views/MiniDawWindowParts.h"
#include "model/audio_editor/MiniDawCrossfade.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDragEnterEvent;
class QDropEvent;
class QMimeData;

namespace qv::audioeditor {

/// The local files of a drag whose names are media files' names; other URLs are left out. Asks no disk.
std::vector<std::string> localFilePaths(const QMimeData* mime);

/// The drop target of a channel (its lane, or its header cell): takes drags that carry local files and
/// hands their paths to `onFiles` with the time they go to.
struct LaneDropDelegate {
    double pixelsPerSecond = 48;
    /// True: the files go where the pointer is; false: to `fallbackTime`.
    bool placeAtDropX = true;
    double fallbackTime = 0;
    std::function<void()> onSelectTrack;
    std::function<void(const std::vector<std::string>& paths, double time)> onFiles;

    /// The seconds a drop at lane x goes to (never negative).
    double dropTime(double x) const;
    /// Accepts the drag as a copy only when it carries a local file.
    void enter(QDragEnterEvent* event) const;
    /// Selects the channel and hands on all the files in one call; without a file the drop is refused
    /// and nothing changes. Whether the drop was taken.
    bool perform(QDropEvent* event) const;
};

/// Presses and sweeps on empty lane area as times: a press reports (t, t), each drag and the release
/// (press time, t).
struct LaneSelectHost {
    double pixelsPerSecond = 48;
    std::function<void()> onPress;
    std::function<void(double a, double b)> onSelect;
    double originTime = 0;

    void mouseDown(double x);
    void mouseDragged(double x);
    void mouseUp(double x);
};

/// What a block of `clip` on lane `trackIndex` is given: its inputs from the editor state (`links`: the
/// session's crossfades) and every callback wired to its edit.
struct ClipBlockSetup {
    ClipBlockInputs inputs;
    ClipCallbacks callbacks;
};
ClipBlockInputs clipBlockInputs(const MiniDawEditorState& state, const MiniDawClip& clip, int trackIndex,
                                double laneHeight, bool showVolumeForCtrl, const std::vector<CrossfadeLink>& links);
ClipCallbacks clipCallbacks(MiniDawEditorState& state, const MiniDawClip& clip, int trackIndex);
ClipBlockSetup clipBlock(MiniDawEditorState& state, const MiniDawClip& clip, int trackIndex, double laneHeight,
                         bool showVolumeForCtrl);

class MiniDawTrackLane : public QWidget {
    Q_OBJECT
public:
    MiniDawTrackLane(MiniDawEditorState& state, const MiniDawWindowParts& parts, int index, QWidget* parent = nullptr);

    int index() const { return index_; }
    /// Brings the blocks, the ghost and the tints up to the state, at lane height `laneHeight`; `links` are
    /// the session's crossfades, detected once for all lanes.
    void refresh(double laneHeight, const std::vector<CrossfadeLink>& links);
    /// Brings only the drag ghost up to the state: shown here while a clip is dragged onto this lane.
    void followDrag();

    /// The blocks in drawing order, back to front (the selected one last).
    std::vector<MiniDawClipBlock*> blocks() const;
    MiniDawClipBlock* block(const Uuid& clipId) const;
    /// The drag ghost; shown only while a clip is dragged onto this lane.
    QWidget* ghost() const { return ghost_; }
    LaneDropDelegate dropDelegate() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    /// What the lane's own drawing reads; it repaints only when this changes, not on every refresh.
    struct Looks {
        double pixelsPerSecond = 0;
        double seconds = 0;
        double exportStart = 0;
        double exportEnd = 0;
        std::optional<MiniDawEditSelection> selection; // only one this lane tints
        friend bool operator==(const Looks&, const Looks&) = default;
    };
    Looks looks() const;
    void repaintIfChanged();
    void paintTints(QPainter& p, const QRectF& dirty) const;

    MiniDawEditorState& state_;
    const MiniDawWindowParts& parts_;
    int index_;
    double laneH_ = 100;
    struct Placed {
        Uuid clipId;
        MiniDawClipBlock* block = nullptr;
    };
    std::vector<Placed> blocks_; // drawing order
    LaneSelectHost host_;
    bool sweeping_ = false;
    QWidget* ghost_;
    Looks painted_;
};

} // namespace qv::audioeditor
