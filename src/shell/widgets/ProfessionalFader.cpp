/*
 * Turns pointer heights into values and values into thumb positions, both through a track span
 * worked out afresh from the widget's present height. Press, move and release all end in push,
 * which stores the shown value, asks for a repaint and then calls a single handler. The gesture
 * object decides which pointer events count, and adopt asks it whether the caller's value may
 * replace the shown one.
 */
#include "shell/widgets/ProfessionalFader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

// With a height of 10 and insets of 7, both insets are cut to 4.5, the remaining 1 is raised to 8,
// and the track runs from 4.5 to 12.5.
FaderTrack faderTrack(double viewHeight, double insetTop, double insetBottom) {
    const double top = std::min(insetTop, 0.45 * viewHeight);
    const double bottom = std::min(insetBottom, 0.45 * viewHeight);
    const double height = std::max(viewHeight - top - bottom, 8.0);
    return {top, top + height, height};
}

double faderValueAt(double y, const FaderTrack& track, double lo, double hi) {
    y = std::min(std::max(y, track.minY), track.maxY);
    // On a track from 7 to 107 with a range of -60 to 12, y = 32 lies a quarter of the way down:
    // 0.75 * 72 - 60 = -6.
    return (1 - (y - track.minY) / std::max(track.height, 1.0)) * (hi - lo) + lo;
}

double faderFraction(double value, double lo, double hi) {
    if (hi - lo <= 0) return 0;
    const double t = (value - lo) / (hi - lo);
    // NaN has to be caught here, because std::min(t, 1.0) would return it and the thumb would get
    // no usable position.
    if (std::isnan(t) || t < 0) return 0;
    return std::min(t, 1.0);
}

double faderThumbY(double value, const FaderTrack& track, double lo, double hi) {
    return track.maxY - track.height * faderFraction(value, lo, hi);
}

std::string decibelText(double db, DecibelText style) {
    char buf[400]; // room for any double in %f
    switch (style) {
    case DecibelText::whole: std::snprintf(buf, sizeof buf, "%.0f dB", db); break;
    case DecibelText::signedTenth: std::snprintf(buf, sizeof buf, "%+.1f dB", db); break;
    case DecibelText::tenth: std::snprintf(buf, sizeof buf, "%.1f dB", db); break;
    case DecibelText::hundredth: std::snprintf(buf, sizeof buf, "%.2f dB", db); break;
    }
    return buf;
}

ProfessionalFader::ProfessionalFader(const Config& config, QWidget* parent) : QWidget(parent), config_(config) {
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_TranslucentBackground);
    if (config_.fillsBounds) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        setFixedSize(kWidth, int(std::lround(std::max(config_.height, 0.0))));
    }
    displayed_ = config_.lo;
}

QSize ProfessionalFader::sizeHint() const { return {kWidth, int(std::lround(std::max(config_.height, 0.0)))}; }

// The shown value is not pulled into the new range; only its drawn position is limited, by
// faderFraction.
void ProfessionalFader::setRange(double lo, double hi) {
    if (lo == config_.lo && hi == config_.hi) return;
    config_.lo = lo;
    config_.hi = hi;
    update();
}

void ProfessionalFader::setTrackInsets(double top, double bottom) {
    if (top == config_.trackInsetTop && bottom == config_.trackInsetBottom) return;
    config_.trackInsetTop = top;
    config_.trackInsetBottom = bottom;
    update();
}

FaderTrack ProfessionalFader::track() const {
    return faderTrack(height(), config_.trackInsetTop, config_.trackInsetBottom);
}

void ProfessionalFader::adopt(double value) {
    if (gesture_.dragging()) return;
    if (gesture_.holding()) {
        // Negated so that a NaN keeps the hold as well. After a release at 0.50, an echo of 0.40
        // is dropped, while 0.47 ends the hold and is then shown.
        if (!(std::abs(value - displayed_) < 0.05)) return;
        gesture_.endHold();
    }
    if (std::abs(value - displayed_) > 0.0001) {
        displayed_ = value;
        update();
    }
}

void ProfessionalFader::push(double y, bool commit) {
    // Stored before a handler runs, so a handler that reads displayed() gets the new value.
    displayed_ = faderValueAt(y, track(), config_.lo, config_.hi);
    update();
    if (!commit && onLive_) {
        onLive_(displayed_);
    } else if (onCommit_) {
        onCommit_(displayed_);
    }
}

void ProfessionalFader::mousePressEvent(QMouseEvent* e) {
    if (!gesture_.begin(*e, onGrab_)) return;
    push(e->position().y(), false);
}

// The second press of a double click is a press like any other.
void ProfessionalFader::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void ProfessionalFader::mouseMoveEvent(QMouseEvent* e) {
    if (gesture_.dragging()) push(e->position().y(), false);
}

void ProfessionalFader::mouseReleaseEvent(QMouseEvent* e) {
    if (!gesture_.ends(*e)) return;
    // Finished before the push, so an echo that the commit handler sends straight to adopt meets
    // the state after the release.
    gesture_.finish();
    push(e->position().y(), true);
}

void ProfessionalFader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const FaderTrack t = track();
    const double midX = width() / 2.0;

    p.setPen(QPen(QColor::fromRgbF(0.17f, 0.21f, 0.28f), 1));
    p.setBrush(QColor::fromRgbF(0.04f, 0.04f, 0.04f));
    p.drawRoundedRect(QRectF(midX - 4, t.minY, 8, t.height), 3, 3);

    const double thumbY = faderThumbY(displayed_, t, config_.lo, config_.hi);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.29f, 0.565f, 0.85f, 0.85f));
    // At lo the thumb sits on maxY and the fill would have no height; the stub of 4 stays hidden
    // under the thumb, whose radius is 7.
    p.drawRoundedRect(QRectF(midX - 3, thumbY, 6, std::max(t.maxY - thumbY, 4.0)), 2, 2);

    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(midX, thumbY), 7, 7);
}

} // namespace qv
