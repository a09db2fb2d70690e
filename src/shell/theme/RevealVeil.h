#pragma once
// Pictures of a widget that animate over it: the widget coming in from, or going out to, its top edge
// combined with a fade; or its former look fading out over its new one. The veil lies over the widget
// (a sibling, raised, taking no clicks), paints the picture, and removes itself at the end, leaving the
// real widget in place. A new reveal of the same widget starts from what the running one shows. A widget
// deleted while its veil runs takes the veil with it (and its `done` is not run).
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "shell/theme/QVMotion.h"

namespace qv {

class MotionValue;

class RevealVeil : public QWidget {
    Q_OBJECT
public:
    /// Entering: `target` is already shown at its place; its picture slides down into it and fades in.
    /// Leaving: `target` is still shown; its picture slides up and fades out, then `done` runs (hide the
    /// widget there). With the motion switch off `done` runs at once and nullptr is returned. Folding: the
    /// widget's height follows the picture (grows as it enters, shrinks as it leaves), so what lies below it
    /// in its layout moves along the same curve.
    static RevealVeil* start(QWidget* target, bool entering, const QColor& ground, const MotionCurve& curve,
                             std::function<void()> done = {}, bool fold = false);
    /// Cross-fade: `before` (a picture of the widget taken before it changed) lies over the changed
    /// widget and fades out. A cross-fade already running is dropped for the new one.
    static RevealVeil* crossFade(QWidget* target, const QPixmap& before, const MotionCurve& curve);
    /// The veil running over the widget, else nullptr.
    static RevealVeil* over(const QWidget* target);

    bool entering() const { return entering_; }
    /// 0 … 1 along the curve.
    double progress() const;
    /// How the picture is drawn at a progress: its opacity and how far it is pushed up, in heights.
    static double opacityAt(bool entering, double t) { return entering ? t : 1 - t; }
    double liftAt(double t) const { return slide_ ? (entering_ ? 1 - t : t) : 0; }
    MotionValue* motion() const { return motion_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject*, QEvent*) override;

private:
    RevealVeil(QWidget* target, bool entering, bool slide, const QColor& ground, std::function<void()> done);
    void begin(const QPixmap& picture, double from, const MotionCurve& curve);
    void finish();
    void foldTarget();

    QPointer<QWidget> target_;
    bool entering_;
    bool slide_;
    QColor ground_; // none (invalid) lets the widget show through
    QPixmap picture_;
    bool fold_ = false;
    int natural_ = 0; // the widget's laid-out height when folding
    std::function<void()> done_;
    MotionValue* motion_;
};

} // namespace qv
