/*
 * Turns presses, drags and releases on an audio clip into edits of its position, trims, fades,
 * crossfade and volume points. The clipgesture functions do the hit testing and the arithmetic,
 * while ClipToolCoordinator holds the state of one gesture. begin takes a snapshot and picks a
 * tool, drag works out previews or edits from the movement since the press, and end commits the
 * result and clears the state. setHost supplies the clip and the callbacks that the other methods
 * read. Clip edits go through update, which changes the local copy and passes the same change to
 * the host.
 */
#include "audio_editor/ClipGestures.h"

#include "model/VolumeAutomationMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv::audioeditor {
namespace clipgesture {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Frame {
    double w = 1, h = 1, d = 0.001;
};

// The lower limits keep later divisions by width, height or duration away from zero for an empty
// view or a clip without length.
Frame frameOf(const MiniDawClip& clip, QSizeF bounds) {
    return {std::max(bounds.width(), 1.0), std::max(bounds.height(), 1.0), std::max(clip.duration, 0.001)};
}

// The finite test comes first because std::clamp would let a value that is not a number through.
double clampTime(double t) { return std::isfinite(t) ? std::clamp(t, 0.0, MiniDawSession::maxCanvasSeconds) : 0.0; }

// A single point makes no line, so fewer than two stored points count as no envelope.
bool hasStoredEnvelope(const MiniDawClip& clip) { return clip.volumeEnvelope && clip.volumeEnvelope->size() >= 2; }

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // Ends closer than 0.01 pixel are treated as one point, which avoids dividing by a length near
    // zero.
    if (len2 < 0.0001) return std::hypot(p.x() - a.x(), p.y() - a.y());
    // u is the place of the nearest point along the segment, held to 0..1 so that beyond an end
    // the distance is measured to that end.
    const double u = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x() - (a.x() + u * dx), p.y() - (a.y() + u * dy));
}

void sortByTime(std::vector<EnvelopePoint>& pts) {
    // Stable, so points at the same time keep their order and a vertical step in the volume is not
    // turned round.
    std::stable_sort(pts.begin(), pts.end(),
                     [](const EnvelopePoint& a, const EnvelopePoint& b) { return a.time < b.time; });
}

/// Caps both fades at 49 % of the length; a length that is negative or not a number leaves no fade.
void capAt49(MiniDawClip& clip) {
    double cap = kStoredFadeCap * clip.duration;
    if (!(cap >= 0)) cap = 0;
    // With the cap as first argument, std::min returns the cap when the fade is not a number.
    clip.fadeIn = std::min(cap, clip.fadeIn);
    clip.fadeOut = std::min(cap, clip.fadeOut);
}

} // namespace

// The order of the tests settles overlaps: fade corners, trim strips, crossfade edges, fade lines,
// the volume line, and last the body of the clip. Moving a test changes which handle wins where
// two of them lie together.
HoverZone zoneAt(const ClipToolInputs& in, QPointF p, QSizeF bounds) {
    const MiniDawClip& clip = in.clip;
    const auto [W, H, D] = frameOf(clip, bounds);
    const double x = p.x(), y = p.y();
    // Small settings are raised to a size that can be hit: an edgeW of 6 still gives a strip of 14
    // pixels.
    const double E = std::max(in.edgeW, 14.0), C = std::max(in.fadeCorner, 20.0), R = std::max(in.fadeEdgeHit, 11.0);
    if (x <= E) {
        if (x <= C && y <= C) return HoverZone::fadeIn;
        // Reached only when the trim strip is wider than the corner. On a clip so narrow that its
        // right corner reaches into the left strip, the fade-out handle wins over the trim.
        if (x > C && x >= W - C && y <= C) return HoverZone::fadeOut;
        return HoverZone::trimLeft;
    }
    // Where both corners overlap, fade-in wins: on a clip 30 pixels wide with corners of 20, x =
    // 15 near the top is the fade-in.
    if (x <= C && y <= C) return HoverZone::fadeIn;
    if (y <= C && x >= W - C) return HoverZone::fadeOut;
    if (x >= W - E) return HoverZone::trimRight;
    const auto xOf = [&](double localTime) { return localTime / D * W; };
    if (in.crossfade) {
        // Overlap times are on the timeline and xOf wants time within the clip, so the start is
        // subtracted. For a clip at 10 s, 4 s long and 400 pixels wide, an overlap starting at 13
        // s is drawn at x = 300.
        const double s = clip.timelineStart;
        if (std::abs(x - xOf(in.crossfade->overlapStart - s)) <= R) return HoverZone::xfadeStart;
        if (std::abs(x - xOf(in.crossfade->overlapEnd - s)) <= R) return HoverZone::xfadeEnd;
        // The fade line on the crossfade's side is one of its edges.
        if (in.crossfade->isOutgoing && clip.fadeOut > 0.001 && std::abs(x - xOf(D - clip.fadeOut)) <= R) {
            return HoverZone::xfadeStart;
        }
        if (!in.crossfade->isOutgoing && clip.fadeIn > 0.001 && std::abs(x - xOf(clip.fadeIn)) <= R) {
            return HoverZone::xfadeEnd;
        }
    }
    if (clip.fadeIn > 0.001 && std::abs(x - xOf(clip.fadeIn)) <= R) return HoverZone::fadeInEdge;
    if (clip.fadeOut > 0.001 && std::abs(x - xOf(D - clip.fadeOut)) <= R) return HoverZone::fadeOutEdge;
    if (hasStoredEnvelope(clip) && nearEnvelopeLine(clip, p, bounds, 9)) return HoverZone::envLine;
    // The upper 60 % of the clip selects and the rest moves: at a height of 100, y = 59 selects
    // and y = 60 moves.
    return y / H < 0.6 ? HoverZone::select : HoverZone::move;
}

bool nearEnvelopeLine(const MiniDawClip& clip, QPointF p, QSizeF bounds, double threshold) {
    const std::vector<EnvelopePoint> pts = clip.automationEnvelopePoints();
    if (pts.size() < 2) return false;
    const auto [W, H, D] = frameOf(clip, bounds);
    const auto place = [&](const EnvelopePoint& e) {
        return QPointF(e.time / D * W, VolumeAutomationMap::yFromGain(e.level, H));
    };
    // Measured to the segments as drawn rather than straight up or down, so steep parts of the
    // line can be hit as easily as flat ones.
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (distanceToSegment(p, place(pts[i - 1]), place(pts[i])) <= threshold) return true;
    }
    return false;
}

std::optional<Uuid> nearestEnvPoint(const MiniDawClip& clip, double fadeCorner, QPointF p, QSizeF bounds) {
    if (!hasStoredEnvelope(clip)) return std::nullopt;
    const auto [W, H, D] = frameOf(clip, bounds);
    const double rawW = bounds.width();
    std::optional<Uuid> best;
    // A point must be nearer than 12 pixels to count; at equal distances the earlier one is kept.
    double bestDistance = 12;
    for (const EnvelopePoint& a : clip.editableEnvelopeAnchors()) {
        const double x = a.time / D * rawW, y = VolumeAutomationMap::yFromGain(a.level, H);
        // A point under a fade corner belongs to the corner's handle.
        if ((x <= fadeCorner && y <= fadeCorner) || (x >= rawW - fadeCorner && y <= fadeCorner)) continue;
        const double distance = std::hypot(p.x() - x, p.y() - y);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = a.id;
        }
    }
    return best;
}

// Maps x linearly onto the clip's span on the timeline: for a clip at 10 s, 4 s long and 400
// pixels wide, x = 100 is 11 s. An x outside the clip gives a time before or after it, which only
// the canvas limits stop.
double timeAt(const MiniDawClip& clip, double x, double width) {
    return clampTime(clip.timelineStart + x / std::max(width, 1.0) * std::max(clip.duration, 0.001));
}

// Start and offset shift together and the length takes up the difference, so the end stays put and
// the audio does not slide. From start 5, offset 2, length 8, a dt of -3 goes back only 2, as far
// as the source allows: start 3, offset 0, length 10, with the end still at 13.
StartTrim trimStart(const ClipToolSnapshot& snap, double dt) {
    const double s0 = snap.timelineStart, o0 = snap.sourceOffset, d0 = snap.duration;
    const StartTrim unchanged{s0, o0, d0};
    if (!std::isfinite(dt)) return unchanged;
    if (dt >= 0) {
        // The shift stops where kMinClip of the clip is left; a clip already that short does not
        // move.
        const double shift = std::min(std::max(d0 - kMinClip, 0.0), dt);
        return {s0 + shift, o0 + shift, d0 - shift};
    }
    if (o0 < 0) return unchanged;
    // Neither before the source's start nor before timeline 0; the clip's end keeps its place.
    const double back = std::min({o0, -dt, s0});
    // A negative or vanishing step back, such as at timeline 0 or at the source's start, leaves
    // the clip as it was.
    if (back > 0.00001) return {s0 - back, o0 - back, d0 + back};
    return unchanged;
}

double trimEnd(const ClipToolSnapshot& snap, double dt) {
    if (!std::isfinite(dt)) return snap.duration;
    double length = std::max(snap.duration + dt, kMinClip);
    // Only a clip that does not loop and has a known file length is held to its source: a file of
    // 10 s with an offset of 4 allows at most 6 s. begin stores infinity for an unknown length,
    // which skips this limit.
    if (!snap.loop && std::isfinite(snap.sourceFileDuration) && snap.sourceFileDuration > 0) {
        length = std::min(length, std::max(snap.sourceFileDuration - std::max(snap.sourceOffset, 0.0), kMinClip));
    }
    return length;
}

void applyStartTrim(MiniDawClip& clip, const StartTrim& trim) {
    clip.timelineStart = trim.start;
    clip.sourceOffset = trim.offset;
    clip.duration = trim.length;
    // Must follow the new duration, from which the cap is worked out; a shortened clip would
    // otherwise keep fades too long for it.
    capAt49(clip);
}

void applyEndTrim(MiniDawClip& clip, double length) {
    clip.duration = length;
    capAt49(clip);
}

double limitDraggedFade(double seconds, double clipDuration) {
    // A negative clip length gives a limit of 0, since std::clamp needs its upper bound not to lie
    // below the lower one.
    const double hi = std::max(kDraggedFadeCap * clipDuration, 0.0);
    if (!std::isfinite(seconds)) return 0;
    return std::clamp(seconds, 0.0, std::isfinite(hi) ? hi : 0.0);
}

void setFade(MiniDawClip& clip, MiniDawFadeSide side, double seconds) {
    (side == MiniDawFadeSide::fadeIn ? clip.fadeIn : clip.fadeOut) = std::max(seconds, 0.0);
    // Caps both sides, so the fade that was not set can shrink too if it was over the limit.
    capAt49(clip);
}

std::vector<EnvelopePoint> withPointAdded(const MiniDawClip& clip, QPointF p, QSizeF bounds) {
    const auto [W, H, D] = frameOf(clip, bounds);
    // A length of at least 0.02 keeps the range for t from turning inside out: at 0.02 both limits
    // meet at 0.01. The new point thus always lies between the two ends.
    const double L = std::max(clip.duration, 0.02);
    const double t = std::max(std::min(p.x() / W * L, L - 0.01), 0.01);
    const double g = VolumeAutomationMap::gainFromY(p.y(), H);
    // A clip without an envelope starts from a flat line at gain 1 over its whole length, so that
    // the new point has neighbours.
    std::vector<EnvelopePoint> pts =
        hasStoredEnvelope(clip)
            ? *clip.volumeEnvelope
            : std::vector<EnvelopePoint>{EnvelopePoint{Uuid::random(), 0, 1}, EnvelopePoint{Uuid::random(), L, 1}};
    const auto near =
        std::find_if(pts.begin(), pts.end(), [&](const EnvelopePoint& e) { return std::abs(e.time - t) <= 0.008; });
    // A click within 8 ms of an inner point sets that point's level instead of stacking another
    // beside it. The first and last points are left out, because they are held to the clip's ends.
    const bool interior = near != pts.end() && near != pts.begin() && near != pts.end() - 1;
    if (interior) {
        near->level = g;
    } else {
        pts.push_back(EnvelopePoint{Uuid::random(), t, std::clamp(g, 0.0, 2.0)});
    }
    sortByTime(pts);
    // The ends are pinned again after sorting, so the envelope spans the clip even if its length
    // has changed since the points were stored.
    pts.front().time = 0;
    pts.back().time = L;
    return pts;
}

// Has three outcomes: an empty outer optional means nothing to change, an outer one holding an
// empty inner one means the envelope is to be removed, and otherwise the inner one holds the
// remaining points.
std::optional<std::optional<std::vector<EnvelopePoint>>> afterDeleteNear(const MiniDawClip& clip, QPointF p,
                                                                         QSizeF bounds) {
    if (!hasStoredEnvelope(clip)) return std::nullopt;
    std::vector<EnvelopePoint> pts = *clip.volumeEnvelope;
    // With only the two ends left, the whole envelope goes, wherever the pointer is. The typed
    // empty value matters: a plain nullopt here would mean no change.
    if (pts.size() == 2) return std::optional<std::vector<EnvelopePoint>>{};
    const auto [W, H, D] = frameOf(clip, bounds);
    std::optional<std::size_t> best;
    double bestDistance = 14;
    // The loop skips the first and last points, so the ends cannot be deleted one at a time.
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        const double distance = std::hypot(p.x() - pts[i].time / D * bounds.width(),
                                           p.y() - VolumeAutomationMap::yFromGain(pts[i].level, H));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    if (!best) return std::nullopt;
    pts.erase(pts.begin() + std::ptrdiff_t(*best));
    // Two ends within 0.02 of gain 1 are the same as no envelope: deleting the middle of levels 1,
    // 0.5, 1 leaves 1, 1 and clears it.
    const bool flat = pts.size() <= 2 && std::all_of(pts.begin(), pts.end(), [](const EnvelopePoint& e) {
                          return std::abs(e.level - 1) <= 0.02;
                      });
    if (flat) return std::optional<std::vector<EnvelopePoint>>{};
    return std::optional<std::vector<EnvelopePoint>>{std::move(pts)};
}

std::optional<std::vector<EnvelopePoint>> withPointDragged(const MiniDawClip& clip, const Uuid& id, double snapDuration,
                                                           QPointF p, QSizeF bounds) {
    std::vector<EnvelopePoint> pts = hasStoredEnvelope(clip) ? *clip.volumeEnvelope : clip.editableEnvelopeAnchors();
    if (pts.empty()) return std::nullopt;
    const auto [W, H, D] = frameOf(clip, bounds);
    std::size_t index = 0;
    const auto found = std::find_if(pts.begin(), pts.end(), [&](const EnvelopePoint& e) { return e.id == id; });
    if (found != pts.end()) {
        index = std::size_t(found - pts.begin());
    } else if (pts.size() > 1) {
        // The point is gone (an edit elsewhere): the one under the pointer is moved instead.
        double bestDistance = kInf;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const double distance =
                std::hypot(p.x() - pts[i].time / D * W, p.y() - VolumeAutomationMap::yFromGain(pts[i].level, H));
            if (distance < bestDistance) {
                bestDistance = distance;
                index = i;
            }
        }
    }
    // The length at the press is used, not the clip's present one, so the time scale holds steady
    // during the drag.
    const double L = std::max(snapDuration, 0.001);
    EnvelopePoint& point = pts[index];
    point.level = VolumeAutomationMap::gainFromY(p.y(), H);
    // The end points move only in level; their times stay tied to the start and the end of the
    // clip.
    if (index == 0) {
        point.time = 0;
    } else if (index == pts.size() - 1) {
        point.time = L;
    } else {
        point.time = std::clamp(p.x() / W * L, 0.0, L);
    }
    // An inner point may be dragged past its neighbours, so the order is restored here. The next
    // step finds it again by its id, not by its index.
    sortByTime(pts);
    return pts;
}

} // namespace clipgesture

// Fade zones give no cursor here, because theirs depends on where in the zone the pointer is;
// applyCursor deals with them before it asks.
std::optional<ClipCursor> zoneCursor(HoverZone zone) {
    switch (zone) {
    case HoverZone::trimLeft:
    case HoverZone::trimRight:
    case HoverZone::xfadeStart:
    case HoverZone::xfadeEnd: return ClipCursor::trim;
    case HoverZone::move: return ClipCursor::openHand;
    case HoverZone::select: return ClipCursor::select;
    case HoverZone::envLine: return ClipCursor::pointingHand;
    case HoverZone::fadeIn:
    case HoverZone::fadeOut:
    case HoverZone::fadeInEdge:
    case HoverZone::fadeOutEdge: return std::nullopt;
    }
    return std::nullopt;
}

// ---- Coordinator

using GestureTool = ClipToolKind::Tool;

namespace {

/// Over a fade corner's zone: the fade's cursor on its handle, an arrow on the rest of the zone.
ClipCursor fadeCornerCursor(bool fadeIn, QPointF p, QSizeF bounds, double corner) {
    // The handle uses the raw corner size while zoneAt raises it to at least 20: with a corner of
    // 12, the point (15, 5) is in the fade-in zone but shows the arrow.
    if (fadeIn) return p.x() <= corner && p.y() <= corner ? ClipCursor::fadeIn : ClipCursor::arrow;
    return p.x() >= bounds.width() - corner && p.y() <= corner ? ClipCursor::fadeOut : ClipCursor::arrow;
}

} // namespace

ClipToolCoordinator::ClipToolCoordinator(Environment env) : env_(std::move(env)) {}

void ClipToolCoordinator::setHost(const ClipToolInputs& inputs, const ClipCallbacks& callbacks) {
    // This copy is the working clip that update changes between calls; a new call replaces it
    // along with those changes.
    in_ = inputs;
    cb_ = callbacks;
}

double ClipToolCoordinator::now() const { return env_.uptime ? env_.uptime() : 0; }

// An answer of true uses up the slot, so callers ask only once the other conditions for publishing
// hold. Clearing lastPreviewPublish_ lets the next call through at once.
bool ClipToolCoordinator::throttleOpen() {
    const double t = now();
    if (lastPreviewPublish_ && t - *lastPreviewPublish_ < clipgesture::kThrottle) return false;
    lastPreviewPublish_ = t;
    return true;
}

void ClipToolCoordinator::setCursor(ClipCursor c) {
    if (env_.setCursor) env_.setCursor(c);
}

void ClipToolCoordinator::redraw() {
    if (env_.redraw) env_.redraw();
}

// The change runs on the local copy first, so the next step of the gesture sees it without waiting
// for setHost. As it runs again for the host, a change should assign values worked out beforehand
// and not add to what it finds.
void ClipToolCoordinator::update(const std::function<void(MiniDawClip&)>& change) {
    change(in_.clip);
    if (cb_.onUpdate) cb_.onUpdate(change);
}

void ClipToolCoordinator::addEnvPoint(QPointF p, QSizeF bounds) {
    auto pts = clipgesture::withPointAdded(in_.clip, p, bounds);
    update([pts = std::move(pts)](MiniDawClip& c) { c.volumeEnvelope = pts; });
}

void ClipToolCoordinator::deleteEnvNear(QPointF p, QSizeF bounds) {
    auto outcome = clipgesture::afterDeleteNear(in_.clip, p, bounds);
    if (!outcome) return;
    // The inner value may be empty, in which case this assignment removes the envelope.
    update([envelope = std::move(*outcome)](MiniDawClip& c) { c.volumeEnvelope = envelope; });
}

void ClipToolCoordinator::begin(QPointF p, QSizeF bounds, bool alt, bool ctrl, bool shift, QPointF window) {
    if (cb_.onSelect) cb_.onSelect();
    // The whole clip as it was at the press is kept for onFinishMove; snap_ holds just the numbers
    // that the drag arithmetic needs.
    clipSnapshot_ = in_.clip;
    const MiniDawClip& clip = in_.clip;
    const double length =
        env_.measureDuration && !clip.filePath.empty() ? env_.measureDuration(clip.filePath) : 0;
    // A length of 0.05 s or less, or one that is not finite, counts as unknown and puts no limit
    // on trimming the end.
    const bool known = std::isfinite(length) && length > 0.05;
    ClipToolSnapshot snap;
    snap.timelineStart = clip.timelineStart;
    snap.duration = clip.duration;
    snap.sourceOffset = clip.sourceOffset;
    snap.fadeIn = clip.fadeIn;
    snap.fadeOut = clip.fadeOut;
    snap.sourceFileDuration = known ? length : std::numeric_limits<double>::infinity();
    snap.loop = clip.loop;
    snap_ = std::move(snap);
    accumDX_ = accumDY_ = 0;
    dragged_ = false;
    downWindow_ = window;
    selectOriginAbs_ = clipgesture::timeAt(clip, p.x(), bounds.width());
    optionDuplicating_ = false;
    lastPreviewPublish_.reset();
    envLineSelect_ = false;
    // Cleared before the Ctrl branch, whose early returns rely on it: with no tool, drag does
    // nothing and end only cleans up.
    tool_.reset();

    if (ctrl) {
        // Ctrl turns any click into a volume edit; the second click of a double click is swallowed.
        const double t = now();
        // A swallowed click does not renew the time, so a third click is measured from the first.
        if (lastVolumeClickAt_ && t - *lastVolumeClickAt_ < clipgesture::kDoubleClickGuard) return;
        lastVolumeClickAt_ = t;
        if (cb_.onCtrlHover) cb_.onCtrlHover(true);
        if (shift) {
            deleteEnvNear(p, bounds);
            return;
        }
        auto hit = clipgesture::nearestEnvPoint(in_.clip, in_.fadeCorner, p, bounds);
        if (!hit) {
            addEnvPoint(p, bounds);
            // The new point's id is made inside withPointAdded, so the point is looked up again to
            // let the same press go on as a drag. None is found if it lies under a fade corner,
            // and then no tool is set.
            hit = clipgesture::nearestEnvPoint(in_.clip, in_.fadeCorner, p, bounds);
        }
        if (hit) tool_ = ClipToolKind::envPoint(*hit);
        setCursor(ClipCursor::pointingHand);
        return;
    }
    beginZone(clipgesture::zoneAt(in_, p, bounds), p, bounds, alt);
}

// Fade and crossfade zones are settled in the first switch, before Alt or volume points are looked
// at. The others come after it: Alt copies from the body or the volume line but not from a trim
// strip, then a nearby point is tried, then the zone itself.
void ClipToolCoordinator::beginZone(HoverZone zone, QPointF p, QSizeF bounds, bool alt) {
    const MiniDawClip& clip = in_.clip;
    const double corner = in_.fadeCorner;
    switch (zone) {
    case HoverZone::fadeIn:
        tool_ = ClipToolKind{GestureTool::fadeIn};
        setCursor(fadeCornerCursor(true, p, bounds, corner));
        return;
    case HoverZone::fadeOut:
        tool_ = ClipToolKind{GestureTool::fadeOut};
        setCursor(fadeCornerCursor(false, p, bounds, corner));
        return;
    case HoverZone::fadeInEdge:
        tool_ = ClipToolKind{GestureTool::fadeInEdge};
        setCursor(ClipCursor::fadeIn);
        return;
    case HoverZone::fadeOutEdge:
        tool_ = ClipToolKind{GestureTool::fadeOutEdge};
        setCursor(ClipCursor::fadeOut);
        return;
    case HoverZone::xfadeStart:
        tool_ = ClipToolKind{GestureTool::xfadeStart};
        // The opposite edge stays fixed while this one moves: with an overlap from 13 to 15 s,
        // dragging the start to 12 s asks for a length of 3 s.
        xfadeFixedAbs_ = in_.crossfade ? in_.crossfade->overlapEnd : clip.timelineStart + clip.fadeIn;
        setCursor(ClipCursor::trim);
        return;
    case HoverZone::xfadeEnd:
        tool_ = ClipToolKind{GestureTool::xfadeEnd};
        xfadeFixedAbs_ = in_.crossfade ? in_.crossfade->overlapStart : clip.timelineStart;
        setCursor(ClipCursor::trim);
        return;
    case HoverZone::trimLeft:
    case HoverZone::trimRight:
    case HoverZone::move:
    case HoverZone::select:
    case HoverZone::envLine: break;
    }
    if (alt && (zone == HoverZone::move || zone == HoverZone::select || zone == HoverZone::envLine)) {
        tool_ = ClipToolKind{GestureTool::move};
        optionDuplicating_ = true;
        setCursor(ClipCursor::dragCopy);
        return;
    }
    // A volume point can be grabbed without Ctrl.
    if (auto hit = clipgesture::nearestEnvPoint(clip, corner, p, bounds)) {
        // A point within reach wins over trimming, moving and selecting, so points close to the
        // clip's sides can still be caught.
        tool_ = ClipToolKind::envPoint(*hit);
        setCursor(ClipCursor::pointingHand);
        return;
    }
    switch (zone) {
    case HoverZone::trimLeft:
        tool_ = ClipToolKind{GestureTool::trimLeft};
        setCursor(ClipCursor::trim);
        break;
    case HoverZone::trimRight:
        tool_ = ClipToolKind{GestureTool::trimRight};
        setCursor(ClipCursor::trim);
        break;
    case HoverZone::move:
        tool_ = ClipToolKind{GestureTool::move};
        setCursor(ClipCursor::closedHand);
        break;
    case HoverZone::select:
        tool_ = ClipToolKind{GestureTool::select};
        setCursor(ClipCursor::select);
        // The press reports a range of no length at once, and the drag then only stretches the
        // live one until end reports the final range.
        if (cb_.onEditSelection) cb_.onEditSelection(selectOriginAbs_, selectOriginAbs_);
        live_.selectA = live_.selectB = selectOriginAbs_;
        redraw();
        break;
    default:
        // On the volume line: a press there selects nothing.
        tool_ = ClipToolKind{GestureTool::select};
        // The flag keeps drag and end from making a range, while the select tool still lets a
        // later Alt turn the drag into a copy.
        envLineSelect_ = true;
        setCursor(ClipCursor::pointingHand);
        live_.selectA.reset();
        live_.selectB.reset();
        redraw();
        break;
    }
}

void ClipToolCoordinator::drag(QPointF window, QPointF p, QSizeF bounds, bool alt) {
    if (!tool_ || !snap_) return;
    // Movement is the total since the press in window coordinates, because the clip's own
    // coordinates shift as it is trimmed. It is applied to the snapshot, so steps held back by the
    // throttle lose nothing.
    accumDX_ = window.x() - downWindow_.x();
    accumDY_ = window.y() - downWindow_.y();
    // Once set it stays set, so returning to the starting point still ends as a drag and not as a
    // click.
    if (std::hypot(accumDX_, accumDY_) > 1) dragged_ = true;
    if (alt) {
        // Alt during a range drag that has moved turns it into a copy of the clip; letting go of Alt
        // later keeps it a copy.
        if (tool_->tool == GestureTool::select && dragged_) {
            tool_ = ClipToolKind{GestureTool::move};
            live_.selectA.reset();
            live_.selectB.reset();
            redraw();
        }
        if (tool_->tool == GestureTool::move) {
            optionDuplicating_ = true;
            setCursor(ClipCursor::dragCopy);
        }
    }
    const ClipToolSnapshot& snap = *snap_;
    const double dt = accumDX_ / std::max(in_.pixelsPerSecond, 0.05);
    const double W = std::max(bounds.width(), 1.0);
    const MiniDawClip& clip = in_.clip;

    // Fades are only previewed through live_; the clip is left alone until commitFade. The other
    // side is cleared so that one preview shows at a time.
    const auto showFade = [&](bool fadeIn, double seconds) {
        (fadeIn ? live_.fadeIn : live_.fadeOut) = clipgesture::limitDraggedFade(seconds, snap.duration);
        (fadeIn ? live_.fadeOut : live_.fadeIn).reset();
        live_.fadeShape = clip.fadeShape;
        redraw();
    };

    switch (tool_->tool) {
    case GestureTool::move:
        // The test of dragged_ comes first so that a press without movement does not use up the
        // throttle's slot.
        if (dragged_ && throttleOpen() && cb_.onLiveDragPreview) {
            cb_.onLiveDragPreview(std::max(snap.timelineStart + dt, 0.0), accumDY_, optionDuplicating_);
        }
        return;
    case GestureTool::select:
        if (envLineSelect_) return;
        live_.selectA = selectOriginAbs_;
        live_.selectB = clipgesture::timeAt(clip, p.x(), bounds.width());
        redraw();
        return;
    case GestureTool::fadeIn: showFade(true, snap.fadeIn + dt); return;
    // A fade-out grows to the left, hence the minus: with 1 s at the press, 50 pixels left at 100
    // pixels per second give 1.5 s.
    case GestureTool::fadeOut: showFade(false, snap.fadeOut - dt); return;
    case GestureTool::fadeInEdge: showFade(true, p.x() / W * snap.duration); return;
    case GestureTool::fadeOutEdge: showFade(false, snap.duration - p.x() / W * snap.duration); return;
    case GestureTool::xfadeStart:
    case GestureTool::xfadeEnd: {
        if (!dragged_ || !throttleOpen()) return;
        const double t = clipgesture::timeAt(clip, p.x(), bounds.width());
        const bool start = tool_->tool == GestureTool::xfadeStart;
        // Past the fixed edge the crossfade keeps its shortest length.
        const double length = std::max(start ? xfadeFixedAbs_ - t : t - xfadeFixedAbs_, clipgesture::kFadeRemoveBelow);
        if (cb_.onLinkedCrossfadeResize) {
            cb_.onLinkedCrossfadeResize(length, start ? MiniDawClipEdit::CrossfadeEdge::start
                                                      : MiniDawClipEdit::CrossfadeEdge::end);
        }
        return;
    }
    case GestureTool::trimLeft: {
        if (!throttleOpen()) return;
        const clipgesture::StartTrim trim = clipgesture::trimStart(snap, dt);
        // Unlike a fade, a trim changes the clip at each step that passes the throttle, always
        // starting from the snapshot, so rounding does not build up.
        update([trim](MiniDawClip& c) { clipgesture::applyStartTrim(c, trim); });
        return;
    }
    case GestureTool::trimRight: {
        if (!throttleOpen()) return;
        const double length = clipgesture::trimEnd(snap, dt);
        update([length](MiniDawClip& c) { clipgesture::applyEndTrim(c, length); });
        return;
    }
    case GestureTool::envPoint: {
        if (!throttleOpen()) return;
        auto pts = clipgesture::withPointDragged(clip, tool_->pointId, snap.duration, p, bounds);
        if (!pts) return;
        update([pts = std::move(*pts)](MiniDawClip& c) { c.volumeEnvelope = pts; });
        return;
    }
    }
}

void ClipToolCoordinator::end(QPointF p, QSizeF bounds, bool alt, bool ctrl, QPointF window) {
    if (!tool_ || !snap_) {
        reset();
        applyCursor(p, bounds, ctrl);
        return;
    }
    accumDX_ = window.x() - downWindow_.x();
    accumDY_ = window.y() - downWindow_.y();
    if (std::hypot(accumDX_, accumDY_) > 1) dragged_ = true;
    const GestureTool t = tool_->tool;
    // Only the tools that publish from drag are run once more; moves, fades and selections commit
    // their final values in the switch below.
    if (t == GestureTool::envPoint || t == GestureTool::xfadeStart || t == GestureTool::xfadeEnd ||
        t == GestureTool::trimLeft || t == GestureTool::trimRight) {
        // The final value goes out whatever the throttle held back.
        lastPreviewPublish_.reset();
        drag(window, p, bounds, alt);
    }
    const double pps = std::max(in_.pixelsPerSecond, 0.05);
    switch (t) {
    case GestureTool::move:
        if (dragged_) {
            // Alt held only at the release makes a copy too, even if no drag step saw it.
            const bool copy = optionDuplicating_ || alt;
            if (cb_.onFinishMove) {
                cb_.onFinishMove(std::max(snap_->timelineStart + accumDX_ / pps, 0.0), accumDY_, copy, *clipSnapshot_);
            }
        } else if (cb_.onClearLiveDrag) {
            cb_.onClearLiveDrag();
        }
        break;
    case GestureTool::xfadeStart:
    case GestureTool::xfadeEnd:
        if (in_.crossfade && cb_.onSelectFade) {
            cb_.onSelectFade(in_.crossfade->isOutgoing ? MiniDawFadeSide::fadeOut : MiniDawFadeSide::fadeIn);
        }
        break;
    case GestureTool::fadeIn:
    case GestureTool::fadeInEdge: commitFade(true, p, bounds); break;
    case GestureTool::fadeOut:
    case GestureTool::fadeOutEdge: commitFade(false, p, bounds); break;
    case GestureTool::select:
        if (!envLineSelect_ && cb_.onEditSelection) {
            // A click without movement reports the origin twice, which is an empty range at that
            // place.
            const double b = dragged_ ? clipgesture::timeAt(in_.clip, p.x(), bounds.width()) : selectOriginAbs_;
            cb_.onEditSelection(selectOriginAbs_, b);
        }
        live_.selectA.reset();
        live_.selectB.reset();
        redraw();
        break;
    case GestureTool::envPoint:
    case GestureTool::trimLeft:
    case GestureTool::trimRight: break;
    }
    // Has to come after the switch, since commitFade reads tool_ and snap_, and before
    // applyCursor, which does nothing while a tool is set.
    reset();
    applyCursor(p, bounds, ctrl);
}

void ClipToolCoordinator::commitFade(bool fadeIn, QPointF p, QSizeF bounds) {
    const ClipToolSnapshot snap = *snap_;
    const MiniDawFadeSide side = fadeIn ? MiniDawFadeSide::fadeIn : MiniDawFadeSide::fadeOut;
    live_.fadeIn.reset();
    live_.fadeOut.reset();
    redraw();
    const GestureTool t = tool_->tool;
    const bool corner = t == GestureTool::fadeIn || t == GestureTool::fadeOut;
    // On a corner handle, less than 2.5 pixels sideways still counts as a click, so a shaky hand
    // does not alter the fade.
    if (corner && (!dragged_ || std::abs(accumDX_) < 2.5)) {
        // A click on the handle selects the fade it carries and changes nothing.
        if ((fadeIn ? snap.fadeIn : snap.fadeOut) > 0.001 && cb_.onSelectFade) cb_.onSelectFade(side);
        return;
    }
    const double pps = std::max(in_.pixelsPerSecond, 0.05);
    const double W = std::max(bounds.width(), 1.0);
    double f = 0;
    // A corner drag adds the movement to the old fade, while an edge drag puts the fade's end
    // under the pointer, as the previews in drag do.
    if (corner) {
        f = fadeIn ? snap.fadeIn + accumDX_ / pps : snap.fadeOut - accumDX_ / pps;
    } else {
        f = fadeIn ? p.x() / W * snap.duration : snap.duration - p.x() / W * snap.duration;
    }
    f = clipgesture::limitDraggedFade(f, snap.duration);
    if (f < clipgesture::kFadeRemoveBelow) {
        // The removal alone: storing the stub first would record a second undo step for one gesture.
        if (cb_.onRemoveFade) cb_.onRemoveFade(side);
        (fadeIn ? in_.clip.fadeIn : in_.clip.fadeOut) = 0;
        return;
    }
    update([side, f](MiniDawClip& c) { clipgesture::setFade(c, side, f); });
    if (cb_.onSelectFade) cb_.onSelectFade(side);
}

// lastVolumeClickAt_ is left alone on purpose of the double-click guard, which has to compare two
// separate presses. dragged_ is set anew by begin.
void ClipToolCoordinator::reset() {
    tool_.reset();
    snap_.reset();
    clipSnapshot_.reset();
    accumDX_ = accumDY_ = 0;
    optionDuplicating_ = false;
    envLineSelect_ = false;
    lastPreviewPublish_.reset();
}

void ClipToolCoordinator::applyCursor(QPointF p, QSizeF bounds, bool ctrl) {
    // While a gesture runs, its own cursor stays, whatever zone the pointer passes over.
    if (tool_) return;
    if (ctrl) {
        if (cb_.onCtrlHover) cb_.onCtrlHover(true);
        setCursor(ClipCursor::pointingHand);
        return;
    }
    if (cb_.onCtrlHover) cb_.onCtrlHover(false);
    const HoverZone z = clipgesture::zoneAt(in_, p, bounds);
    const double corner = in_.fadeCorner;
    switch (z) {
    case HoverZone::xfadeStart:
    case HoverZone::xfadeEnd: setCursor(ClipCursor::trim); return;
    case HoverZone::fadeInEdge: setCursor(ClipCursor::fadeIn); return;
    case HoverZone::fadeOutEdge: setCursor(ClipCursor::fadeOut); return;
    case HoverZone::fadeIn:
    case HoverZone::fadeOut: setCursor(fadeCornerCursor(z == HoverZone::fadeIn, p, bounds, corner)); return;
    default: break;
    }
    // Keeps the order used in beginZone, where a volume point goes before trim, move and select,
    // so the cursor shows what a press would do.
    if (clipgesture::nearestEnvPoint(in_.clip, corner, p, bounds)) {
        setCursor(ClipCursor::pointingHand);
    } else if (const auto c = zoneCursor(z)) {
        setCursor(*c);
    }
}

} // namespace qv::audioeditor
