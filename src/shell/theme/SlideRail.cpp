/*
 * Slides a rail by animating one number, the shown width. setOpen() stores the target and animates
 * the `shownWidth` property, whose setter setShownWidth() resizes the rail, places the content and
 * updates the fade at each step. The content keeps its full width throughout and is clipped by the
 * narrower rail.
 */
#include "shell/theme/SlideRail.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include "shell/theme/QVMotion.h"

namespace qv {

SlideRail::SlideRail(HorizontalEdge edge, QWidget* content, QWidget* parent)
    : QWidget(parent), edge_(edge), content_(content) {
    content_->setParent(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setShownWidth(width_);
}

void SlideRail::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    const double target = open ? width_ : 0;
    // Set before the animation starts, since followFade() takes reaching this value as the end of
    // the slide.
    slideTarget_ = target;
    if (open) show();
    if (freeze_ || !QVMotion::animationsEnabled()) {
        // A slide under way ends here too, not later on its old target.
        QVMotion::animateProperty(this, "shownWidth", target, MotionCurve{});
        return;
    }
    if (!fade_) {
        fade_ = new QGraphicsOpacityEffect(content_);
        content_->setGraphicsEffect(fade_);
    }
    followFade();
    QVMotion::animateProperty(this, "shownWidth", target, QVMotion::rail());
}

double SlideRail::contentOpacity() const { return fade_ ? fade_->opacity() : 1.0; }

void SlideRail::followFade() {
    if (!fade_) return;
    if (shown_ == slideTarget_) {
        content_->setGraphicsEffect(nullptr); // deletes the effect
        fade_ = nullptr;
        return;
    }
    // Halfway through a 200-wide rail, at 100, the content is at 0.5; the bounds keep a width
    // outside the range from giving an invalid opacity.
    fade_->setOpacity(width_ > 0 ? qBound(0.0, shown_ / width_, 1.0) : 1.0);
}

void SlideRail::setRailWidth(double width) {
    width = qMax(0.0, width);
    if (width == width_) return;
    width_ = width;
    if (open_) slideTarget_ = width_;
    // A width change never slides: during a drag the rail follows the pointer, elsewhere it is a restore.
    if (open_) QVMotion::animateProperty(this, "shownWidth", width_, MotionCurve{});
    placeContent();
}

void SlideRail::setFreezeMotion(bool freeze) { freeze_ = freeze; }

void SlideRail::setShownWidth(double width) {
    shown_ = width;
    const int w = qRound(width);
    setFixedWidth(w);
    // An open rail stays visible even at width 0, where an opening slide begins.
    setVisible(w > 0 || open_);
    placeContent();
    followFade();
    emit shownWidthChanged();
}

void SlideRail::resizeEvent(QResizeEvent*) { placeContent(); }

void SlideRail::placeContent() {
    const int w = qRound(width_);
    // With a 200-wide content and 50 shown, a leading rail puts it at x = -150, so its right-hand
    // part shows; a trailing rail keeps x at 0 and shows the left-hand part.
    const int x = edge_ == HorizontalEdge::leading ? width() - w : 0;
    content_->setGeometry(x, 0, w, height());
    content_->setVisible(open_ || shown_ > 0.5);
}

} // namespace qv
