#pragma once
// The small meter under a gate's or compressor's controls: how far the gate opens (or how much the
// compressor reduces), the input level, and the threshold on the same scale. A passive drawing of the
// values it is given; the dynamics page sets them as the meters publish.
#include <QString>
#include <QWidget>

namespace qv::audioeditor {

struct DynamicsActivityReading {
    enum class Kind { gate, compressor };
    Kind kind = Kind::gate;
    float inputDB = -80; // -80 = silence
    float activity = 0;  // gate open amount 0…1
    float grDB = 0;      // compressor gain reduction, 0 or more
    float thresholdDB = -40;
    float thrMinDB = -80;
    float thrMaxDB = 0;
    bool enabled = false;
    bool playing = false;

    /// "off", "—", "0.0", "−3.2" or "73%".
    QString activityText() const;
    /// "−∞ dB", "— dB" or "-23 dB".
    QString inputText() const;
    /// The activity bar's fill 0…1 (gain reduction over 24 dB for a compressor).
    double activityFill() const;
    double inputFill() const;
    /// The threshold's place on the scale, 0…1.
    double thresholdPosition() const;
    friend bool operator==(const DynamicsActivityReading&, const DynamicsActivityReading&) = default;
};

class DynamicsActivityMeter : public QWidget {
public:
    explicit DynamicsActivityMeter(QWidget* parent = nullptr);

    void setReading(const DynamicsActivityReading& reading);
    const DynamicsActivityReading& reading() const { return reading_; }

    QSize sizeHint() const override { return {220, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicsActivityReading reading_;
};

} // namespace qv::audioeditor
