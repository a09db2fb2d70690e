#pragma once
// The right half of the recording deck: what is monitored or recorded and in which phase, the running
// clock, the level trace and the stereo ladder in the meter well (outlined red while clipping), the input
// gain row, and the record/stop button with its hint. Keeps nothing of its own between redraws but
// where the focus goes back to; the record button is reported to the window, which owns the take's start
// and stop. Main thread.
#include <QPointer>
#include <QWidget>

#include "store/recorder/SystemAudioRecorder.h"

class QLabel;
class QPushButton;

namespace qv {

class RoundedPanel;
class InstrumentLadderMeters;
}

namespace qv::recorderviews {

class RecorderGainRow;
class RecorderWaveformMonitor;

class RecorderPanel final : public QWidget {
    Q_OBJECT
public:
    RecorderPanel(recorder::SystemAudioRecorder& recorder, QWidget* parent = nullptr);

    RecorderGainRow& gainRow() const { return *gainRow_; }
    /// Phase text, clock, source name, button and hint.
    void syncPhase();
    void syncElapsed();
    /// Waveform, ladder and the well's outline.
    void syncMeters();

signals:
    void recordPressed();

private:
    recorder::SystemAudioRecorder& recorder_;
    QLabel* sourceName_ = nullptr;
    QLabel* phase_ = nullptr;
    QLabel* clock_ = nullptr;
    RoundedPanel* well_ = nullptr;
    RecorderWaveformMonitor* waveform_ = nullptr;
    InstrumentLadderMeters* ladder_ = nullptr;
    RecorderGainRow* gainRow_ = nullptr;
    QPushButton* record_ = nullptr;
    QLabel* hint_ = nullptr;
    /// The record button had the focus when a take's start or end disabled it; where Qt handed it.
    bool refocusRecord_ = false;
    QPointer<QWidget> focusHandedTo_;
};

} // namespace qv::recorderviews
