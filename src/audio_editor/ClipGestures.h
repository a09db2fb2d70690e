#pragma once
// The mouse editing of one clip on the Audio Editor's timeline, without widgets: which part of the clip
// a point lies on, and what a press, a drag and a release there do. The clip tool view feeds its mouse
// events to a ClipToolCoordinator and draws what the coordinator leaves in its live fields; every edit
// leaves through the clip's callbacks. Points are in the clip's own coordinates (x right from its left
// edge, y down from its top edge). Main thread only.
#include "audio_editor/views/ClipCallbacks.h"
#include "model/EnvelopePoint.h"
#include "model/audio_editor/MiniDawClip.h"
#include "model/audio_editor/MiniDawCrossfade.h"
#include "model/audio_editor/MiniDawSession.h"
#include "platform/core/Uuid.h"

#include <QPointF>
#include <QSizeF>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qv::audioeditor {

/// The part of a clip under a point.
enum class HoverZone {
    fadeIn,
    fadeOut,
    fadeInEdge,
    fadeOutEdge,
    xfadeStart,
    xfadeEnd,
    trimLeft,
    trimRight,
    move,
    select,
    envLine
};

/// The gesture in progress.
struct ClipToolKind {
    enum class Tool {
        envPoint,
        move,
        select,
        fadeIn,
        fadeOut,
        fadeInEdge,
        fadeOutEdge,
        xfadeStart,
        xfadeEnd,
        trimLeft,
        trimRight
    };
    Tool tool = Tool::move;
    Uuid pointId; // the dragged volume point (envPoint only)

    static ClipToolKind envPoint(const Uuid& id) { return {Tool::envPoint, id}; }
    /// Volume-point gestures are equal when their points are.
    friend bool operator==(const ClipToolKind& a, const ClipToolKind& b) {
        return a.tool == b.tool && (a.tool != Tool::envPoint || a.pointId == b.pointId);
    }
};

/// The clip as it was at mouse-down; every drag is measured from it.
struct ClipToolSnapshot {
    double timelineStart = 0;
    double duration = 0;
    double sourceOffset = 0;
    double fadeIn = 0;
    double fadeOut = 0;
    /// Infinity when no length was found.
    double sourceFileDuration = std::numeric_limits<double>::infinity();
    bool loop = false;
};

/// What the clip block tells its gesture layer.
struct ClipToolInputs {
    MiniDawClip clip;
    double pixelsPerSecond = 100;
    double edgeW = 12; // trim band; at least 14 px is used
    double fadeCorner = 16; // hit-tested at least 20 px
    double fadeEdgeHit = 7; // reach of fade and crossfade lines; at least 11 px is used
    std::optional<ClipCrossfadeRole> crossfade;
};

namespace clipgesture {

constexpr double kMinClip = 0.05;         // a trimmed clip keeps this much
constexpr double kDraggedFadeCap = 0.48;  // of the clip, while a fade is dragged
constexpr double kStoredFadeCap = 0.49;   // of the clip, on every stored clip
constexpr double kFadeRemoveBelow = 0.02; // a fade dragged shorter than this is removed
constexpr double kThrottle = 1.0 / 30;    // live edits per second of a drag
constexpr double kDoubleClickGuard = 0.08;

HoverZone zoneAt(const ClipToolInputs& in, QPointF p, QSizeF bounds);
/// Within `threshold` px of the drawn volume line (needs two points).
bool nearEnvelopeLine(const MiniDawClip& clip, QPointF p, QSizeF bounds, double threshold);

/// The volume point under the pointer (within 12 px, outside the fade corners); needs a stored envelope.
std::optional<Uuid> nearestEnvPoint(const MiniDawClip& clip, double fadeCorner, QPointF p, QSizeF bounds);

/// The timeline time under x, limited to 0…86400 s.
double timeAt(const MiniDawClip& clip, double x, double width);

struct StartTrim {
    double start = 0;
    double offset = 0;
    double length = 0;
};
/// The left edge dragged by dt seconds: never past timeline 0 or the source's start, at least 0.05 s left.
StartTrim trimStart(const ClipToolSnapshot& snap, double dt);
/// The right edge dragged by dt seconds: at least 0.05 s, and not past the file's end unless looping.
double trimEnd(const ClipToolSnapshot& snap, double dt);
/// Sets start, offset and length and keeps both fades within 49 % of the new length.
void applyStartTrim(MiniDawClip& clip, const StartTrim& trim);
/// Sets the length and shortens the fades to 49 % of it (0 for a length that is negative or not a number).
void applyEndTrim(MiniDawClip& clip, double length);
/// A dragged fade length, limited to 0…48 % of the clip.
double limitDraggedFade(double seconds, double clipDuration);
/// Stores one fade and keeps both within 49 % of the clip.
void setFade(MiniDawClip& clip, MiniDawFadeSide side, double seconds);

/// The envelope after a Ctrl-click at p: a new point, or an interior point within 8 ms moved to the
/// clicked level; a clip without one starts from a flat unity envelope.
std::vector<EnvelopePoint> withPointAdded(const MiniDawClip& clip, QPointF p, QSizeF bounds);
/// The outcome of a Shift+Ctrl-click: none when nothing changes; otherwise the new envelope (itself
/// none when the envelope goes).
std::optional<std::optional<std::vector<EnvelopePoint>>> afterDeleteNear(const MiniDawClip& clip, QPointF p,
                                                                         QSizeF bounds);
/// The envelope with point `id` dragged to p (the nearest point when the id is gone); none for an empty
/// list. `snapDuration` is the clip's length at mouse-down.
std::optional<std::vector<EnvelopePoint>> withPointDragged(const MiniDawClip& clip, const Uuid& id, double snapDuration,
                                                           QPointF p, QSizeF bounds);

} // namespace clipgesture

/// The pointer shapes a clip shows.
enum class ClipCursor { arrow, pointingHand, openHand, closedHand, dragCopy, trim, select, fadeIn, fadeOut };

/// The cursor of a zone when no volume point is near; none for the fade zones (the cursor stays).
std::optional<ClipCursor> zoneCursor(HoverZone zone);

/// What a gesture shows before it is committed: a fade being dragged, a range being dragged.
struct ClipToolLive {
    std::optional<double> selectA;
    std::optional<double> selectB;
    std::optional<double> fadeIn;
    std::optional<double> fadeOut;
    MiniDawFadeShape fadeShape = MiniDawFadeShape::linear;
    friend bool operator==(const ClipToolLive&, const ClipToolLive&) = default;
};

/// Turns mouse-down, drag and mouse-up on one clip into its callbacks.
class ClipToolCoordinator {
public:
    /// What the coordinator needs of its view and the program; each may be left empty.
    struct Environment {
        std::function<double()> uptime; // monotonic seconds: the live throttle and the double-click guard
        std::function<double(const std::string& path)> measureDuration; // the file's length, 0 when unknown
        std::function<void()> redraw;
        std::function<void(ClipCursor)> setCursor;
    };

    explicit ClipToolCoordinator(Environment env = {});

    /// The latest inputs and callbacks; a gesture in progress keeps its snapshot.
    void setHost(const ClipToolInputs& inputs, const ClipCallbacks& callbacks);
    const ClipToolInputs& inputs() const { return in_; }
    const ClipCallbacks& callbacks() const { return cb_; }
    Environment& environment() { return env_; }

    HoverZone zone(QPointF p, QSizeF bounds) const { return clipgesture::zoneAt(in_, p, bounds); }
    /// `window` is the event's position in the window (y down): travel is measured there, so a block that
    /// moves under the pointer does not disturb it. `alt`, `ctrl` and `shift`: the keys held at the event.
    void begin(QPointF p, QSizeF bounds, bool alt, bool ctrl, bool shift, QPointF window);
    void drag(QPointF window, QPointF p, QSizeF bounds, bool alt);
    void end(QPointF p, QSizeF bounds, bool alt, bool ctrl, QPointF window);
    /// The hover cursor and the Ctrl-hover report; nothing while a gesture runs.
    void applyCursor(QPointF p, QSizeF bounds, bool ctrl);

    const std::optional<ClipToolKind>& tool() const { return tool_; }
    const ClipToolLive& live() const { return live_; }
    double xfadeFixedAbs() const { return xfadeFixedAbs_; }

private:
    double now() const;
    bool throttleOpen();
    void setCursor(ClipCursor c);
    void redraw();
    /// Hands a change to the editor and applies it to this copy too, so the next event of the gesture
    /// reads it before the lane's refresh arrives.
    void update(const std::function<void(MiniDawClip&)>& change);
    void addEnvPoint(QPointF p, QSizeF bounds);
    void deleteEnvNear(QPointF p, QSizeF bounds);
    void beginZone(HoverZone zone, QPointF p, QSizeF bounds, bool alt);
    void commitFade(bool fadeIn, QPointF p, QSizeF bounds);
    void reset();

    Environment env_;
    ClipToolInputs in_;
    ClipCallbacks cb_;
    std::optional<ClipToolKind> tool_;
    std::optional<ClipToolSnapshot> snap_;
    std::optional<MiniDawClip> clipSnapshot_;
    ClipToolLive live_;
    double accumDX_ = 0;
    double accumDY_ = 0;
    bool dragged_ = false;
    QPointF downWindow_;
    double selectOriginAbs_ = 0;
    bool optionDuplicating_ = false;
    std::optional<double> lastPreviewPublish_; // none: the next live step goes out at once
    bool envLineSelect_ = false;
    std::optional<double> lastVolumeClickAt_;
    double xfadeFixedAbs_ = 0;
};

} // namespace qv::audioeditor
