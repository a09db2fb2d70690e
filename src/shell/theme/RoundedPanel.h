#pragma once
// A rounded panel: the card, strip or box ground many views paint behind their controls. The fill covers
// the rounded rectangle of the widget; a border, when given, is a 1-px line on the half pixel inside its
// edge so that it stays sharp. Main thread.
#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;
class QRectF;

namespace qv {

/// Paints `rect` (a widget's rect()) as a rounded panel: `fill`, and `border` inside the edge when given.
void paintRoundedPanel(QPainter& painter, const QRectF& rect, const QColor& fill, const std::optional<QColor>& border,
                       double radius);

class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    RoundedPanel(QColor fill, std::optional<QColor> border, double radius, QWidget* parent = nullptr);
    /// The border line, transparent for none; a new one repaints (a state the panel shows: a clipping
    /// meter's well, say). A transparent border still keeps the fill inside the half pixel of the edge.
    void setOutline(const QColor& outline);
    QColor outline() const { return border_.value_or(QColor(Qt::transparent)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    std::optional<QColor> border_;
    double radius_;
};

} // namespace qv
