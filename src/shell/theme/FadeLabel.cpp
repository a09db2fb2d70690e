/*
 * Cross-fades a label's text by painting the leaving texts and the current one as layers, driven
 * by one motion value that runs from 0 to 1. A change of text turns the layers on screen into
 * leaving ones and restarts the motion; arrival drops them, and painting returns to QLabel.
 */
#include "shell/theme/FadeLabel.h"

#include <QPainter>
#include <QStyle>

#include "shell/theme/MotionValue.h"

namespace qv {

namespace {

constexpr std::size_t kMaxLeaving = 3;

} // namespace

FadeLabel::FadeLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    motion_ = new MotionValue(1, this, [this] { update(); });
    connect(motion_, &MotionValue::arrived, this, [this] { leaving_.clear(); });
}

void FadeLabel::fadeTo(const QString& next) {
    if (next == text()) return;
    if (!QVMotion::animationsEnabled() || curve_.durationMs <= 0 || !isVisible()) {
        leaving_.clear();
        setText(next);
        motion_->jumpTo(1);
        return;
    }
    // Everything on screen now leaves from the opacity it has.
    const std::vector<Layer> now = layers();
    // The layers had to be taken before this, as they depend on the motion's value and text(): a
    // change at 0.25 has the old text leave from 0.75 and the newer one from 0.25.
    motion_->jumpTo(0);
    leaving_.clear();
    for (const Layer& l : now)
        if (l.opacity > 0.01) leaving_.push_back(l);
    // The oldest texts stand at the front, so they are the ones dropped.
    if (leaving_.size() > kMaxLeaving) leaving_.erase(leaving_.begin(), leaving_.end() - kMaxLeaving);
    setText(next);
    motion_->animateTo(1, curve_);
}

std::vector<FadeLabel::Layer> FadeLabel::layers() const {
    const double t = motion_->value();
    std::vector<Layer> out;
    for (const Layer& l : leaving_)
        out.push_back({l.text, l.opacity * (1 - t)});
    out.push_back({text(), t});
    return out;
}

void FadeLabel::paintEvent(QPaintEvent* e) {
    if (leaving_.empty() && motion_->value() >= 1) return QLabel::paintEvent(e);
    QPainter p(this);
    const QRect r = contentsRect();
    for (const Layer& l : layers()) {
        p.setOpacity(std::clamp(l.opacity, 0.0, 1.0));
        style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), l.text, foregroundRole());
    }
}

} // namespace qv
