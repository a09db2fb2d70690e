#pragma once
// The trim editor without its widget: the visible window of a zoomable waveform, the mapping of times
// and levels to positions, the write-back of marks, fades and envelope points, hit testing, and the
// press / move / release gesture machine. Main thread only. The painting widget owns one and copies
// `values()` back to its embedder after every change.
#include "model/EnvelopePoint.h"
#include "model/WaveformPeaks.h"

#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

/// The five pad values the editor edits; the embedder decides when they reach the store.
struct TrimValues {
    double markIn = 0;
    double markOut = 0;
    double fadeIn = 0;  // seconds from the mark in
    double fadeOut = 0; // seconds back from the mark out
    std::optional<std::vector<EnvelopePoint>> volumeEnvelope; // absent or empty: follows the fades

    friend bool operator==(const TrimValues&, const TrimValues&) = default;
};

class TrimEditorCore {
public:
    enum class EditMode { marks, fades };

    /// What a press grabbed; `id` only for `point`.
    struct Target {
        enum class Kind { none, markIn, markOut, pan, fadeIn, fadeOut, point };
        Kind kind = Kind::none;
        Uuid id{};
        friend bool operator==(const Target&, const Target&) = default;
    };

    static constexpr double minZoom = 1.0;
    static constexpr double maxZoom = 100.0;
    static constexpr double defaultFadeSeed = 0.1;
    /// Double-click window of the editor itself (not the desktop's setting).
    static constexpr double doubleTapSeconds = 0.4;
    static constexpr double doubleTapDistance = 10;
    static constexpr double dragMoveThreshold = 3;

    TrimEditorCore(double duration, TrimValues values, bool studioChrome = false);

    // Inputs -------------------------------------------------------------------------------------
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    const TrimValues& values() const { return values_; }
    void setValues(TrimValues values) { values_ = std::move(values); }
    EditMode mode() const { return mode_; }
    void setMode(EditMode mode);
    bool studioChrome() const { return studioChrome_; }
    /// The view's size in points; every position below is in that space, origin top left, y down.
    void setViewSize(double width, double height);
    double width() const { return w_; }
    double height() const { return h_; }

    // Visible window -----------------------------------------------------------------------------
    double zoom() const { return zoom_; }
    double viewOrigin() const { return origin_; }
    /// Raw setters; callers follow with clampView().
    void setZoom(double zoom) { zoom_ = zoom; }
    void setViewOrigin(double seconds) { origin_ = seconds; }
    /// max(duration, 0.01): a file not yet measured still has a window.
    double effectiveDuration() const;
    /// Seconds shown across the width; never below 0.015.
    double span() const;
    /// Keeps the origin inside the file (using the span of the zoom as given) and then the zoom legal.
    void clampView();
    QString zoomLabel() const;

    // Scroll and pinch -------------------------------------------------------------------------------
    /// Wheel deltas in points (x, y): the device's pixel delta when it gives one, else the angle delta with
    /// one notch (120) worth 10 points. Positive y is the wheel turned away from the user.
    static QPointF wheelPoints(QPoint pixelDelta, QPoint angleDelta);
    /// Pans with Shift or a mostly sideways scroll (one view width of scrolling moves 1.2 windows), else
    /// zooms about the window's centre (positive dy zooms out).
    void scroll(double dy, double dx, bool shift);
    /// A pinch; `scale` is the magnification since it began (1 = none). Spreading the fingers (scale
    /// above 1) zooms in about the window's centre; it starts only once the scale has moved by 1 %.
    void pinchChanged(double scale);
    void pinchEnded();
    /// The zoom a pinch multiplies; follows the zoom after every scroll and pinch.
    double magnifyBase() const { return magnifyBase_; }
    /// The view came on screen: the window is made legal and a pinch starts from the zoom shown.
    void appear();

    double xFor(double time) const;
    /// Clamped to the file.
    double timeFor(double x) const;
    double yForLevel(double level) const;
    double levelForY(double y) const;

    // Write-back ---------------------------------------------------------------------------------
    /// The envelope as played: the custom points fitted to the marks, or the fades as points.
    std::vector<EnvelopePoint> resolvedPoints() const;
    /// Turns the fades into explicit points when the envelope is empty.
    void ensureMaterialized();
    /// The one write-back of an edited point list; the fade lengths follow its first and last ramps.
    void commit(std::vector<EnvelopePoint> points);
    /// Re-fits a custom envelope to the marks as they are (fitEnvelopeToMarks with no mark moved).
    void clampEnvelopeToMarks();
    /// The one rule for an envelope when a mark moves from `markInBefore` / `markOutBefore` to the marks of
    /// `values`, in every editor of a pad: the fade-in ramp moves with the mark in and the fade-out ramp with
    /// the mark out, keeping their lengths and shapes (both shortened alike where the new span is too short
    /// for them); the other points are held between the marks, and those a moved ramp now covers go; the
    /// first and last sit on the marks, points closer than 3 ms merge, and the fade lengths follow. No
    /// envelope: nothing to fit (the fades follow the marks).
    static void fitEnvelopeToMarks(TrimValues& values, double markInBefore, double markOutBefore);
    /// Sets both fade lengths and rebuilds the envelope from them, dropping custom interior points.
    void applyCornerFade(double inSeconds, double outSeconds);

    // Hit testing and point edits ----------------------------------------------------------------
    /// `fadeIn`, `fadeOut` or `none`; only in fades mode.
    Target fadeHandleZone(QPointF p, const std::vector<EnvelopePoint>& points) const;
    Target hitTest(QPointF p, const std::vector<EnvelopePoint>& points) const;
    std::optional<std::size_t> nearestPointIndex(QPointF p, const std::vector<EnvelopePoint>& points) const;
    double seedFadeDuration() const;
    std::vector<EnvelopePoint> seedFadeInIfNeeded(std::vector<EnvelopePoint> points, double dragTime,
                                                  double dragLevel, double seed) const;
    std::vector<EnvelopePoint> seedFadeOutIfNeeded(std::vector<EnvelopePoint> points, double dragTime,
                                                   double dragLevel, double seed) const;
    void movePointAtIndex(std::size_t index, QPointF p, std::vector<EnvelopePoint>& points);
    void addPoint(QPointF p);
    void deletePointNear(QPointF p, const std::vector<EnvelopePoint>& points);

    // Detail peaks: the widget debounces requests and runs the fetch on a worker ----------------------
    /// One request for peaks of the visible window, numbered so that a late answer can be told apart.
    struct DetailRequest {
        std::string path;
        WaveformPeaksPtr overview;
        double start = 0;
        double end = 0;
        double pixels = 64;
        std::uint64_t generation = 0;
    };
    /// What a worker fetches for a request: the overview itself when it is fine enough over the padded
    /// window, else `buckets` peaks over the window snapped to 5 ms so nearby requests share a cache entry.
    struct DetailFetch {
        bool useOverview = false;
        double start = 0;
        double end = 0;
        int buckets = 0;
    };
    /// Numbers a new request for the visible window at this width. Nothing when the overview already
    /// has a bucket per pixel there; the detail peaks are then dropped.
    std::optional<DetailRequest> requestDetail(const std::string& path, const WaveformPeaksPtr& overview,
                                               double width);
    /// Any thread: pure arithmetic over the request.
    static DetailFetch planDetailFetch(const DetailRequest& request);
    /// Applies a worker's answer when it belongs to the latest request and holds peaks; else drops it.
    bool acceptDetail(std::uint64_t generation, WaveformPeaksPtr peaks);
    /// A new file: older detail is dropped at once.
    void clearDetail() { detailPeaks_.reset(); }
    const WaveformPeaksPtr& detailPeaks() const { return detailPeaks_; }
    std::uint64_t detailGeneration() const { return lodGen_; }

    // Gestures: time stamps in seconds from any fixed origin --------------------------------------
    void press(QPointF p, double timestamp);
    void moveTo(QPointF p);
    void release(QPointF p, bool alt, double timestamp);
    Target drag() const { return drag_; }
    bool isDoubleTap(QPointF p, double timestamp) const;

    /// The drag so far has gone further than 3 points from its press.
    bool dragMoved() const { return dragMoved_; }
    /// Two taps less than 0.4 s and 10 points apart: the editor's own rule, not the desktop's.
    static bool withinDoubleTap(double firstTime, QPointF firstAt, double time, QPointF at);

    // Drawing rules ----------------------------------------------------------------------------------
    struct OverlayStyle {
        double envelopeShade = 0; // black under the envelope line
        double envelopeOpacity = 1;
        double envelopeWidth = 0;
        double markOpacity = 1;
        double markWidth = 0;
        double headSize = 0; // side of the box of a mark's diamond head
    };
    OverlayStyle overlayStyle() const;
    /// Always in fades mode; in marks mode only with a fade or custom points, and never in the studio.
    bool envelopeShown() const;
    /// The darkened ground before the mark in and after the mark out; empty when none is on screen.
    QRectF shadeBeforeMarkIn() const;
    QRectF shadeAfterMarkOut() const;
    /// The envelope line through the points in view positions, cut to the view and 8 points beyond each
    /// side: zoomed in far, the rest of a long file's envelope lies tens of thousands of points away.
    QPolygonF envelopeLine(const std::vector<EnvelopePoint>& points) const;
    /// A point handle is drawn while its centre lies within 6 points of the view's sides.
    bool handleVisible(double x) const { return x >= -6 && x <= w_ + 6; }

    // Hover feedback: the cursor to set, or nothing when it stays as it is -------------------------
    enum class Cursor { arrow, fadeIn, fadeOut };
    std::optional<Cursor> hoverAt(QPointF p);
    /// The pointer left the view; a running fade drag keeps its cursor.
    std::optional<Cursor> hoverEnded();
    Target hoverZone() const { return hoverZone_; }

private:
    double hitRadius() const { return studioChrome_ ? 16 : 12; }
    double markRadius() const { return studioChrome_ ? 14 : 9; }
    std::vector<EnvelopePoint> envelopeOr(const std::vector<EnvelopePoint>& points) const;
    /// Chooses the drag target from the press location; a time stamp allows a double-tap.
    void begin(std::optional<double> timestamp);
    void applyDrag(QPointF p);

    double duration_ = 0;
    TrimValues values_;
    bool studioChrome_ = false;
    EditMode mode_ = EditMode::marks;
    double w_ = 0;
    double h_ = 0;

    double zoom_ = 1.0;
    double origin_ = 0;
    double magnifyBase_ = 1.0;
    bool pinching_ = false;

    Target drag_;
    QPointF dragStart_;
    bool dragMoved_ = false;
    bool seededFadeThisDrag_ = false;
    double panAnchorOrigin_ = 0;
    double panAnchorX_ = 0;
    double fadeDragOrigin_ = 0;
    double fadeDragAnchorX_ = 0;
    std::optional<double> lastTapTime_;
    QPointF lastTapLoc_;

    Target hoverZone_;

    WaveformPeaksPtr detailPeaks_;
    std::uint64_t lodGen_ = 0;
};

} // namespace qv
