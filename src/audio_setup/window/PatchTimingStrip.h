#pragma once
// The Audio Patch window's device timing strip: the house output device, the sample rate, the buffer with
// its latency hint and the optional input, in four captioned columns. It keeps no state: every redraw
// reads the show options and the device lists, every choice goes to the store. The strip paints its own
// band (18 × 14 px inside, the elevated panel at 55 %), so the window places it without margins.
#include <QWidget>

#include <cstdint>

#include "shell/top/PatchViewContext.h"

class QComboBox;
class QLabel;

namespace qv {

namespace patch {
class RedrawLater;
}

class PatchTimingStrip final : public QWidget {
    Q_OBJECT
public:
    PatchTimingStrip(PatchViewContext ctx, QWidget* parent = nullptr);

    /// The rates offered, in Hz.
    static constexpr std::int64_t kPatchSampleRates[] = {44100, 48000, 88200, 96000};
    /// "44.1 kHz", "48 kHz", "88200 Hz".
    static QString srLabel(std::int64_t hz);
    /// "256 samples  (5.3 ms)" at `rate` (a rate below 1 counts as 1).
    static QString bufferLabel(std::int64_t frames, std::int64_t rate);

    QComboBox* outputPicker() const { return output_; }
    QComboBox* ratePicker() const { return rate_; }
    QComboBox* bufferPicker() const { return buffer_; }
    QComboBox* inputPicker() const { return input_; }
    QLabel* outputNote() const { return outputNote_; }
    QLabel* bufferNote() const { return bufferNote_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void build();
    void redraw();
    void chooseOutput(int index);

    PatchViewContext ctx_;
    patch::RedrawLater* later_ = nullptr;
    QComboBox* output_ = nullptr;
    QComboBox* rate_ = nullptr;
    QComboBox* buffer_ = nullptr;
    QComboBox* input_ = nullptr;
    QLabel* outputNote_ = nullptr;
    QLabel* bufferNote_ = nullptr;
};

} // namespace qv
