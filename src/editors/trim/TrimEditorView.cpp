/*
 * Translates Qt input into calls on the core and shows the outcome on two stacked children, the
 * waveform below and the painted overlay above. Handlers that may alter the window or the values
 * take a snapshot first, call the core, and let the comparison afterwards decide what to redraw,
 * reload and report. Finer peaks travel a separate path: a numbered request waits out the
 * debounce, is planned, is fetched through the store if the overview is too coarse, and is shown
 * only if the core still accepts its number. Setters called by the embedder skip the comparison
 * step, which is why they never echo an edit.
 */
#include "editors/trim/TrimEditorView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <cmath>

#include "engine/views/RealWaveformView.h"
#include "platform/core/WhenReady.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/MiniDawCursors.h"
#include "shell/widgets/PaintLayer.h"
#include "store/core/LiveSound.h"

namespace qv {
namespace {

using Kind = TrimEditorCore::Target::Kind;

const QColor kGround(6, 8, 14);
const QColor kWave(107, 143, 191);
const QColor kPlayhead(231, 76, 60);
const QColor kMarkIn(43, 182, 115);
const QColor kMarkOut(224, 82, 82);
const QColor kEnvelope(232, 200, 74);

constexpr int kDetailQuality = 3; // about three buckets per point

// Qt stamps input events in milliseconds while the core's tap rule counts seconds, so 1400 becomes
// 1.4. Presses and releases must both go through here to stay comparable.
double seconds(const QInputEvent* event) { return static_cast<double>(event->timestamp()) / 1000.0; }

// A soft drop shadow under a small shape: the shape offset, with a faint rim for the blur.
void shadow(QPainter& p, const QPainterPath& shape, QPointF offset, double opacity) {
    const QPainterPath moved = shape.translated(offset);
    p.fillPath(moved, withAlpha(Qt::black, opacity));
    // The one-point pen is centred on the outline, so half of it spills outside the fill; at half
    // the opacity (0.2 for a shadow of 0.4) it softens the edge.
    p.strokePath(moved, QPen(withAlpha(Qt::black, opacity / 2), 1));
}

} // namespace

// The store is kept by reference and must outlive the widget. The core starts with duration 0,
// which it treats as 0.01 s until setDuration is called.
TrimEditorView::TrimEditorView(const LiveSound& live, bool studioChrome, QWidget* parent)
    : QWidget(parent), live_(live), core_(0, TrimValues{}, studioChrome) {
    // Without tracking, Qt sends moves only while a button is held, and the hover cursors would
    // never appear.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    wave_ = new RealWaveformView(this);
    // Lets the pointer fall through to this widget; otherwise the child covering it would receive
    // the presses.
    wave_->setAttribute(Qt::WA_TransparentForMouseEvents);
    wave_->setColor(kWave);
    wave_->setPlayheadColor(kPlayhead);
    wave_->setMarkInColor(kMarkIn);
    wave_->setMarkOutColor(kMarkOut);
    wave_->setContinuous(true);
    wave_->setSmoothEnvelope(true);
    wave_->setCheapMode(false);
    // Created after the waveform because a later sibling stacks on top; swapped, the waveform
    // would lie over the marks and handles.
    overlay_ = new PaintLayer(this, [this](QPainter& p) { paintOverlay(p); });
    // With this widget as the timer's context, work still waiting is dropped when the widget is
    // destroyed. Rounding turns 0.14 s into exactly 140 ms.
    delay_ = [this](double s, std::function<void()> work) {
        QTimer::singleShot(std::chrono::milliseconds(std::lround(s * 1000)), this, std::move(work));
    };
    // Needs both children, so it comes last.
    windowChanged();
}

TrimEditorView::~TrimEditorView() = default;

void TrimEditorView::setPeaks(WaveformPeaksPtr overview) {
    if (overview == overview_) return;
    overview_ = std::move(overview);
    showPeaks();
    scheduleDetail(); // the whole file's peaks may be fine enough now, or the request needs them
}

void TrimEditorView::setFilePath(const std::string& path) {
    if (path == path_) return;
    path_ = path;
    // Must come before showPeaks, which prefers detail peaks whenever the core holds some.
    core_.clearDetail();
    showPeaks();
    scheduleDetail();
}

void TrimEditorView::setDuration(double seconds) {
    if (seconds == core_.duration()) return;
    core_.setDuration(seconds);
    // The duration setter leaves the window alone: with the origin at 8 s, a file now 5 s long
    // would otherwise be viewed past its end.
    core_.clampView();
    windowChanged();
    scheduleDetail();
}

void TrimEditorView::setValues(const TrimValues& values) {
    // An embedder that hands back the values it just received ends here, without a second repaint.
    if (values == core_.values()) return;
    core_.setValues(values);
    overlay_->update();
}

void TrimEditorView::setProgress(double fraction) {
    if (fraction == wave_->progress()) return;
    wave_->setProgress(fraction);
}

void TrimEditorView::setMode(EditMode mode) {
    core_.setMode(mode); // forgets the hover
    applyCursor(TrimEditorCore::Cursor::arrow);
    overlay_->update();
}

WaveformPeaksPtr TrimEditorView::shownPeaks() const { return core_.detailPeaks() ? core_.detailPeaks() : overview_; }

// Input ------------------------------------------------------------------------------------------------

void TrimEditorView::afterInput(const Before& before) {
    // Exact comparison of doubles is right here: these are copies of the same fields, equal unless
    // the core assigned something new.
    if (core_.zoom() != before.zoom || core_.viewOrigin() != before.origin) {
        windowChanged();
        scheduleDetail();
    }
    if (core_.values() != before.values) {
        overlay_->update();
        // The callback receives a reference into the core, so calling setValues from inside it
        // changes the object being read.
        if (onEdited_) onEdited_(core_.values());
    }
}

void TrimEditorView::press(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    const double t = seconds(event);
    // The interval runs from the release of the first click to this press: pressed at 1.0 s,
    // released at 1.2 s and pressed again at 1.5 s is 0.3 s and counts.
    const bool doubleTap = lastClickTime_ && TrimEditorCore::withinDoubleTap(*lastClickTime_, lastClickAt_, t, at);
    if (doubleTap) lastClickTime_.reset();
    const Before was = before();
    pressed_ = true;
    core_.press(at, t);
    afterInput(was);
    if (core_.drag().kind == Kind::fadeIn) applyCursor(TrimEditorCore::Cursor::fadeIn);
    if (core_.drag().kind == Kind::fadeOut) applyCursor(TrimEditorCore::Cursor::fadeOut);
    event->accept();
    if (doubleTap && onDoubleTap_) onDoubleTap_();
}

void TrimEditorView::mousePressEvent(QMouseEvent* event) { press(event); }

// The desktop's double-click setting does not count: the second press is a press, and the core decides.
void TrimEditorView::mouseDoubleClickEvent(QMouseEvent* event) { press(event); }

void TrimEditorView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // Needs both a press this editor took and the left button still down; any other move is
    // treated as hovering.
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        const Before was = before();
        core_.moveTo(at);
        afterInput(was);
        if (core_.drag().kind == Kind::fadeIn) applyCursor(TrimEditorCore::Cursor::fadeIn);
        if (core_.drag().kind == Kind::fadeOut) applyCursor(TrimEditorCore::Cursor::fadeOut);
    } else if (auto cursor = core_.hoverAt(at)) {
        applyCursor(*cursor);
    }
    event->accept();
}

void TrimEditorView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    const QPointF at = event->position();
    const double t = seconds(event);
    // Read before release() ends the gesture, because the cursor choice below still needs to know
    // what was held.
    const Kind dragged = core_.drag().kind;
    // A drag beyond the 3-point threshold is no click, so it also cancels an earlier one as the
    // start of a double tap.
    if (core_.dragMoved()) {
        lastClickTime_.reset();
    } else {
        lastClickTime_ = t;
        lastClickAt_ = at;
    }
    const Before was = before();
    core_.release(at, event->modifiers().testFlag(Qt::AltModifier), t);
    afterInput(was);
    if (dragged == Kind::fadeIn || dragged == Kind::fadeOut) {
        // The fade cursor stays only while the pointer is still over a fade handle.
        std::optional<TrimEditorCore::Cursor> cursor = core_.hoverAt(at);
        // Nothing means the hover zone did not change, yet the drag may have set a different
        // cursor, so it is derived afresh from the zone.
        if (!cursor) {
            const Kind zone = core_.hoverZone().kind;
            cursor = zone == Kind::fadeIn    ? TrimEditorCore::Cursor::fadeIn
                     : zone == Kind::fadeOut ? TrimEditorCore::Cursor::fadeOut
                                             : TrimEditorCore::Cursor::arrow;
        }
        applyCursor(*cursor);
    }
    event->accept();
}

void TrimEditorView::leaveEvent(QEvent* event) {
    if (auto cursor = core_.hoverEnded()) applyCursor(*cursor);
    QWidget::leaveEvent(event);
}

void TrimEditorView::wheelEvent(QWheelEvent* event) {
    const QPointF d = TrimEditorCore::wheelPoints(event->pixelDelta(), event->angleDelta());
    const Before was = before();
    // The vertical delta goes first. One notch away from the user (angle delta 120) arrives as 10
    // points and zooms out.
    core_.scroll(d.y(), d.x(), event->modifiers().testFlag(Qt::ShiftModifier));
    afterInput(was);
    event->accept(); // consumed over the editor: an enclosing scroll area never sees it
}

bool TrimEditorView::event(QEvent* event) {
    // Everything else must reach the base class, which dispatches to the mouse, wheel, paint and
    // resize handlers above and below.
    if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
    // A pinch on the touchpad: its own path, so spreading the fingers zooms in.
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    const Before was = before();
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        pinchScale_ = 1;
        break;
    case Qt::ZoomNativeGesture:
        // The core expects the scale since the pinch began, so changes are summed from 1: steps of
        // 0.1 and 0.05 give 1.15.
        pinchScale_ += gesture->value(); // each event carries the change of scale since the last one
        core_.pinchChanged(pinchScale_);
        break;
    case Qt::EndNativeGesture:
        core_.pinchEnded();
        pinchScale_ = 1;
        break;
    default:
        return QWidget::event(event);
    }
    afterInput(was);
    event->accept();
    return true;
}

void TrimEditorView::applyCursor(TrimEditorCore::Cursor cursor) {
    switch (cursor) {
    case TrimEditorCore::Cursor::arrow:
        setCursor(Qt::ArrowCursor);
        return;
    case TrimEditorCore::Cursor::fadeIn:
        setCursor(MiniDawCursors::fadeIn());
        return;
    case TrimEditorCore::Cursor::fadeOut:
        setCursor(MiniDawCursors::fadeOut());
        return;
    }
}

// Lifecycle --------------------------------------------------------------------------------------------

void TrimEditorView::resizeEvent(QResizeEvent* event) {
    // The core needs the new size before the overlay repaints, since marks, envelope and badge are
    // all placed from it.
    core_.setViewSize(width(), height());
    wave_->setGeometry(rect());
    overlay_->setGeometry(rect());
    QWidget::resizeEvent(event);
    scheduleDetail(); // a wider view may need finer peaks
}

void TrimEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const Before was = before();
    core_.appear();
    afterInput(was);
    // Asked for even when appear() left the window as it was, a case in which afterInput requests
    // nothing. If both ask, the later request replaces the earlier.
    scheduleDetail();
}

void TrimEditorView::hideEvent(QHideEvent* event) {
    // The answer is ignored, unlike in leaveEvent: a hidden editor returns to the arrow even
    // during a fade drag.
    core_.hoverEnded();
    applyCursor(TrimEditorCore::Cursor::arrow);
    QWidget::hideEvent(event);
}

// The visible window and its peaks ------------------------------------------------------------------------

void TrimEditorView::windowChanged() {
    const double d = core_.effectiveDuration();
    // The waveform takes fractions of the file: origin 5 s and span 2 s in a 20 s file give 0.25
    // to 0.35. The effective duration is at least 0.01, so the division is always defined.
    wave_->setVisibleRange(core_.viewOrigin() / d, (core_.viewOrigin() + core_.span()) / d);
    overlay_->update();
}

void TrimEditorView::scheduleDetail() {
    std::optional<TrimEditorCore::DetailRequest> request = core_.requestDetail(path_, overview_, width());
    pending_ = request; // a newer request replaces the pending one
    if (!request) {
        showPeaks(); // the whole file's peaks are fine enough here
        return;
    }
    // Only the number travels with the timer; startDetail compares it with the pending request.
    // Calls at 0, 0.1 and 0.2 s thus lead to one start, at about 0.34 s. The guarded pointer
    // covers a replaced delay, which may fire after the widget is gone.
    delay_(detailDebounce, [self = QPointer<TrimEditorView>(this), generation = request->generation] {
        if (self) self->startDetail(generation);
    });
}

void TrimEditorView::startDetail(std::uint64_t generation) {
    if (!pending_ || pending_->generation != generation) return; // superseded while it waited
    const TrimEditorCore::DetailRequest request = *pending_;
    // Cleared once copied, so a request starts at most once.
    pending_.reset();
    if (request.path.empty()) return;
    const TrimEditorCore::DetailFetch plan = TrimEditorCore::planDetailFetch(request);
    if (plan.useOverview) {
        // The overview passes the same number check as a fetched answer and then counts as the
        // detail peaks.
        if (core_.acceptDetail(generation, request.overview)) showPeaks();
        return;
    }
    // The watcher belongs to this widget: a result for a closed editor is never delivered, and the core
    // drops one for an older request.
    whenReady(live_.peaksWindow(request.path, plan.start, plan.end, request.pixels, kDetailQuality, false), this,
              [this, generation](WaveformPeaksPtr peaks) {
                  if (core_.acceptDetail(generation, std::move(peaks))) showPeaks();
              });
}

void TrimEditorView::showPeaks() {
    WaveformPeaksPtr shown = shownPeaks();
    if (shown != wave_->peaks()) wave_->setPeaks(std::move(shown));
}

// Drawing ----------------------------------------------------------------------------------------------

void TrimEditorView::paintEvent(QPaintEvent*) {
    // The waveform's surface is snapped to whole steps; the rim around it takes the same ground.
    QPainter p(this);
    p.fillRect(rect(), kGround);
}

void TrimEditorView::paintOverlay(QPainter& p) const {
    const double w = core_.width();
    const double h = core_.height();
    const TrimValues& v = core_.values();
    const TrimEditorCore::OverlayStyle style = core_.overlayStyle();
    const bool fades = core_.mode() == EditMode::fades;
    const double xi = core_.xFor(v.markIn);
    const double xo = core_.xFor(v.markOut);

    for (const QRectF& shade : {core_.shadeBeforeMarkIn(), core_.shadeAfterMarkOut()})
        if (!shade.isEmpty()) p.fillRect(shade, withAlpha(Qt::black, 0.5));

    // Resolved points include the fades when there is no custom envelope, so the line and the
    // handles work in both cases.
    const std::vector<EnvelopePoint> points = core_.resolvedPoints();
    auto at = [&](const EnvelopePoint& e) { return QPointF(core_.xFor(e.time), core_.yForLevel(e.level)); };
    const QPolygonF envelope = core_.envelopeLine(points);
    if (core_.envelopeShown() && points.size() >= 2 && envelope.size() >= 2) {
        QPainterPath line;
        line.addPolygon(envelope);
        // The area is closed on a copy, so the stroke follows only the envelope and not the sides
        // and bottom edge.
        QPainterPath under = line;
        under.lineTo(envelope.back().x(), h);
        under.lineTo(envelope.front().x(), h);
        under.closeSubpath();
        p.fillPath(under, withAlpha(Qt::black, style.envelopeShade));
        p.strokePath(line, QPen(withAlpha(kEnvelope, style.envelopeOpacity), style.envelopeWidth, Qt::SolidLine,
                                Qt::RoundCap, Qt::RoundJoin));
    }

    for (const auto& [x, colour] : {std::pair{xi, kMarkIn}, std::pair{xo, kMarkOut}}) {
        p.setPen(QPen(withAlpha(colour, style.markOpacity), style.markWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    }
    // The marks' diamond heads hang from the top edge.
    const double s = style.headSize;
    // A second loop, so that with the marks close together neither line runs across the other's
    // head.
    for (const auto& [x, colour] : {std::pair{xi, kMarkIn}, std::pair{xo, kMarkOut}}) {
        QPainterPath head;
        // For x = 100 and a head of 10 the corners are (100, 1), (105, 6), (100, 11) and (95, 6);
        // the extra 1 keeps the tip off the edge.
        head.moveTo(x, 1);
        head.lineTo(x + s / 2, s / 2 + 1);
        head.lineTo(x, s + 1);
        head.lineTo(x - s / 2, s / 2 + 1);
        head.closeSubpath();
        shadow(p, head, {0, 0.5}, 0.4);
        p.fillPath(head, colour);
    }

    if (fades) {
        for (const EnvelopePoint& e : points) {
            const QPointF c = at(e);
            // The 6-point margin exceeds the dot's radius of 4 plus half its pen, so a handle
            // vanishes only once it is wholly outside.
            if (!core_.handleVisible(c.x())) continue;
            QPainterPath dot;
            dot.addEllipse(c, 4, 4);
            shadow(p, dot, {0, 1}, 0.45);
            p.fillPath(dot, Qt::white);
            p.strokePath(dot, QPen(kEnvelope, 1.5));
        }
    }

    const QString label = core_.zoomLabel();
    const QFont font = QVFonts::mono(9, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QSizeF box(metrics.horizontalAdvance(label) + 10, metrics.height() + 4);
    // Anchored 4 points from the bottom right corner, so a longer label grows leftwards: in a view
    // 520 wide, a 40-point box starts at 476.
    const QRectF badge(QPointF(w - 4 - box.width(), h - 4 - box.height()), box);
    // Drops the pen left from the mark lines, which would otherwise outline the badge.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::black, 0.35));
    p.drawRoundedRect(badge, 3, 3);
    p.setFont(font);
    p.setPen(withAlpha(Qt::white, 0.55));
    p.drawText(badge, Qt::AlignCenter, label);
}

} // namespace qv
