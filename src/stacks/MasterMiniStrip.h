#pragma once
// The compact master section inside the tool strip: the broadcast waveform of the playing (or standby)
// pad, the master level as a number and a fader, and the live ladder meters. The store keeps the board's selected pad
// on the stack's standby step, so the waveform shows what GO plays next.
#include <QWidget>

class QLabel;

namespace qv {

class InstrumentVolumeFader;
class LiveEngineLadderMeters;
class MediaOps;
class Playback;
class RealWaveformView;
class ViewPrefs;
class ViewServices;

namespace stacks {

class MasterMiniStrip : public QWidget {
    Q_OBJECT
public:
    MasterMiniStrip(Playback& playback, const ViewPrefs& view, MediaOps& media, ViewServices& services,
                    QWidget* parent = nullptr);
    RealWaveformView* waveform() const { return wave_; }
    InstrumentVolumeFader* fader() const { return fader_; }
    LiveEngineLadderMeters* meters() const { return meters_; }
    QString masterText() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void refreshWave();
    void refreshMaster();

    Playback& playback_;
    const ViewPrefs& view_;
    MediaOps& media_;
    ViewServices& services_;
    RealWaveformView* wave_;
    QLabel* number_;
    InstrumentVolumeFader* fader_;
    LiveEngineLadderMeters* meters_;
    std::size_t voiceCount_ = 0;
    bool shownOnce_ = false;
};

} // namespace stacks
} // namespace qv
