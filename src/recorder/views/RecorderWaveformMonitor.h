#pragma once
// The recorder's scrolling level trace: a dark strip with a centre line and one line following the recent
// input level, oldest at the left edge and newest at the right. It draws the history it was last given
// and keeps nothing else. Main thread.
#include <QWidget>

#include <vector>

class QPainter;

namespace qv::recorderviews {

class RecorderWaveformMonitor final : public QWidget {
    Q_OBJECT
public:
    explicit RecorderWaveformMonitor(QWidget* parent = nullptr);

    void setLevels(const std::vector<float>& levels);
    const std::vector<float>& levels() const { return levels_; }

    /// Draws `levels` into a w × h area: background, centre line, and the level line above the centre
    /// (a level of 1 reaches 0.78 of the half height; levels are clamped to 0…1).
    static void draw(QPainter& painter, double w, double h, const std::vector<float>& levels);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<float> levels_;
};

} // namespace qv::recorderviews
