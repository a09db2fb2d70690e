#pragma once
// The change of page on the board: the new page's view slides in from the trailing edge while it fades in
// and grows from 0.985 of its size; the page that leaves, kept as a picture of what was on screen, fades
// out and shrinks to 0.99. The entering view paints both from its own paint code, so its pads take
// clicks at their places from the first moment.
#include <QObject>
#include <QPixmap>

#include "shell/theme/QVMotion.h"

class QPainter;
class QWidget;

namespace qv {

class MotionValue;

class PageTransition : public QObject {
    Q_OBJECT
public:
    static constexpr double kEnterScale = 0.985;
    static constexpr double kLeaveScale = 0.99;

    /// How one side of the change is drawn at progress t (0 … 1 along the curve).
    struct Look {
        double opacity = 1;
        double scale = 1;
        double offsetX = 0;
    };
    static Look entering(double t, double width);
    static Look leaving(double t);

    /// Starts the change on `incoming` with the picture of the view that leaves; with the motion switch
    /// off (or a null curve) nothing starts and nullptr is returned. A change already running on the
    /// widget is replaced.
    static PageTransition* start(QWidget* incoming, const QPixmap& outgoing, const MotionCurve& curve);
    /// The change running on the widget, else nullptr.
    static PageTransition* on(const QWidget* widget);

    /// For the entering view's paintEvent: draws the leaving picture under `rect` and sets up `p` to draw
    /// the entering page (offset, scale about the centre). Returns the opacity to draw the page with (1
    /// when no change runs).
    static double begin(QPainter& p, const QWidget* widget);

    double progress() const;
    MotionValue* motion() const { return motion_; }
    const QPixmap& outgoing() const { return outgoing_; }

private:
    PageTransition(QWidget* incoming, const QPixmap& outgoing);

    QPixmap outgoing_;
    MotionValue* motion_;
};

} // namespace qv
