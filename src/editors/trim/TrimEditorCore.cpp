/*
 * Turns pointer, wheel and pinch input over a waveform into changed marks, fades and envelope
 * points, and computes the geometry to draw. Origin and zoom define the visible window; xFor and
 * timeFor map through it for hit tests, drags and drawing alike, so the view size must be set
 * before a gesture. A gesture runs press, moveTo, release: begin picks a target, applyDrag edits
 * values_ by it, release clears it. Point edits end in commitPoints, which derives the fade
 * lengths from the points; corner fades go the other way and rebuild the points from the lengths.
 * Finer peaks run through requestDetail, planDetailFetch and acceptDetail, tied together by a
 * generation number.
 */
#include "editors/trim/TrimEditorCore.h"

#include "model/CueEffects.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

using Kind = TrimEditorCore::Target::Kind;

constexpr double kBandTop = 0.1;    // level 1, as a fraction of the height
constexpr double kBandBottom = 0.92; // level 0
// Below the 0.004 s gap that movePointAtIndex keeps between a dragged interior point and its
// neighbours.
constexpr double kCommitMerge = 0.003;
// Two ramps that a moved mark squeezes share this much of the new span at most.
constexpr double kRampShare = 0.96;

// Stable, because clamping to a mark can give several points the same time; their order then
// decides which one is first or last and gets pinned.
void sortByTime(std::vector<EnvelopePoint>& pts) {
    std::stable_sort(pts.begin(), pts.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
}

// Expects a sorted list, since it overwrites the times of whatever stands first and last. Levels
// and ids stay as they are.
void pinEnds(std::vector<EnvelopePoint>& pts, double markIn, double markOut) {
    if (pts.empty()) return;
    pts.front().time = markIn;
    pts.back().time = markOut;
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Short regions keep a fade of at most 24 ms; longer ones at most 48 % of the region each.
double clampedFade(double length, double region) {
    if (std::isnan(length)) return 0; // a damaged stored fade must not reach the envelope
    // Two fades at 48 % each cannot meet: a 2 s region caps each at 0.96 s and leaves 0.08 s
    // between them. A negative length, from a handle dragged past its mark, becomes 0.
    if (region >= 0.05) return std::max(0.0, std::min(0.48 * region, length));
    return std::clamp(length, 0.0, 0.024);
}

// The write-back of an edited point list into `values`; the fade lengths follow its first and last ramps.
void commitPoints(TrimValues& values, std::vector<EnvelopePoint> points) {
    // Sorting has to come before pinning, or an interior point could be moved onto a mark.
    sortByTime(points);
    // A single point is pinned to the mark in and then to the mark out: it ends at the mark out.
    pinEnds(points, values.markIn, values.markOut);
    values.volumeEnvelope = CueEffects::mergeNearPoints(std::move(points), kCommitMerge);

    // The lengths are read back from the merged list, so the stored fades and the stored points
    // describe the same ramps. The scratch object carries nothing but the envelope.
    CueEffects fx = CueEffects::flat();
    fx.volumeEnvelope = values.volumeEnvelope;
    fx.syncFadeTimesFromEnvelope(values.markIn, values.markOut);
    values.fadeIn = fx.fadeIn;
    values.fadeOut = fx.fadeOut;
}

} // namespace

TrimEditorCore::TrimEditorCore(double duration, TrimValues values, bool studioChrome)
    : duration_(duration), values_(std::move(values)), studioChrome_(studioChrome) {}

// Forgets the hovered target, as it belongs to the old mode. A running drag is left alone.
void TrimEditorCore::setMode(EditMode mode) {
    mode_ = mode;
    hoverZone_ = {};
}

void TrimEditorCore::setViewSize(double width, double height) {
    w_ = width;
    h_ = height;
}

// The floor keeps a zero-length sound from causing divisions by zero in the time mapping.
double TrimEditorCore::effectiveDuration() const { return std::max(duration_, 0.01); }

// Seconds visible across the width: 60 s at zoom 4 show 15 s. A zoom below 1 counts as 1, and the
// window never gets shorter than 15 ms.
double TrimEditorCore::span() const { return std::max(effectiveDuration() / std::max(zoom_, 1.0), 0.015); }

void TrimEditorCore::clampView() {
    const double s = span(); // of the zoom before it is clamped
    const double d = effectiveDuration();
    if (origin_ < 0) origin_ = 0;
    // A 10 s sound at zoom 2 shows 5 s, so an origin of 7 is pulled back to 5. When the window is
    // longer than the sound, the inner max keeps the origin at 0.
    if (origin_ + s > d) origin_ = std::max(d - s, 0.0);
    zoom_ = std::min(std::max(zoom_, minZoom), maxZoom);
}

QString TrimEditorCore::zoomLabel() const {
    // The same 1.05 threshold decides in hitTest whether empty ground can be panned.
    if (zoom_ < 1.05) return QStringLiteral("1× full");
    return QString::asprintf("%.0f× · %.2fs win", zoom_, span());
}

// Pixel deltas win when the device sends them. Otherwise one notch of 120 becomes 10 points.
QPointF TrimEditorCore::wheelPoints(QPoint pixelDelta, QPoint angleDelta) {
    if (!pixelDelta.isNull()) return QPointF(pixelDelta);
    return QPointF(angleDelta) / 12.0; // 120 per notch
}

void TrimEditorCore::scroll(double dy, double dx, bool shift) {
    // A NaN would pass the comparisons in clampView unchanged and stay in the origin for good.
    if (!std::isfinite(dy) || !std::isfinite(dx)) return;
    // Sideways movement must lead by more than half a point to pan, so a slightly slanted vertical
    // scroll still zooms. With shift held, a purely vertical wheel pans by dy.
    if (shift || std::abs(dx) > std::abs(dy) + 0.5) {
        double d = dx != 0 ? dx : dy;
        if (w_ >= 1) d /= w_;
        origin_ -= 1.2 * span() * d;
    } else {
        const double centre = origin_ + span() / 2;
        // The exponential makes opposite steps cancel out: dy of 10 multiplies the zoom by about
        // 0.70, dy of -10 by about 1.42.
        zoom_ = std::clamp(zoom_ * std::exp(-0.035 * dy), minZoom, maxZoom);
        // The next pinch has to start from this zoom, not from the one the last pinch ended on.
        magnifyBase_ = zoom_;
        // Keeps the time in the middle of the view in place, as far as clampView then allows at
        // the ends.
        origin_ = centre - span() / 2;
    }
    clampView();
}

void TrimEditorCore::pinchChanged(double scale) {
    if (!std::isfinite(scale)) return;
    if (!pinching_) {
        // A pinch starts only after a 1 % change. Once started, every scale counts, so it can
        // return to exactly 1.
        if (std::abs(scale - 1) < 0.01) return;
        pinching_ = true;
    }
    const double before = span();
    // The scale is cumulative since the pinch began, so it multiplies the zoom from before the
    // pinch: base 2 and scale 1.5 give 3. Multiplying the current zoom would compound it at every
    // event.
    zoom_ = std::clamp(scale * magnifyBase_, minZoom, maxZoom);
    // Half the change in span holds the centre: going from 10 s to 5 s moves the origin 2.5 s
    // later.
    origin_ += before / 2 - span() / 2;
    clampView();
}

void TrimEditorCore::pinchEnded() {
    pinching_ = false;
    magnifyBase_ = zoom_;
}

void TrimEditorCore::appear() {
    magnifyBase_ = zoom_;
    clampView();
}

// Not clamped: times outside the window give negative positions or positions past the width, which
// the line cutting and shading rely on.
double TrimEditorCore::xFor(double time) const { return (time - origin_) / span() * w_; }

// The inverse of xFor, but limited to the sound, so a pointer dragged outside the view yields its
// start or end at the furthest. Below a width of 1, x is taken as a fraction of the window.
double TrimEditorCore::timeFor(double x) const {
    const double f = w_ >= 1 ? x / w_ : x;
    return std::clamp(origin_ + f * span(), 0.0, effectiveDuration());
}

// At a height of 100, level 1 lies at y 10, level 0.5 at 51 and level 0 at 92. Levels above 1 are
// drawn at the top of the band.
double TrimEditorCore::yForLevel(double level) const {
    const double band = (kBandBottom - kBandTop) * h_;
    return (1 - std::clamp(level, 0.0, 1.0)) * band + kBandTop * h_;
}

double TrimEditorCore::levelForY(double y) const {
    const double band = (kBandBottom - kBandTop) * h_;
    // A pointer above the band means level 1, below it level 0. The floor of 1 avoids dividing by
    // zero before the view has a height.
    return std::clamp(1 - (y - kBandTop * h_) / std::max(band, 1.0), 0.0, 1.0);
}

// Works on a scratch object and stores nothing, so drawing and hit testing can call it without
// changing the values.
std::vector<EnvelopePoint> TrimEditorCore::resolvedPoints() const {
    CueEffects fx = CueEffects::flat();
    fx.fadeIn = values_.fadeIn;
    fx.fadeOut = values_.fadeOut;
    fx.volumeEnvelope = values_.volumeEnvelope;
    return fx.resolvedEnvelope(values_.markIn, values_.markOut);
}

void TrimEditorCore::ensureMaterialized() {
    // Existing points are kept. A stored but empty list counts as no envelope and is filled from
    // the fades.
    if (values_.volumeEnvelope && !values_.volumeEnvelope->empty()) return;
    CueEffects fx = CueEffects::flat();
    fx.fadeIn = values_.fadeIn;
    fx.fadeOut = values_.fadeOut;
    values_.volumeEnvelope = fx.resolvedEnvelope(values_.markIn, values_.markOut);
}

void TrimEditorCore::commit(std::vector<EnvelopePoint> points) { commitPoints(values_, std::move(points)); }

// With old and new marks equal, points beyond the marks are drawn in, and the ramps shrink only if
// they fill more than their share of the region.
void TrimEditorCore::clampEnvelopeToMarks() { fitEnvelopeToMarks(values_, values_.markIn, values_.markOut); }

// Carries the envelope along after a mark has moved. `values` must already hold the new marks,
// with the old ones passed in. Points within an old ramp keep their distance to its mark, so the
// fade travels with it; points between the ramps keep their time.
void TrimEditorCore::fitEnvelopeToMarks(TrimValues& values, double markInBefore, double markOutBefore) {
    if (!values.volumeEnvelope || values.volumeEnvelope->empty()) return;
    // The ramps as they were between the old marks.
    CueEffects before = CueEffects::flat();
    before.volumeEnvelope = values.volumeEnvelope;
    before.syncFadeTimesFromEnvelope(markInBefore, markOutBefore);
    const double in = values.markIn, out = values.markOut;
    const double ramps = before.fadeIn + before.fadeOut;
    const double room = kRampShare * std::max(out - in, 0.0);
    // Fades of 2 s each squeezed into a 3 s region have 2.88 s of room, so the scale is 0.72 and
    // each ramp becomes 1.44 s. Ramps that fit keep their length.
    const double scale = ramps > room && ramps > 0 ? room / ramps : 1.0;
    const double inEnd = in + before.fadeIn * scale, outStart = out - before.fadeOut * scale;
    constexpr double eps = 1e-9;

    std::vector<EnvelopePoint> pts;
    pts.reserve(values.volumeEnvelope->size());
    for (EnvelopePoint p : *values.volumeEnvelope) {
        // The tolerance catches the knee itself, whose time can miss the computed ramp end by a
        // rounding error. A point that belongs to both ramps goes with the mark in.
        if (p.time >= markInBefore - eps && p.time <= markInBefore + before.fadeIn + eps) {
            p.time = in + (p.time - markInBefore) * scale;
        } else if (p.time <= markOutBefore + eps && p.time >= markOutBefore - before.fadeOut - eps) {
            p.time = out - (markOutBefore - p.time) * scale;
        } else {
            // The lower bound takes the smaller mark because std::clamp needs its bounds in order,
            // even if the marks have crossed.
            p.time = std::clamp(p.time, std::min(in, out), out);
            // A point inside a moved ramp would bend it.
            if ((p.time > in && p.time < inEnd) || (p.time > outStart && p.time < out)) continue;
        }
        pts.push_back(std::move(p));
    }
    // Moving a ramp can carry its points past ones that kept their time, so the order must be
    // restored before pinning.
    sortByTime(pts);
    pinEnds(pts, values.markIn, values.markOut);
    commitPoints(values, std::move(pts));
}

// Rebuilds the whole envelope from the two lengths, so interior points drawn by hand are replaced.
// Both lengths are limited again, including the one that was not dragged.
void TrimEditorCore::applyCornerFade(double inSeconds, double outSeconds) {
    const double region = values_.markOut - values_.markIn;
    values_.fadeIn = clampedFade(inSeconds, region);
    values_.fadeOut = clampedFade(outSeconds, region);
    CueEffects fx = CueEffects::flat();
    fx.fadeIn = values_.fadeIn;
    fx.fadeOut = values_.fadeOut;
    values_.volumeEnvelope = fx.resolvedEnvelope(values_.markIn, values_.markOut);
}

// Builds one polyline in view coordinates, cut 8 points outside each edge so that no cut end shows
// and deep zooms produce no huge coordinates.
QPolygonF TrimEditorCore::envelopeLine(const std::vector<EnvelopePoint>& points) const {
    const double lo = -8;
    const double hi = w_ + 8;
    auto at = [&](const EnvelopePoint& e) { return QPointF(xFor(e.time), yForLevel(e.level)); };
    // The point of segment a…b at x, a.x != b.x.
    auto cut = [](QPointF a, QPointF b, double x) {
        return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
    };
    QPolygonF line;
    auto append = [&](QPointF p) {
        // Neighbouring segments share an end point, which goes in once.
        if (line.isEmpty() || line.back() != p) line << p;
    };
    if (points.size() == 1) {
        const QPointF p = at(points.front());
        if (p.x() >= lo && p.x() <= hi) line << p;
        return line;
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        QPointF a = at(points[i - 1]);
        QPointF b = at(points[i]);
        if (std::max(a.x(), b.x()) < lo || std::min(a.x(), b.x()) > hi) continue;
        // A vertical segment would divide by zero in the cut, and it needs none: the test above
        // has already shown that it lies in range.
        if (a.x() != b.x()) {
            // The uncut start is kept, since cutting the end after the start has moved still needs
            // the original slope.
            const QPointF a0 = a;
            if (a.x() < lo) a = cut(a0, b, lo);
            if (a.x() > hi) a = cut(a0, b, hi);
            if (b.x() < lo) b = cut(a0, b, lo);
            if (b.x() > hi) b = cut(a0, b, hi);
        }
        append(a);
        append(b);
    }
    return line;
}

// Tests the corner zones first, then the knees at full level, then the end points. Where the zones
// of a short region overlap, the fade in wins.
TrimEditorCore::Target TrimEditorCore::fadeHandleZone(QPointF p, const std::vector<EnvelopePoint>& points) const {
    if (mode_ != EditMode::fades) return {};
    const double xi = xFor(values_.markIn);
    const double xo = xFor(values_.markOut);
    const double top = kBandTop * h_;
    const double zw = studioChrome_ ? 28 : 18;
    const double zh = studioChrome_ ? 12 : 9;
    // In the studio at a height of 200 the zone reaches down to y 34; at 400 the band starts at 40
    // and the zone reaches 52.
    const double yb = std::max(6 + zw, top + zh);
    const double r = hitRadius();
    const bool inDepth = p.y() >= 0 && p.y() <= yb;

    if (inDepth && p.x() >= xi - 6 && p.x() <= xi + zw) return {Kind::fadeIn};
    if (inDepth && p.x() >= xo - zw && p.x() <= xo + 6) return {Kind::fadeOut};
    if (values_.fadeIn > 0.001) {
        // The 0.01 s limit keeps the knee's handle off the opposite mark when the fade fills the
        // region.
        const double knee = std::min(values_.markIn + values_.fadeIn, values_.markOut - 0.01);
        if (distance(p, {xFor(knee), top}) < r) return {Kind::fadeIn};
    }
    if (values_.fadeOut > 0.001) {
        const double knee = std::max(values_.markOut - values_.fadeOut, values_.markIn + 0.01);
        if (distance(p, {xFor(knee), top}) < r) return {Kind::fadeOut};
    }
    if (!points.empty()) {
        auto near = [&](const EnvelopePoint& e) { return distance(p, {xFor(e.time), yForLevel(e.level)}) < r; };
        // An end point counts as a handle only while it lies within 0.03 s of its mark.
        if (std::abs(points.front().time - values_.markIn) <= 0.03 && near(points.front())) return {Kind::fadeIn};
        if (std::abs(points.back().time - values_.markOut) <= 0.03 && near(points.back())) return {Kind::fadeOut};
    }
    return {};
}

// In the fades mode handles win over points, points over marks, and panning comes last. Outside it
// there is always a target.
TrimEditorCore::Target TrimEditorCore::hitTest(QPointF p, const std::vector<EnvelopePoint>& points) const {
    const double xi = xFor(values_.markIn);
    const double xo = xFor(values_.markOut);
    if (mode_ == EditMode::fades) {
        if (Target zone = fadeHandleZone(p, points); zone.kind != Kind::none) return zone;
        // End points sit on the marks and are grabbed through the fade handles.
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            if (distance(p, {xFor(points[i].time), yForLevel(points[i].level)}) < hitRadius())
                return {Kind::point, points[i].id};
        }
        if (!studioChrome_) {
            if (std::abs(p.x() - xi) < 9) return {Kind::markIn};
            if (std::abs(p.x() - xo) < 9) return {Kind::markOut};
        }
        return zoom_ > 1.05 ? Target{Kind::pan} : Target{};
    }
    const double rm = markRadius();
    if (std::abs(p.x() - xi) < rm) return {Kind::markIn};
    if (std::abs(p.x() - xo) < rm) return {Kind::markOut};
    // A press away from both marks takes the nearer one. At equal distance it takes the mark out.
    return std::abs(p.x() - xo) > std::abs(p.x() - xi) ? Target{Kind::markIn} : Target{Kind::markOut};
}

// Finds a point again when its id is no longer in the list. Returns nothing when none is closer
// than the reach; of two equally near points the earlier wins.
std::optional<std::size_t> TrimEditorCore::nearestPointIndex(QPointF p,
                                                             const std::vector<EnvelopePoint>& points) const {
    const double reach = studioChrome_ ? 24 : 18;
    std::optional<std::size_t> best;
    double bestDistance = reach;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = distance(p, {xFor(points[i].time), yForLevel(points[i].level)});
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The longest of the default and the two present fades, up to 45 % of the region: a 2 s region
// allows 0.9 s at most.
double TrimEditorCore::seedFadeDuration() const {
    return std::min(0.45 * std::max(values_.markOut - values_.markIn, 0.05),
                    std::max({defaultFadeSeed, values_.fadeIn, values_.fadeOut}));
}

std::vector<EnvelopePoint> TrimEditorCore::seedFadeInIfNeeded(std::vector<EnvelopePoint> pts, double dragTime,
                                                              double dragLevel, double seed) const {
    if (pts.size() < 2) return pts;
    const double in = values_.markIn;
    const double out = values_.markOut;
    const bool lowStart = pts[0].level < 0.97;
    const bool fullKnee = pts[1].level >= 0.92;
    // A fade in counts as present if the start is low and leads to a further point or to a full
    // knee well before the end, or if a full start has a separate full knee behind it. Two points
    // at level 1 are no fade, so a knee gets inserted.
    const bool exists = (lowStart && (pts.size() > 2 || (pts[1].time < out - 0.03 && fullKnee))) ||
                        (pts.size() > 2 && !lowStart && fullKnee && pts[1].time > in + 0.02);
    if (exists) return pts;

    // The knee goes under the pointer once that is over 25 ms inside the region, else one seed
    // length in. With marks at 0 and 10 and a seed of 0.5, a drag at 0.01 puts it at 0.5 and a
    // drag at 3 puts it at 3.
    const double c = dragTime > in + 0.025 ? std::min(dragTime, out - 0.02) : std::min(in + seed, out - 0.02);
    const double knee = std::max(c, in + 0.02);
    pts.front().time = in;
    // A corner dragged from full level starts the fade from silence.
    pts.front().level = dragLevel < 0.97 ? dragLevel : 0;
    // Placed at index 1, where movePointAtIndex looks for the knee right afterwards.
    pts.insert(pts.begin() + 1, EnvelopePoint{Uuid::random(), knee, 1.0});
    pts.back().time = out;
    return pts;
}

// The mirror image at the mark out. With marks at 0 and 10, a drag at 7 puts the knee at 7, and a
// drag at 9.99 puts it one seed length before the end.
std::vector<EnvelopePoint> TrimEditorCore::seedFadeOutIfNeeded(std::vector<EnvelopePoint> pts, double dragTime,
                                                               double dragLevel, double seed) const {
    if (pts.size() < 2) return pts;
    const double in = values_.markIn;
    const double out = values_.markOut;
    const std::size_t n = pts.size();
    const bool lowEnd = pts[n - 1].level < 0.97;
    const bool fullKnee = pts[n - 2].level >= 0.92;
    const bool exists = (lowEnd && (n > 2 || (pts[n - 2].time > in + 0.03 && fullKnee))) ||
                        (n > 2 && !lowEnd && fullKnee && pts[n - 2].time < out - 0.02);
    if (exists) return pts;

    const double c = dragTime < out - 0.025 ? std::min(dragTime, out - 0.02) : std::min(out - seed, out - 0.02);
    const double knee = std::max(c, in + 0.02);
    pts.back().time = out;
    pts.back().level = dragLevel < 0.97 ? dragLevel : 0;
    pts.insert(pts.end() - 1, EnvelopePoint{Uuid::random(), knee, 1.0});
    pts.front().time = in;
    return pts;
}

void TrimEditorCore::movePointAtIndex(std::size_t i, QPointF p, std::vector<EnvelopePoint>& pts) {
    if (i >= pts.size()) return;
    const double t = timeFor(p.x());
    const double seed = seedFadeDuration();
    const double level = levelForY(p.y());
    const double in = values_.markIn;
    const double out = values_.markOut;

    // Between neighbours at 1 s and 2 s a point can reach 1.004 to 1.996. If the neighbours are
    // closer than that allows, the gap to the left one is kept.
    if (i > 0 && i + 1 < pts.size()) {
        // Interior points cannot pass their neighbours.
        pts[i].time = std::max(pts[i - 1].time + 0.004, std::min(t, pts[i + 1].time - 0.004));
        pts[i].level = level;
    } else if (i > 0) {
        // Seeding is tried at the first step of a drag only; begin and release clear the flag.
        if (!seededFadeThisDrag_) {
            pts = seedFadeOutIfNeeded(std::move(pts), t, level, seed);
            seededFadeThisDrag_ = true;
        }
        // Counted anew, because seeding may have added a point and shifted the last index.
        const std::size_t last = pts.size() - 1;
        // An end point moves in level only. The horizontal movement goes to the knee next to it.
        pts[last].time = out;
        pts[last].level = level;
        if (pts.size() >= 2 && pts[last - 1].level >= 0.92) {
            // The full-level knee follows the pointer horizontally.
            const double k = std::max(in + 0.02, std::min(t, out - 0.02));
            // Fails only in regions of about 35 ms or less, where the knee stays where it is.
            if (k < out - 0.015) {
                const double g = pts.size() == 2 ? in + 0.02 : pts[last - 2].time + 0.004;
                pts[last - 1].time = std::max(g, std::min(k, out - 0.02));
                pts[last - 1].level = std::max(0.98, pts[last - 1].level);
            }
        }
    } else {
        // The first point, which is also the case for a list with a single point.
        if (!seededFadeThisDrag_) {
            pts = seedFadeInIfNeeded(std::move(pts), t, level, seed);
            seededFadeThisDrag_ = true;
        }
        pts[0].time = in;
        pts[0].level = level;
        if (pts.size() >= 2 && pts[1].level >= 0.92) {
            const double k = std::max(in + 0.02, std::min(t, out - 0.02));
            if (k > in + 0.015) {
                const double j = pts.size() < 3 ? out - 0.02 : pts[2].time - 0.004;
                pts[1].time = std::max(in + 0.02, std::min(k, j));
                pts[1].level = std::max(0.98, pts[1].level);
            }
        }
    }
    commit(pts);
}

std::vector<EnvelopePoint> TrimEditorCore::envelopeOr(const std::vector<EnvelopePoint>& points) const {
    return values_.volumeEnvelope ? *values_.volumeEnvelope : points;
}

void TrimEditorCore::addPoint(QPointF p) {
    ensureMaterialized();
    std::vector<EnvelopePoint> pts = envelopeOr(resolvedPoints());
    const double t = std::max(values_.markIn + 0.005, std::min(timeFor(p.x()), values_.markOut - 0.005));
    // Also refuses points at the ends: a double click on the mark in is moved to 5 ms after it,
    // which is within 6 ms of the first point.
    if (std::any_of(pts.begin(), pts.end(), [t](const auto& e) { return std::abs(e.time - t) <= 0.006; })) return;
    pts.push_back(EnvelopePoint{Uuid::random(), t, std::min(levelForY(p.y()), 2.0)});
    sortByTime(pts);
    pinEnds(pts, values_.markIn, values_.markOut);
    commit(std::move(pts));
}

void TrimEditorCore::deletePointNear(QPointF p, const std::vector<EnvelopePoint>& points) {
    ensureMaterialized();
    std::vector<EnvelopePoint> pts = envelopeOr(points);
    // With two points there is no interior one to remove.
    if (pts.size() < 3) return;
    // End points are never deleted.
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        // Takes the first point within the radius in time order, not the nearest, and removes one
        // per call.
        if (distance(p, {xFor(pts[i].time), yForLevel(pts[i].level)}) < hitRadius()) {
            pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
            commit(std::move(pts));
            return;
        }
    }
}

namespace {

// Buckets per second of the overview, times the seconds asked for: how many overview buckets fall there.
double overviewBuckets(const WaveformPeaksPtr& overview, double seconds) {
    // The negative result fails every "enough buckets" comparison, so an unusable overview leads
    // to a detail fetch. The negated test also catches a NaN duration.
    if (!overview || overview->max.empty() || !(overview->duration > 0)) return -1;
    return seconds / std::max(overview->duration, 0.001) * static_cast<double>(overview->max.size());
}

double snapTo5ms(double t) { return std::round(t * 200) / 200; } // halves away from zero

} // namespace

std::optional<TrimEditorCore::DetailRequest> TrimEditorCore::requestDetail(const std::string& path,
                                                                           const WaveformPeaksPtr& overview,
                                                                           double width) {
    // The generation rises on every call, even when the overview turns out to be enough, so
    // results of earlier requests are refused from here on.
    DetailRequest r{path, overview, origin_, origin_ + span(), std::max(width, 64.0), ++lodGen_};
    // One bucket per pixel is enough. 4000 buckets over 100 s give 400 for a 10 s window, too few
    // for 800 pixels.
    if (overviewBuckets(overview, r.end - r.start) >= r.pixels) {
        detailPeaks_.reset();
        return std::nullopt;
    }
    return r;
}

TrimEditorCore::DetailFetch TrimEditorCore::planDetailFetch(const DetailRequest& r) {
    // Padding lets small scrolls and zooms stay inside what was loaded.
    const double margin = std::max(0.35 * (r.end - r.start), 0.15);
    double s0 = r.start - margin;
    double e0 = r.end + margin;
    if (s0 < 0) {
        s0 = 0;
        e0 = std::max(e0, 0.001);
    } else {
        e0 = std::max(e0, s0 + 0.001);
    }
    DetailFetch f;
    // The padded range is up to 1.7 windows wide when the margin is 35 %, so an overview with
    // about 0.82 buckets per visible pixel already passes, slightly coarser than requestDetail
    // accepts.
    if (overviewBuckets(r.overview, e0 - s0) >= 1.4 * r.pixels) {
        f.useOverview = true;
        f.start = s0;
        f.end = e0;
        return f;
    }
    const int n = std::max(static_cast<int>(std::ceil(r.pixels)), 64);
    // 800 pixels ask for 2400 buckets, spread over the padded range. The limits bound the cost for
    // very narrow and very wide views.
    f.buckets = std::min(std::max(3 * n, 512), 16384);
    // Rounding to 5 ms lets views that differ by a hair ask for the same range.
    f.start = snapTo5ms(s0);
    f.end = snapTo5ms(e0);
    return f;
}

bool TrimEditorCore::acceptDetail(std::uint64_t generation, WaveformPeaksPtr peaks) {
    // A late or empty result leaves the present detail in place.
    if (generation != lodGen_ || !peaks || peaks->max.empty()) return false;
    detailPeaks_ = std::move(peaks);
    return true;
}

bool TrimEditorCore::withinDoubleTap(double firstTime, QPointF firstAt, double time, QPointF at) {
    return time - firstTime < doubleTapSeconds && distance(at, firstAt) < doubleTapDistance;
}

bool TrimEditorCore::isDoubleTap(QPointF p, double timestamp) const {
    return lastTapTime_ && withinDoubleTap(*lastTapTime_, lastTapLoc_, timestamp, p);
}

TrimEditorCore::OverlayStyle TrimEditorCore::overlayStyle() const {
    const bool fades = mode_ == EditMode::fades;
    OverlayStyle s;
    s.envelopeShade = fades ? (studioChrome_ ? 0.5 : 0.42) : 0.28;
    s.envelopeOpacity = fades ? 1 : 0.55;
    s.envelopeWidth = fades ? (studioChrome_ ? 2.25 : 1.75) : 1.2;
    // In the studio's fades mode the marks are locked and step back.
    s.markOpacity = fades && studioChrome_ ? 0.45 : 1;
    s.markWidth = studioChrome_ ? 2.25 : 1.5;
    s.headSize = studioChrome_ ? 11 : 7;
    return s;
}

// Outside the fades mode the studio hides the line, and the small editor shows it only when there
// is a fade or a stored point.
bool TrimEditorCore::envelopeShown() const {
    if (mode_ == EditMode::fades) return true;
    if (studioChrome_) return false;
    return values_.fadeIn > 0.001 || values_.fadeOut > 0.001 ||
           (values_.volumeEnvelope && !values_.volumeEnvelope->empty());
}

QRectF TrimEditorCore::shadeBeforeMarkIn() const {
    const double xi = xFor(values_.markIn);
    // With the mark right of the view, the width limit below shades the whole view; with the mark
    // at or left of the edge, nothing is shaded.
    if (!(xi > 0)) return {};
    return QRectF(0, 0, std::min(xi, w_), h_);
}

QRectF TrimEditorCore::shadeAfterMarkOut() const {
    const double xo = xFor(values_.markOut);
    if (!(w_ > xo)) return {};
    const double left = std::max(xo, 0.0);
    return QRectF(left, 0, w_ - left, h_);
}

void TrimEditorCore::press(QPointF s, double timestamp) {
    // Must be set first, since begin reads the start from here.
    dragStart_ = s;
    begin(timestamp);
    // Applied without waiting for movement, so a mark jumps to the pointer on the press itself.
    if (drag_.kind != Kind::none) applyDrag(s);
}

// Chooses the drag target at the start point and resets the state of the last drag. Without a
// timestamp, as from moveTo, no double click is looked for.
void TrimEditorCore::begin(std::optional<double> timestamp) {
    const QPointF s = dragStart_;
    drag_ = {};
    dragMoved_ = false;
    seededFadeThisDrag_ = false;
    const bool fades = mode_ == EditMode::fades;
    std::vector<EnvelopePoint> pts = resolvedPoints();
    // Handles are excluded from both steps below, so pressing one neither adds a point nor writes
    // the envelope.
    const bool onHandle = fades && fadeHandleZone(s, pts).kind != Kind::none;

    if (fades && !onHandle && timestamp && isDoubleTap(s, *timestamp)) {
        addPoint(s);
        // Held and moved, the next step grabs the new point instead of adding another.
        lastTapTime_.reset();
        return;
    }
    if (fades && !onHandle) {
        // A press on empty ground writes the fades into the envelope as explicit points.
        ensureMaterialized();
        // Read again, so the id that hitTest returns belongs to the stored list, where applyDrag
        // looks it up.
        pts = envelopeOr(pts);
    }
    drag_ = hitTest(s, pts);
    switch (drag_.kind) {
    case Kind::pan:
        // Pans and fades work from the state at the start plus the whole offset, so clamped steps
        // in between do not add up to an error.
        panAnchorOrigin_ = origin_;
        panAnchorX_ = s.x();
        break;
    case Kind::fadeIn:
        fadeDragOrigin_ = std::max(values_.fadeIn, 0.0);
        fadeDragAnchorX_ = s.x();
        break;
    case Kind::fadeOut:
        fadeDragOrigin_ = std::max(values_.fadeOut, 0.0);
        fadeDragAnchorX_ = s.x();
        break;
    default:
        break;
    }
}

void TrimEditorCore::moveTo(QPointF p) {
    // A drag that grabbed nothing, or added a point, chooses again from where it started.
    if (drag_.kind == Kind::none) begin(std::nullopt);
    // Comes after begin, which clears the flag. Once set it stays for the drag, even if the
    // pointer returns to the start.
    if (distance(p, dragStart_) > dragMoveThreshold) dragMoved_ = true;
    applyDrag(p);
}

void TrimEditorCore::applyDrag(QPointF p) {
    const double s = span();
    switch (drag_.kind) {
    case Kind::none:
        return;
    case Kind::markIn: {
        // The old mark is kept because fitEnvelopeToMarks needs it to find the ramps. The marks
        // stay at least 20 ms apart.
        const double before = values_.markIn;
        values_.markIn = std::min(values_.markOut - 0.02, timeFor(p.x()));
        fitEnvelopeToMarks(values_, before, values_.markOut);
        return;
    }
    case Kind::markOut: {
        const double before = values_.markOut;
        values_.markOut = std::max(timeFor(p.x()), values_.markIn + 0.02);
        fitEnvelopeToMarks(values_, values_.markIn, before);
        return;
    }
    case Kind::pan:
        // Dragging right shows earlier time: 80 points of an 800 point view that spans 10 s move
        // the origin back by 1 s.
        origin_ = panAnchorOrigin_ - (p.x() - panAnchorX_) / std::max(w_, 1.0) * s;
        clampView();
        return;
    case Kind::fadeIn:
    case Kind::fadeOut: {
        // A click on a handle, or a tremor under 3 points, must not rebuild the envelope and drop
        // hand-drawn points.
        if (!dragMoved_) return;
        // Pointer offset in seconds. Moving right lengthens a fade in and shortens a fade out,
        // hence the opposite signs below.
        const double d = (p.x() - fadeDragAnchorX_) / std::max(w_, 1.0) * s;
        if (drag_.kind == Kind::fadeIn)
            applyCornerFade(fadeDragOrigin_ + d, values_.fadeOut);
        else
            applyCornerFade(values_.fadeIn, fadeDragOrigin_ - d);
        return;
    }
    case Kind::point: {
        ensureMaterialized();
        std::vector<EnvelopePoint> pts = values_.volumeEnvelope.value_or(std::vector<EnvelopePoint>{});
        // Looked up by id at each step, since committing sorts and merges the list and an index
        // would not stay valid.
        auto it = std::find_if(pts.begin(), pts.end(), [&](const auto& e) { return e.id == drag_.id; });
        std::optional<std::size_t> index;
        if (it != pts.end())
            index = static_cast<std::size_t>(it - pts.begin());
        else
            index = nearestPointIndex(p, pts);
        if (index) movePointAtIndex(*index, p, pts);
        return;
    }
    }
}

void TrimEditorCore::release(QPointF, bool alt, double timestamp) {
    const bool fades = mode_ == EditMode::fades;
    const std::vector<EnvelopePoint> pts = resolvedPoints();
    // Only a still click off the handles can be the first half of a double click. A still click on
    // a handle leaves an earlier one standing.
    if (!dragMoved_ && fades && fadeHandleZone(dragStart_, pts).kind == Kind::none) {
        lastTapTime_ = timestamp;
        lastTapLoc_ = dragStart_;
    } else if (dragMoved_) {
        lastTapTime_.reset();
    }
    // Has to run before the drag state is cleared, and uses the press position, not that of the
    // release.
    if (fades && alt && !dragMoved_) deletePointNear(dragStart_, envelopeOr(pts));
    drag_ = {};
    dragMoved_ = false;
    seededFadeThisDrag_ = false;
}

// An empty result means the cursor stays as it is. Leaving a zone or a point gives the arrow once,
// after which there is nothing to report.
std::optional<TrimEditorCore::Cursor> TrimEditorCore::hoverAt(QPointF p) {
    auto leave = [this]() -> std::optional<Cursor> {
        if (hoverZone_.kind == Kind::none) return std::nullopt;
        hoverZone_ = {};
        return Cursor::arrow;
    };
    if (mode_ != EditMode::fades) return leave();
    // A running fade drag keeps its cursor even when the pointer has left the handle.
    if (drag_.kind == Kind::fadeIn) return Cursor::fadeIn;
    if (drag_.kind == Kind::fadeOut) return Cursor::fadeOut;

    const std::vector<EnvelopePoint> pts = resolvedPoints();
    if (const Target zone = fadeHandleZone(p, pts); zone.kind != Kind::none) {
        hoverZone_ = zone;
        return zone.kind == Kind::fadeIn ? Cursor::fadeIn : Cursor::fadeOut;
    }
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        if (distance(p, {xFor(pts[i].time), yForLevel(pts[i].level)}) < hitRadius()) {
            const Target over{Kind::point, pts[i].id};
            // The arrow is reported on entering a point, not on each move across it.
            if (hoverZone_ == over) return std::nullopt;
            hoverZone_ = over;
            return Cursor::arrow;
        }
    }
    return leave();
}

std::optional<TrimEditorCore::Cursor> TrimEditorCore::hoverEnded() {
    hoverZone_ = {};
    // The drag goes on outside the view, so its cursor must not be replaced.
    if (drag_.kind == Kind::fadeIn || drag_.kind == Kind::fadeOut) return std::nullopt;
    return Cursor::arrow;
}

} // namespace qv
