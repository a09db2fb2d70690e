#pragma once
// A layer of a composite view that only draws: its owner hands it a painter function, and every mouse
// event passes through to the widgets beneath. Overlays of the trim editor and the clip blocks use it.
// Main thread only.
#include <QPainter>
#include <QWidget>

#include <functional>
#include <utility>

namespace qv {

class PaintLayer final : public QWidget {
public:
    PaintLayer(QWidget* parent, std::function<void(QPainter&)> paint) : QWidget(parent), paint_(std::move(paint)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paint_(p);
    }

private:
    std::function<void(QPainter&)> paint_;
};

} // namespace qv
