#pragma once
// Segmented two-channel level ladders with a clip lamp per channel, and the live variant that shows the
// audio engine's published master levels. Levels and peaks are on the engine's meter scale (0…1, linear
// in dB, 1 = 0 dBFS, 0 = −60 dBFS); the ladder only compares them with fixed thresholds.
#include <QColor>
#include <QWidget>

namespace qv {

class LiveSound;

namespace QVTop {
inline const QColor muted{139, 149, 168};
} // namespace QVTop

/// How one segment of a ladder is shown.
struct LadderSegment {
    bool on = false;
    QColor color;
};

class InstrumentLadderMeters : public QWidget {
    Q_OBJECT
public:
    explicit InstrumentLadderMeters(int segments = 20, QWidget* parent = nullptr);

    void setLevels(float levelL, float levelR, float peakL, float peakR);
    int segments() const { return segments_; }
    float levelL() const { return levelL_; }
    float levelR() const { return levelR_; }

    /// Segment `i` (0 at the top) of `n` for a level and a held peak.
    static LadderSegment segment(int i, int n, float level, float peak);
    static QColor segColor(int i);
    /// The clip lamp lights above 0.9 (about −6 dBFS on the engine's scale).
    static bool clipLit(float peak) { return peak > 0.9f; }

    QSize sizeHint() const override { return {36, 60}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintChannel(class QPainter& p, const QRectF& column, float level, float peak, const QString& letter);

    int segments_;
    float levelL_ = 0, levelR_ = 0, peakL_ = 0, peakR_ = 0;
};

/// The ladder bound to the live master levels; repaints when the engine publishes them.
class LiveEngineLadderMeters : public InstrumentLadderMeters {
    Q_OBJECT
public:
    explicit LiveEngineLadderMeters(const LiveSound& live, QWidget* parent = nullptr);

private:
    void readEngine();
    const LiveSound& live_;
};

} // namespace qv
