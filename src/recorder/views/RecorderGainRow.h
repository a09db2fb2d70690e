#pragma once
// The input gain row: the "INPUT GAIN" label with its "CLIP" badge, a slider over -24…+24 dB in tenths,
// the readout and the unity reset. Every step of the slider is applied and stored at once. Main thread.
#include <QWidget>

#include "store/recorder/SystemAudioRecorder.h"

class QLabel;
class QPushButton;
class QSlider;

namespace qv::recorderviews {

class RecorderGainRow final : public QWidget {
    Q_OBJECT
public:
    RecorderGainRow(recorder::SystemAudioRecorder& recorder, QWidget* parent = nullptr);

    /// Shows the recorder's gain.
    void syncGain();
    /// Shows or hides the clip badge.
    void syncClipping();

private:
    recorder::SystemAudioRecorder& recorder_;
    QLabel* clip_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* value_ = nullptr;
    QPushButton* reset_ = nullptr;
};

} // namespace qv::recorderviews
