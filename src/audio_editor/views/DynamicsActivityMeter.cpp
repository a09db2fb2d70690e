/*
 * Formats and draws one reading of a gate or compressor as two bars, a threshold tick and a scale
 * line. The reading turns its raw levels into texts and fractions from 0 to 1, and the widget
 * multiplies the fractions by the bar width. Input level and threshold share the scale from
 * thrMinDB to thrMaxDB, so the tick can be compared directly with the input bar. A changed reading
 * triggers a repaint; the widget keeps no history or timer.
 */
#include "audio_editor/views/DynamicsActivityMeter.h"

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qv::audioeditor {

namespace {

const QColor kGate{43, 182, 115};
const QColor kCompressor{232, 160, 64};
const QColor kInput{78, 201, 176};
const QColor kThreshold{240, 208, 96};
const QString kMinus = QStringLiteral("\u2212");

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// The floor keeps the divisions below defined when both ends of the scale are equal.
double scaleSpan(const DynamicsActivityReading& r) { return std::max(double(r.thrMaxDB) - r.thrMinDB, 0.001); }

} // namespace

// The order matters: a disabled processor reads "off" even during playback, and a stopped one
// shows a dash whatever its last values were. Reductions under 0.05 dB are caught first because
// they would otherwise print as a negative zero.
QString DynamicsActivityReading::activityText() const {
    if (!enabled) return QStringLiteral("off");
    if (!playing) return QStringLiteral("\u2014");
    if (kind == Kind::compressor) {
        if (grDB < 0.05f) return QStringLiteral("0.0");
        return kMinus + QString::asprintf("%.1f", double(grDB));
    }
    return QString::asprintf("%.0f%%", clamp01(activity) * 100);
}

QString DynamicsActivityReading::inputText() const {
    // From -79.5 dB down the level counts as silence, which is where rounding to whole decibels
    // would begin to print -80. Silence reads as minus infinity during playback and as a dash when
    // stopped.
    const QString value = inputDB <= -79.5f ? (playing ? kMinus + QStringLiteral("\u221e") : QStringLiteral("\u2014"))
                                            : QString::asprintf("%.0f", double(inputDB));
    return value + QStringLiteral(" dB");
}

double DynamicsActivityReading::activityFill() const {
    // A reduction of 6 dB fills a quarter of the bar; 24 dB or more fills it.
    return clamp01(kind == Kind::compressor ? grDB / 24.0 : activity);
}

double DynamicsActivityReading::inputFill() const {
    // Silence leaves the bar empty even if the scale reaches lower than this limit.
    if (inputDB <= -79.5f) return 0;
    // On a scale from -80 to 0, an input of -23 dB fills 57/80, about 0.71. Levels outside the
    // scale stop at its ends.
    return (std::min(std::max(double(inputDB), double(thrMinDB)), double(thrMaxDB)) - thrMinDB) / scaleSpan(*this);
}

double DynamicsActivityReading::thresholdPosition() const {
    return clamp01((double(thresholdDB) - thrMinDB) / scaleSpan(*this));
}

DynamicsActivityMeter::DynamicsActivityMeter(QWidget* parent) : QWidget(parent) {
    // The paint code uses fixed heights that add up to this: two strips of 14 px, each followed by
    // a gap of 3 px, and 14 px for the scale line.
    setMinimumHeight(48);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void DynamicsActivityMeter::setReading(const DynamicsActivityReading& reading) {
    // Meters publish often; an unchanged reading costs neither a new tool tip nor a repaint.
    if (reading == reading_) return;
    reading_ = reading;
    const bool gate = reading_.kind == DynamicsActivityReading::Kind::gate;
    setToolTip(gate ? QStringLiteral("ACT = gate open amount. IN = input level into the gate. Yellow tick = threshold.")
                    : QStringLiteral("IN grows from the left. GR grows from the right. Yellow tick = threshold."));
    update();
}

void DynamicsActivityMeter::paintEvent(QPaintEvent*) {
    const DynamicsActivityReading& r = reading_;
    const bool compressor = r.kind == DynamicsActivityReading::Kind::compressor;
    const QColor activityColor = compressor ? kCompressor : kGate;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(r.enabled ? 1.0 : 0.55);

    const double width = this->width();
    const double stripHeight = 14;
    // Draws one row: title on the left, value on the right, bar between them. It captures the
    // painter and the reading, so both rows share the same opacity, playback dimming and
    // threshold.
    const auto strip = [&](double top, const QString& title, const QColor& titleColor, const QString& value,
                           double fill, const QColor& fillColor, bool fromTrailing) {
        const QRectF titleRect(0, top, 22, stripHeight);
        p.setFont(QVFonts::system(9, QFont::Bold));
        p.setPen(titleColor);
        p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
        const QRectF valueRect(width - 44, top, 44, stripHeight);
        p.setFont(QVFonts::mono(8, QFont::DemiBold));
        p.setPen(toQColor(QVColor::muted));
        p.drawText(valueRect, Qt::AlignRight | Qt::AlignVCenter, value);

        // 26 px are kept for the title and 48 for the value, so a widget 220 px wide has a bar of
        // 146. Under 74 px the bar has no width instead of a negative one.
        const QRectF bar(26, top + (stripHeight - 10) / 2, std::max(width - 26 - 48, 0.0), 10);
        QPainterPath well;
        well.addRoundedRect(bar, 2, 2);
        p.fillPath(well, toQColor(QVColor::meterWell));
        // A NaN fill fails both comparisons and ends up as an empty bar.
        const double w = fill >= 1 ? bar.width() : fill > 0 ? fill * bar.width() : 0;
        if (w > 0) {
            // Gain reduction is anchored at the right edge and grows leftwards; the other fills
            // start at the left.
            const QRectF filled = fromTrailing ? QRectF(bar.right() - w, bar.top(), w, bar.height())
                                               : QRectF(bar.left(), bar.top(), w, bar.height());
            QPainterPath shape;
            shape.addRoundedRect(filled, 2, 2);
            p.fillPath(shape, withAlpha(fillColor, r.playing ? 0.95 : 0.35));
        }
        // The tick is measured from the left in both strips.
        const double x = std::clamp(r.thresholdPosition() * bar.width(), 0.75, std::max(bar.width() - 0.75, 0.75));
        // x is the middle of a tick 1.5 px wide, and its limits of 0.75 keep the whole tick inside
        // the bar at both ends of the scale. The upper limit is itself held at 0.75 or more
        // because std::clamp needs ordered bounds.
        p.fillRect(QRectF(bar.left() + x - 0.75, bar.top(), 1.5, bar.height()), kThreshold);
        p.setPen(QPen(withAlpha(toQColor(QVColor::border), 0.7), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(bar.adjusted(0.25, 0.25, -0.25, -0.25), 2, 2);
    };

    strip(0, compressor ? QStringLiteral("GR") : QStringLiteral("ACT"),
          r.enabled ? activityColor : toQColor(QVColor::muted), r.activityText(), r.activityFill(), activityColor, compressor);
    strip(stripHeight + 3, QStringLiteral("IN"), toQColor(QVColor::accent), r.inputText(), r.inputFill(), kInput,
          false);

    // The scale line takes what is left below the two strips, with the lower end, the threshold
    // and the upper end as text. The threshold text is always centred; only the tick shows its
    // position.
    const QRectF scale(0, 2 * (stripHeight + 3), width, 48 - 2 * (stripHeight + 3));
    p.setFont(QVFonts::mono(7, QFont::Medium));
    p.setPen(withAlpha(toQColor(QVColor::muted), 0.8));
    p.drawText(scale, Qt::AlignLeft | Qt::AlignVCenter, QString::asprintf("%.0f", double(r.thrMinDB)));
    p.drawText(scale, Qt::AlignRight | Qt::AlignVCenter, QString::asprintf("%.0f", double(r.thrMaxDB)));
    p.setFont(QVFonts::mono(7, QFont::DemiBold));
    p.setPen(withAlpha(kThreshold, 0.95));
    p.drawText(scale, Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("thr ") + QString::asprintf("%.0f", double(r.thresholdDB)));
}

} // namespace qv::audioeditor
