#pragma once
// The hero's output meters: two vertical ladders of segments (left, right) with a peak-hold tick each,
// read from the engine on the board's frame clock and repainted only when a level moved.
#include <QWidget>

namespace qv {

class AppStore;

class LadderMeters : public QWidget {
    Q_OBJECT
public:
    explicit LadderMeters(AppStore& store, QWidget* parent = nullptr);

    struct Levels {
        float l = 0, r = 0, holdL = 0, holdR = 0;
        friend bool operator==(const Levels&, const Levels&) = default;
    };
    const Levels& shown() const { return shown_; }
    /// Reads the engine's latest levels; repaints when they changed.
    void sample();

    static constexpr int kSegments = 14;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppStore& store_;
    Levels shown_;
};

} // namespace qv
