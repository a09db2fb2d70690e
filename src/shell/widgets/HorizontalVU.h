#pragma once
// The editors' two-row segmented level meter, "L" over "R". Levels are display fractions (0 bottom of the
// scale, 1 top) shown as given: no conversion, peak hold, decay or smoothing of its own.
#include <QColor>
#include <QWidget>

namespace qv {

/// The level at which segment i of a row of `segs` lights.
float vuThreshold(int i, int segs);
/// By index, not by level: 17 green, then 4 amber, then red.
QColor vuSegmentColor(int i);
/// A level that is not a number lights nothing.
bool vuSegmentLit(int i, int segs, float level);

class HorizontalVU : public QWidget {
    Q_OBJECT
public:
    explicit HorizontalVU(int segs, QWidget* parent = nullptr);

    void setLevels(float levelL, float levelR);
    float levelL() const { return levelL_; }
    float levelR() const { return levelR_; }
    int segments() const { return segs_; }

    QSize sizeHint() const override { return {240, 48}; }
    QSize minimumSizeHint() const override { return {12 + 2 * segs_, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintRow(class QPainter& p, double y, const QString& label, float level);

    int segs_;
    float levelL_ = 0;
    float levelR_ = 0;
};

} // namespace qv
