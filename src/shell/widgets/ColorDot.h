#pragma once
// A filled circle in a colour that can change: a status or playing light beside a text.
#include <QColor>
#include <QWidget>

namespace qv {

class ColorDot final : public QWidget {
public:
    ColorDot(double diameter, QWidget* parent);
    void setColor(const QColor& c);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

} // namespace qv
