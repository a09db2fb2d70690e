/*
 * Draws one timeline clip as a pile of layers that share the block's rectangle. body_ carries the
 * background with the waveform and the title as its children, so the opacity mask of a crossfade
 * fades all three together; overlay_ and tool_ are siblings above it and keep their full strength.
 * setInputs() is the way in: it stores the inputs, feeds the gesture layer and the waveform,
 * resizes the block, and gets layoutLayers() and applyMask() run before asking for a repaint. The
 * paint methods then read only in_ and the current size. The structs in the first half compute the
 * crossfade's gain mask and curves.
 */
#include "audio_editor/views/MiniDawClipBlock.h"

#include "audio_editor/MiniDawLayout.h"
#include "audio_editor/views/ClipDrawings.h"
#include "audio_editor/views/ClipToolView.h"
#include "audio_editor/views/EditorColors.h"
#include "audio_editor/views/MiniDawWaveThumb.h"
#include "model/CueEffects.h"
#include "shell/widgets/PaintLayer.h"
#include "store/core/ViewServices.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {
namespace {

// Both grounds are slightly see-through: alpha 217 of 255 is about 85 % for the selected clip, 235
// about 92 % for the others.
const QColor kBlockBgSelected(43, 108, 176, 217);
const QColor kBlockBg(30, 58, 95, 235);
// Lighter than the selected clip's own blue, so a range shows on a selected clip as well as on others.
const QColor kBlockRangeFill = withAlpha(QColor(142, 200, 240), 0.42);
const QColor kBlockRangeLine = withAlpha(QColor(208, 235, 255), 0.9);
const QColor kBlockPointMark = withAlpha(QColor(240, 248, 255), 0.95);

// One shape serves the fill, the outline and the waveform's mask, so their corners agree. The
// inset moves a stroke inward by half its pen width, which keeps the line from being cut at the
// widget's edge.
QPainterPath blockBodyPath(double w, double h, double inset = 0) {
    QPainterPath path;
    path.addRoundedRect(QRectF(inset, inset, w - 2 * inset, h - 2 * inset), 4, 4);
    return path;
}

} // namespace

// ---- Crossfade drawings

namespace {

/// The strips of a gain mask: one per point of the width (at least 32), none for 1 px or less.
struct GainMaskStrips {
    std::vector<EnvelopePoint> points;
    double length = 0;
    int count = 0;

    // Samples the gain at the middle of the strip: with 100 strips over 2 s, strip 0 is read at
    // 0.01 s. Must not be called when count is 0, since it divides by it. The floor of 0.04 keeps
    // a faint picture where the audio is silent.
    double opacity(int i) const { return std::clamp(CueEffects::gain((i + 0.5) * length / count, points), 0.04, 1.0); }
};

GainMaskStrips gainMaskStrips(const CrossfadeGainMask& mask, double width, double height) {
    // Written as a negated comparison so that a NaN size is turned away too; the result then has a
    // count of 0.
    if (!(width > 1) || !(height > 1)) return {};
    // The shortest length is 0.02 s, so an empty clip still yields an envelope with some extent.
    // The width is capped before the cast to int: 250.7 px gives 250 strips, 10 px gives 32.
    const double L = std::max(mask.duration, 0.02);
    return {MiniDawClip::shapedEnvelope(mask.shape, mask.fadeIn, mask.fadeOut, L), L,
            std::max(int(std::min(width, 100000.0)), 32)};
}

} // namespace

std::vector<double> CrossfadeGainMask::stripOpacities(double width, double height) const {
    const GainMaskStrips strips = gainMaskStrips(*this, width, height);
    // With no strips this is an empty vector and the loop does not run.
    std::vector<double> out(std::size_t(strips.count), 1.0);
    for (int i = 0; i < strips.count; ++i)
        out[std::size_t(i)] = strips.opacity(i);
    return out;
}

QBrush CrossfadeGainMask::brush(double width, double height) const {
    const GainMaskStrips strips = gainMaskStrips(*this, width, height);
    if (strips.count == 0) return QBrush(Qt::transparent);
    QLinearGradient gradient(0, 0, width, 0);
    // A stop per strip up to a few hundred; a wider clip samples every k-th strip, and only those are computed.
    const int n = strips.count, step = std::max(1, n / 400);
    // 1000 strips give a step of 1000 / 400 = 2 and so 500 stops, while 799 strips still get a
    // stop each. Only the alpha of the black matters, as the brush serves as an opacity mask.
    for (int i = 0; i < n; i += step) {
        gradient.setColorAt((double(i) + 0.5) / double(n), withAlpha(Qt::black, strips.opacity(i)));
    }
    // The stops above sit at strip centres and a larger step may pass over the last strip, so both
    // ends are pinned to the first and last strip's own opacity.
    gradient.setColorAt(0, withAlpha(Qt::black, strips.opacity(0)));
    gradient.setColorAt(1, withAlpha(Qt::black, strips.opacity(n - 1)));
    return QBrush(gradient);
}

// Falls from 1 to 0 between the fade's two times. The end is kept at least 0.0005 s after the
// start, so a fade of no length cannot divide by zero. For a fade from 10 s to 12 s, t = 11 passes
// 1 - 1 / 2 = 0.5 to the shape.
double CrossfadeXOverlay::outgoingGain(double t) const {
    if (t <= outFadeStartAbs) return 1;
    const double e = std::max(outFadeEndAbs, outFadeStartAbs + 0.0005);
    if (t >= e) return 0;
    return unit(shape, 1 - (t - outFadeStartAbs) / (e - outFadeStartAbs));
}

// The mirror of outgoingGain(): 0 up to the fade's start, 1 from its end, with the same shortest
// length.
double CrossfadeXOverlay::incomingGain(double t) const {
    if (t <= inFadeStartAbs) return 0;
    const double e = std::max(inFadeEndAbs, inFadeStartAbs + 0.0005);
    if (t >= e) return 1;
    return unit(shape, (t - inFadeStartAbs) / (e - inFadeStartAbs));
}

void CrossfadeXOverlay::paint(QPainter& p, const QRectF& area) const {
    const double W = area.width(), H = area.height();
    if (W <= 1 || H <= 1) return;
    // At least 0.001 s, because x is found by dividing by the span; an empty or reversed region is
    // drawn as that short one.
    const double span = std::max(regionEnd, regionStart + 0.001) - regionStart;
    QPolygonF outgoing, incoming;
    // 49 points make 48 straight pieces. Gain 1 lies on the area's top edge and gain 0 on its
    // bottom edge.
    for (int k = 0; k <= 48; ++k) {
        const double t = regionStart + k / 48.0 * span;
        const double x = area.left() + (t - regionStart) / span * W;
        outgoing << QPointF(x, area.top() + (1 - outgoingGain(t)) * H);
        incoming << QPointF(x, area.top() + (1 - incomingGain(t)) * H);
    }
    const double shade = isSelected ? 0.18 : 0.1;
    // Closes the curve down to the bottom corners, so the shade fills what lies under the line.
    // Where both curves overlap the two shades add up and look darker.
    const auto fillUnder = [&](const QPolygonF& curve, double opacity) {
        QPainterPath path;
        path.moveTo(area.left(), area.bottom());
        for (const QPointF& pt : curve)
            path.lineTo(pt);
        path.lineTo(area.right(), area.bottom());
        path.closeSubpath();
        p.fillPath(path, withAlpha(Qt::black, opacity));
    };
    fillUnder(outgoing, shade);
    fillUnder(incoming, shade * 0.85);
    const QPen curvePen(withAlpha(Qt::white, isSelected ? 0.95 : 0.78), isSelected ? 1.6 : 1.25);
    p.setPen(curvePen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(outgoing);
    p.drawPolyline(incoming);
    p.setPen(QPen(withAlpha(Qt::white, isSelected ? 0.45 : 0.22), 1));
    // Half a pixel in on each side, so the 1 px line falls wholly inside the area.
    p.drawRoundedRect(QRectF(area.left() + 0.5, area.top() + 0.5, W - 1, H - 1), 2, 2);
}

// ---- Block

MiniDawClipBlock::MiniDawClipBlock(MiniDawEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
    // The order of creation is the stacking order, since a later sibling lies above an earlier
    // one: waveform then title inside body_, and body_, overlay_, tool_ in the block. Creating
    // tool_ earlier would put a layer between the mouse and the gestures.
    body_ = new PaintLayer(this, [this](QPainter& p) { paintBackground(p); });
    thumb_ = new MiniDawWaveThumb(state_.store.services.live(), state_.store.services, body_);
    thumb_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_ = new PaintLayer(body_, [this](QPainter& p) { paintTitle(p); });
    overlay_ = new PaintLayer(this, [this](QPainter& p) { paintOverlay(p); });
    tool_ = new ClipToolView(state_.store.services, this);
}

double MiniDawClipBlock::blockWidth(const ClipBlockInputs& in) {
    // 0.1 s at 100 px per second would be 10 px and is widened to 40. A product that is infinite
    // or NaN also ends as 40, which keeps it out of the later rounding to int.
    const double w = in.clip.duration * in.pixelsPerSecond;
    return std::isfinite(w) ? std::max(w, 40.0) : 40.0;
}

double MiniDawClipBlock::blockHeight(const ClipBlockInputs& in) { return std::max(in.laneHeight - 6, 32.0); }

double MiniDawClipBlock::stackOrder(const ClipBlockInputs& in) {
    // Track 2 with a start at 30 s gives 102 + 0.03 = 102.03. The selected clip's 1000 wins as
    // long as the other sums stay below it.
    return in.selected ? 1000 : (in.trackIndex + 100) + in.clip.timelineStart * 0.001;
}

// Widths from 300 up to just under 500 all give 400, so a small zoom step usually leaves the
// waveform's inputs equal and setInputs() passes nothing on. Below 100 the result is 0.
double MiniDawClipBlock::thumbLayoutWidth(double blockWidth) { return std::round(blockWidth / 200) * 200; }

void MiniDawClipBlock::setInputs(const ClipBlockInputs& inputs, const ClipCallbacks& callbacks) {
    in_ = inputs;
    cb_ = callbacks;
    // A long clip at high zoom is cut to the largest widget extent. The painting works from the
    // widget's real width, so its marks shrink with it.
    const double w = std::min(blockWidth(in_), layout::kMaxWidgetExtent), h = blockHeight(in_);

    ClipToolInputs tool;
    tool.clip = in_.clip;
    tool.pixelsPerSecond = in_.pixelsPerSecond;
    tool.edgeW = in_.selected ? 16 : 12;
    tool.fadeCorner = kFadeCorner;
    tool.fadeEdgeHit = kFadeEdgeHit;
    tool.crossfade = in_.crossfade;
    tool_->setHost(tool, cb_);

    WaveThumbInputs wave;
    wave.clipId = in_.clip.id;
    wave.path = in_.clip.filePath;
    wave.sourceOffset = in_.clip.sourceOffset;
    wave.clipDuration = in_.clip.duration;
    wave.loop = in_.clip.loop;
    wave.layoutWidth = thumbLayoutWidth(w);
    // Zoom reaches the waveform only through the stepped layout width, so comparing first spares
    // it most calls while zooming.
    if (thumb_->inputs() != wave) thumb_->setInputs(wave);

    const QSize next(int(std::lround(w)), int(std::lround(h)));
    // A visible block's resize lays the layers out through its resize event, at once.
    const bool laidOutByResize = isVisible() && next != size();
    resize(next);
    if (!laidOutByResize) layoutLayers();
    // Selection, fades or name may change while the size does not, and then no resize would bring
    // a repaint.
    body_->update();
    title_->update();
    overlay_->update();
}

void MiniDawClipBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutLayers();
}

void MiniDawClipBlock::layoutLayers() {
    // Also called from setInputs: a hidden block gets its resize event only when shown, and its gesture
    // layer must measure the clip's size from the start.
    const QRect r = rect();
    // thumb_ and title_ are placed in body_'s coordinates. The same rectangle fits them because
    // body_ starts at the block's own corner.
    for (QWidget* layer : {body_, static_cast<QWidget*>(thumb_), title_, overlay_, static_cast<QWidget*>(tool_)})
        layer->setGeometry(r);
    // The waveform keeps inside the body's rounded corners.
    thumb_->setMask(QRegion(blockBodyPath(r.width(), r.height()).toFillPolygon().toPolygon()));
    // The mask's brush is measured in pixels of the current width, so it is built anew after each
    // layout. setInputs() always gets here, which is also how a crossfade that appears or ends
    // takes effect.
    applyMask();
}

void MiniDawClipBlock::applyMask() {
    // A crossfaded clip's picture fades with its audio, so the clip beneath shows through.
    if (!in_.crossfade) {
        // Qt deletes the installed effect when it is replaced by null, so no pointer to it may be
        // kept.
        if (body_->graphicsEffect()) body_->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(body_->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(body_);
        body_->setGraphicsEffect(effect);
    }
    // A new QGraphicsOpacityEffect starts at 0.7, which would dim the whole body on top of the
    // mask.
    effect->setOpacity(1);
    const CrossfadeGainMask mask{in_.clip.fadeIn, in_.clip.fadeOut, in_.clip.duration, in_.clip.fadeShape};
    effect->setOpacityMask(mask.brush(width(), height()));
}

void MiniDawClipBlock::paintBackground(QPainter& p) const {
    p.fillPath(blockBodyPath(width(), height()), in_.selected ? kBlockBgSelected : kBlockBg);
}

void MiniDawClipBlock::paintTitle(QPainter& p) const {
    // The outgoing clip of a crossfade shows no name and no loop badge.
    if (in_.crossfade && in_.crossfade->isOutgoing) return;
    QFont font = p.font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    const QFontMetricsF fm(font);
    // The name has 8 px free on both sides and gives up 16 more for the badge: a looped block 100
    // px wide leaves 100 - 16 - 16 = 68 px before the text is elided.
    const double left = 8, right = width() - 8, top = 3, rowH = std::max(fm.height(), 12.0);
    const QString name = fm.elidedText(QString::fromStdString(in_.clip.name), Qt::ElideRight,
                                       std::max(right - left - (in_.clip.loop ? 16 : 0), 0.0));
    const QRectF nameRect(left, top, fm.horizontalAdvance(name) + 1, rowH);
    // A dark copy half a pixel lower goes first and acts as a shadow that keeps the white name
    // readable on the waveform.
    p.setPen(withAlpha(Qt::black, 0.55));
    p.drawText(nameRect.translated(0, 0.5), Qt::AlignLeft | Qt::AlignVCenter, name);
    p.setPen(withAlpha(Qt::white, 0.95));
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (in_.clip.loop) {
        // The loop badge: a small circular arrow after the name.
        const double cx = nameRect.right() + 4 + 5, cy = top + rowH / 2;
        QPainterPath arc;
        // Qt counts angles counterclockwise from three o'clock, so the arc runs from 60 degrees
        // through 270 more and ends at the lower right, where the two short lines form the
        // arrowhead.
        arc.arcMoveTo(QRectF(cx - 4, cy - 4, 8, 8), 60);
        arc.arcTo(QRectF(cx - 4, cy - 4, 8, 8), 60, 270);
        p.setPen(QPen(withAlpha(Qt::white, 0.95), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        const QPointF tip = arc.currentPosition();
        p.drawLine(tip, tip + QPointF(2.5, -1.2));
        p.drawLine(tip, tip + QPointF(0.4, -2.8));
    }
}

void MiniDawClipBlock::paintOverlay(QPainter& p) const {
    const MiniDawClip& clip = in_.clip;
    // D divides each time-to-pixel conversion below, hence its floor of 0.001 s.
    const double w = width(), h = height(), D = std::max(clip.duration, 0.001);
    const QRectF area(0, 0, w, h);

    // Outline over the body.
    if (in_.selected) {
        p.setPen(QPen(tone(QVColor::nowPlaying), 1.5));
    } else {
        p.setPen(QPen(withAlpha(Qt::white, 0.12), 1));
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(blockBodyPath(w, h, in_.selected ? 0.75 : 0.5));

    // A crossfaded clip gets no plain fade shades. Its incoming side draws the crossfade mark for
    // both clips, and the outgoing side draws none, so the mark does not appear twice.
    if (!in_.crossfade) {
        const auto side = in_.selectedFadeSide;
        if (clip.fadeIn > 0.001) {
            ShapedFadeShade{clip.fadeShape, true, clip.fadeIn, clip.duration, side == MiniDawFadeSide::fadeIn}.paint(
                p, area);
        }
        if (clip.fadeOut > 0.001) {
            ShapedFadeShade{clip.fadeShape, false, clip.fadeOut, clip.duration, side == MiniDawFadeSide::fadeOut}.paint(
                p, area);
        }
    } else if (!in_.crossfade->isOutgoing) {
        const ClipCrossfadeRole& r = *in_.crossfade;
        const double s = clip.timelineStart;
        // The overlap in seconds from the clip's start, cut to the clip. A clip at 10 s lasting 5
        // s with an overlap from 10 s to 12 s gives 0 and 2, which on a 500 px block is the first
        // 200 px.
        const double a = std::max(0.0, r.overlapStart - s), b = std::min(D, r.overlapEnd - s);
        if (b > a + 0.001) {
            const CrossfadeXOverlay mark{r.shape,           in_.selectedFadeSide.has_value(),
                                         r.overlapStart,    r.overlapEnd,
                                         r.outFadeStartAbs, r.outFadeEndAbs,
                                         r.inFadeStartAbs,  r.inFadeEndAbs};
            mark.paint(p, QRectF(a / D * w, 0, std::max((b - a) / D * w, 2.0), h));
        }
    }

    // A single stored point does not count as an envelope. Without a stored one, switched-on
    // automation shows a flat line at gain 1 between two points made for this paint alone; the
    // clip is not changed.
    const bool stored = clip.volumeEnvelope && clip.volumeEnvelope->size() >= 2;
    if (stored || in_.showVolumeAutomation) {
        ClipEnvelopeOverlay line;
        line.curvePoints =
            stored ? clip.automationEnvelopePoints()
                   : std::vector<EnvelopePoint>{EnvelopePoint{Uuid::random(), 0, 1},
                                                EnvelopePoint{Uuid::random(), std::max(clip.duration, 0.02), 1}};
        if (stored) line.anchorPoints = clip.editableEnvelopeAnchors();
        line.duration = clip.duration;
        line.showPoints = stored;
        line.showUnityGuide = !stored;
        line.pointR = 7.5;
        line.paint(p, area);
    }

    if (in_.editSelection) {
        const double lo = in_.editSelection->lo(), hi = in_.editSelection->hi();
        const double s = clip.timelineStart;
        const double from = std::max(s, lo), to = std::min(hi, s + clip.duration);
        // The small tolerance still lets a selection that merely touches an end of the clip be
        // drawn there; one that lies clear of the clip draws nothing.
        if (to >= from - 0.0001) {
            const double x = (from - s) / D * w;
            // Judged by the whole selection, not by the part on this clip: a long range that
            // reaches in by a sliver is still a range, at least 2 px wide, while one shorter than
            // 0.015 s is a point mark.
            if (hi - lo >= 0.015) {
                const QRectF range(x, 0, std::max((to - from) / D * w, 2.0), h);
                p.fillRect(range, kBlockRangeFill);
                // The outline lies inside the block, so all four sides show, not just the two ends.
                constexpr double kPen = 1.25;
                p.setPen(QPen(kBlockRangeLine, kPen));
                p.setBrush(Qt::NoBrush);
                p.drawRect(range.adjusted(kPen / 2, kPen / 2, -kPen / 2, -kPen / 2));
            } else {
                p.fillRect(QRectF(x - 1, 0, 2, h), kBlockPointMark);
            }
        }
    }
}

} // namespace qv::audioeditor
