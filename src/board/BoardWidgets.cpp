/*
 * Rounds a widget with a mask plus an overlay child, and forwards changed waveform inputs to their
 * view.
 */
#include "board/BoardWidgets.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "engine/views/RealWaveformView.h"
#include "shell/theme/RoundedPanel.h"

namespace qv::board {

namespace {

// Child of the widget it outlines, which therefore deletes it. It filters that host's events to
// refit itself and the mask on each resize, and returns false so the host still handles them.
class Outline : public QWidget {
public:
    Outline(QWidget* host, double radius, QColor border) : QWidget(host), radius_(radius), border_(border) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        host->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) follow();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintRoundedPanel(p, QRectF(rect()), Qt::transparent, border_, radius_);
    }

private:
    void follow() {
        auto* host = parentWidget();
        setGeometry(host->rect());
        // Lifts the outline above the siblings present now; a child added later lies over it until
        // the next resize.
        raise();
        QPainterPath path;
        path.addRoundedRect(QRectF(host->rect()), radius_, radius_);
        host->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    double radius_;
    QColor border_;
};

} // namespace

void roundAndOutline(QWidget* widget, double radius, const QColor& border) { new Outline(widget, radius, border); }

// The shown inputs must match what the view holds, or a needed setter is skipped. If only progress
// goes from 0.25 to 0.5, only setProgress runs.
void applyWave(RealWaveformView* view, WaveInputs& shown, const WaveInputs& next) {
    if (shown.peaks != next.peaks) view->setPeaks(next.peaks);
    if (shown.progress != next.progress) view->setProgress(next.progress);
    if (shown.markIn != next.markIn) view->setMarkIn(next.markIn);
    if (shown.markOut != next.markOut) view->setMarkOut(next.markOut);
    shown = next;
}

} // namespace qv::board
