#pragma once
// The analyser bars behind the EQ faders: bar i shows the engine's published level of band i, bottom-
// aligned, at least a 2-point stub. Redrawn whenever a new spectrum is published, without animation (the
// smoothing is the engine's). Takes no mouse input, so the faders above it stay usable.
#include <QWidget>

#include <cstddef>
#include <vector>

namespace qv {

class LiveSound;

class CueEQRTABars : public QWidget {
    Q_OBJECT
public:
    struct Style {
        std::size_t bandCount = 15;
        double maxHeight = 120;
        double spacing = 0;
        double opacity = 0.45;
    };
    /// The EQ studio's layer: taller bars standing without spacing.
    static Style studioStyle(std::size_t bandCount) { return {bandCount, 120, 0, 0.45}; }
    /// The EQ tab's.
    static Style tabStyle(std::size_t bandCount) { return {bandCount, 72, 2, 0.5}; }

    CueEQRTABars(const LiveSound& live, const Style& style, QWidget* parent = nullptr);

    /// The rectangle of bar i in the widget, from the spectrum published now.
    QRectF barRect(std::size_t i) const;
    /// The same from a given spectrum.
    QRectF barRect(std::size_t i, const std::vector<float>& spectrum) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const LiveSound& live_;
    Style style_;
};

} // namespace qv
