/*
 * Draws a clip's waveform from two sets of peaks, the file's overview and a finer window, and
 * decides when each is loaded. New inputs, showing the widget and a large enough resize look into
 * the cache, start an overview load or schedule a delayed detail check. Results come back through
 * whenReady and count only while their token is the latest. Changes to the drawing clear picture_,
 * and paintEvent() renders it again only when it is missing; peaksChanged() also starts or stops
 * the polling.
 */
#include "audio_editor/views/MiniDawWaveThumb.h"

#include "platform/core/WhenReady.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace {

constexpr int kDetailQuality = 3; // about three buckets per pixel
const QColor kFill{126, 200, 240};
const QColor kStroke{6, 16, 24};

bool hasBuckets(const WaveformPeaksPtr& p) { return p && !p->max.empty(); }

} // namespace

// Both references are kept, so the sound store and the services must outlive the widget.
MiniDawWaveThumb::MiniDawWaveThumb(const LiveSound& live, ViewServices& services, QWidget* parent)
    : QWidget(parent), live_(live), services_(services) {
    setAttribute(Qt::WA_TransparentForMouseEvents); // the clip block under it takes the gestures
}

// choosePaintPeaks() answers with a raw pointer; the comparisons turn it back into the shared
// pointer that owns the peaks, which keeps them alive for the caller. The cache is asked only when
// the overview held here has no buckets.
WaveformPeaksPtr MiniDawWaveThumb::paintPeaks() const {
    const WaveformPeaksPtr cached = in_.path.empty() || hasBuckets(peaks_) ? nullptr : live_.overviewIfCached(in_.path);
    const WaveformPeaks* chosen = choosePaintPeaks(detailPeaks_.get(), peaks_.get(), cached.get(), in_);
    if (!chosen) return nullptr;
    if (chosen == detailPeaks_.get()) return detailPeaks_;
    if (chosen == peaks_.get()) return peaks_;
    return cached;
}

void MiniDawWaveThumb::setInputs(const WaveThumbInputs& inputs) {
    if (inputs == in_) return;
    const WaveThumbInputs was = std::exchange(in_, inputs);
    if (in_.path != was.path) {
        // Loads under way are for the old file now.
        ++loadToken_;
        ++detailToken_;
        // Nothing of the old file stays on screen or in the length.
        detailPeaks_.reset();
        peaks_.reset();
        fileDuration_ = 0;
        // Forced, because overviewPending_ may still be set from the old file's load, whose
        // outdated result will not clear it.
        hydrateAndLoad(true);
        scheduleDetailIfNeeded(std::max(lastPixelWidth_, double(width())), true);
    } else {
        // The overview covers the whole file and stays valid; only the need for a finer window is
        // checked again.
        if (in_.sourceOffset != was.sourceOffset || in_.clipDuration != was.clipDuration) {
            hydrateFromSticky();
            scheduleDetailIfNeeded(lastPixelWidth_, false);
        }
        if (in_.layoutWidth != was.layoutWidth && in_.layoutWidth > 2) scheduleDetailIfNeeded(in_.layoutWidth, false);
    }
    peaksChanged();
}

// Picks up what reached the cache while hidden; peaksChanged() then resumes the polling that
// hideEvent() ended, if there is still nothing to draw.
void MiniDawWaveThumb::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    lastPixelWidth_ = std::max(double(width()), 1.0);
    hydrateAndLoad(false);
    scheduleDetailIfNeeded(width(), false);
    peaksChanged();
}

void MiniDawWaveThumb::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    poll_.reset(); // off screen nothing needs the cache looked at
}

void MiniDawWaveThumb::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    picture_ = QImage();
    const double w = event->size().width();
    // Small steps of a resize or a zoom reuse what is loaded.
    if (w > 2 && std::fabs(w - lastPixelWidth_) >= std::max(0.12 * lastPixelWidth_, 32.0)) {
        // Moves only when a step counts, so small steps add up. From 200 the limit is max(24, 32)
        // = 32: 220 is skipped, then 240 differs by 40 and schedules a check. From 1000 the limit
        // is 120.
        lastPixelWidth_ = w;
        scheduleDetailIfNeeded(w, false);
    }
}

void MiniDawWaveThumb::hydrateFromSticky() {
    if (in_.path.empty()) return;
    WaveformPeaksPtr cached = live_.overviewIfCached(in_.path);
    if (!hasBuckets(cached)) return;
    if (cached != peaks_) picture_ = QImage();
    // The overview's length is used only while none is known, so a measured one is kept. It is
    // read before the move below empties `cached`.
    if (fileDuration_ < 0.001) fileDuration_ = cached->duration;
    peaks_ = std::move(cached);
}

void MiniDawWaveThumb::hydrateAndLoad(bool force) {
    hydrateFromSticky();
    if (in_.path.empty()) return;
    // Unless forced, nothing is asked for again while a load is under way, or while the overview
    // is held here and still in the cache.
    if (!force && ((hasBuckets(peaks_) && live_.overviewIfCached(in_.path)) || overviewPending_)) return;
    const std::uint64_t token = ++loadToken_;
    overviewPending_ = true;
    const double measured = live_.duration(in_.path);
    whenReady(live_.overview(in_.path), this, [this, token, measured](WaveformPeaksPtr overview) {
        if (token != loadToken_) return; // a later path or load took over
        // Cleared only past the token check: when an outdated result arrives, the flag speaks for
        // the newer load.
        overviewPending_ = false;
        // Taken before the bucket test, so the length is known even when no peaks came.
        takeDuration(measured);
        if (!hasBuckets(overview)) return;
        peaks_ = std::move(overview);
        if (fileDuration_ < 0.001) fileDuration_ = peaks_->duration;
        scheduleDetailIfNeeded(lastPixelWidth_, false);
        peaksChanged();
    });
}

void MiniDawWaveThumb::scheduleDetailIfNeeded(double pixelWidth, bool force) {
    // The new item replaces the one held, so a run of quick changes ends in one check, for the
    // last width.
    detailDebounce_ = services_.after(kDetailDebounce, [this, pixelWidth, force] { loadDetailIfSparse(pixelWidth, force); });
}

void MiniDawWaveThumb::loadDetailIfSparse(double pixelWidth, bool force) {
    // Cleared first, so detailCheckPending() turns false on the early returns too. The arguments
    // are copies and outlast the item that carried them.
    detailDebounce_.reset();
    if (in_.path.empty()) return;
    if (!force && !isSparse(paintPeaks().get(), pixelWidth, in_.clipDuration)) return;
    const std::uint64_t token = ++detailToken_;
    const double measured = live_.duration(in_.path);
    const DetailRequest request = detailRequest(in_, pixelWidth, measured);
    whenReady(live_.peaksWindow(in_.path, request.start, request.end, request.pixelWidth, kDetailQuality, false), this,
              [this, token, measured, px = request.pixelWidth](WaveformPeaksPtr detail) {
                  if (token != detailToken_) return;
                  takeDuration(measured);
                  if (!hasBuckets(detail)) return;
                  // The window is kept when the overview is missing, too sparse at the requested
                  // width, or has fewer buckets. A dense enough overview of 2000 buckets wins over
                  // a window of 900.
                  if (isSparse(peaks_.get(), px, in_.clipDuration) || !peaks_ || peaks_->max.size() < detail->max.size()) {
                      detailPeaks_ = std::move(detail);
                      peaksChanged();
                  }
              });
}

// A length of zero or less is ignored and the known one kept. A new length needs a new picture,
// since waveOutline() reads it.
void MiniDawWaveThumb::takeDuration(double measured) {
    if (measured <= 0 || measured == fileDuration_) return;
    fileDuration_ = measured;
    picture_ = QImage();
    update();
}

void MiniDawWaveThumb::peaksChanged() {
    picture_ = QImage();
    update();
    followPolling();
}

void MiniDawWaveThumb::followPolling() {
    // Another view may be building this file's overview: look into the cache until it is there.
    if (isVisible() && !in_.path.empty() && !paintPeaks()) {
        if (!poll_) {
            // On a hit, peaksChanged() leads back to followPolling(), which now finds something to
            // paint and drops the timer. A timer already running is left alone, so its interval
            // does not start over.
            poll_ = services_.every(kPollInterval, [this] {
                hydrateFromSticky();
                if (hasBuckets(peaks_)) peaksChanged();
            });
        }
    } else {
        poll_.reset();
    }
}

void MiniDawWaveThumb::paintEvent(QPaintEvent*) {
    const WaveformPeaksPtr peaks = paintPeaks();
    if (!peaks) return;
    // A wide clip's waveform is drawn at most kMaxRenderWidth points wide and stretched to the clip.
    const double shown = width(), W = std::min(shown, kMaxRenderWidth), H = height();
    if (W <= 1 || H <= 2) return;
    const qreal dpr = devicePixelRatioF();
    if (picture_.isNull()) {
        // Rounded up to whole device pixels: at a ratio of 1.25, a height of 41 needs 51.25 and
        // gets 52. A clip 2400 wide has W = 960 and a picture 1200 pixels wide.
        picture_ = QImage(QSize(int(std::ceil(W * dpr)), int(std::ceil(H * dpr))), QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(dpr);
        picture_.fill(Qt::transparent);
        QPainter p(&picture_);
        p.setRenderHint(QPainter::Antialiasing);
        const double mid = H / 2;
        p.setPen(QPen(QColor(255, 255, 255, int(std::lround(0.08 * 255))), 1));
        p.drawLine(QPointF(0, mid), QPointF(W, mid));
        const WaveOutline outline = waveOutline(*peaks, in_, fileDuration_, W, H);
        if (outline.top.size() >= 2) {
            QPainterPath path;
            path.moveTo(outline.top.front().x, outline.top.front().y);
            for (std::size_t i = 1; i < outline.top.size(); ++i) path.lineTo(outline.top[i].x, outline.top[i].y);
            // The top edge is followed forwards and the bottom edge backwards, so the two join
            // into one closed shape.
            for (auto it = outline.bottom.rbegin(); it != outline.bottom.rend(); ++it) path.lineTo(it->x, it->y);
            path.closeSubpath();
            // Parts the outline covers twice in the same direction stay filled; the default
            // odd-even rule would leave them open.
            path.setFillRule(Qt::WindingFill);
            QColor fill = kFill;
            fill.setAlphaF(0.92f);
            QColor stroke = kStroke;
            stroke.setAlphaF(0.65f);
            p.fillPath(path, fill);
            p.strokePath(path, QPen(stroke, 1));
        }
    }
    // Stretches the width only, from W to the whole clip; the height is already the widget's.
    QPainter(this).drawImage(QRectF(0, 0, shown, H), picture_);
}

} // namespace qv::audioeditor
