#pragma once
// The now-playing band at the top of the centre stage: what sounds now and next, the cue clocks TOTAL /
// ELAPSED / REMAIN, the waveform of the pad shown with its play-head and marks, the output meters, the
// master level and the game and shot clocks; or, collapsed, one line with the title and the elapsed
// time. Every readout is a store getter; the running ones are read on the board's frame clock.
#include <QWidget>

#include <optional>

#include "board/BoardWidgets.h"
#include "platform/core/Uuid.h"
#include "shell/theme/FadeLabel.h"

class QLabel;
class QSlider;

namespace qv {

class Clocks;
class GameClockCell;
class LiveEngineLadderMeters;
class MediaOps;
class Playback;
class QVButton;
class RealWaveformView;
class ShellState;
class ShotClockCell;
class ShowDocument;
class ViewPrefs;
class ViewServices;

class StageHero : public QWidget {
    Q_OBJECT
public:
    StageHero(Playback& playback, Clocks& clocks, const ViewPrefs& view, const ShowDocument& document,
              ShellState& shell, MediaOps& media, ViewServices& services, QWidget* parent = nullptr);

    bool collapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed);

    // The full hero's blocks.
    QWidget* nowBlock() const { return nowBlock_; }
    QWidget* nowColumn() const { return nowColumn_; }
    FadeLabel* titleLabel() const { return title_; }
    QLabel* nextLabel() const { return next_; }
    QWidget* cueClocks() const { return cueClocks_; }
    QLabel* counter(int i) const { return counters_[i]; } // 0 TOTAL, 1 ELAPSED, 2 REMAIN
    RealWaveformView* waveform() const { return wave_; }
    LiveEngineLadderMeters* meters() const { return meters_; }
    QWidget* masterBlock() const { return master_; }
    QLabel* masterPercent() const { return masterText_; }
    QSlider* masterSlider() const { return masterSlider_; }
    GameClockCell* gameCell() const { return gameCell_; }
    ShotClockCell* shotCell() const { return shotCell_; }
    // The collapsed strip's pieces.
    QWidget* collapsedStrip() const { return strip_; }
    FadeLabel* collapsedTitle() const { return stripTitle_; }
    QLabel* collapsedElapsed() const { return stripElapsed_; }
    QVButton* collapsedGameClock() const { return stripGame_; }

    /// The pad whose waveform is shown (the one a double-click opens).
    const std::optional<Uuid>& wavePadId() const { return wavePadId_; }
    /// Double-click on the waveform: the studio of the pad shown.
    void openShownPadStudio();

    /// Reads the running values (counters, play-head, clocks); repaints what changed.
    void frame();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    // The construction's steps: the full hero's blocks left to right, the collapsed strip, then the
    // store's signals.
    QWidget* makeNowBlock(const ShowDocument& document);
    QWidget* makeCueClocks();
    QWidget* makeWaveBlock();
    QWidget* makeMaster();
    QWidget* makeStrip();
    void follow(const ShowDocument& document);
    void refresh();
    void refreshWave();
    void onVoicesChanged();

    Playback& playback_;
    Clocks& clocks_;
    const ViewPrefs& view_;
    ShellState& shell_;
    MediaOps& media_;
    ViewServices& services_;
    bool collapsed_ = false;
    std::size_t voiceCount_ = 0;
    std::optional<Uuid> wavePadId_;
    board::WaveInputs waveShown_;

    QWidget* full_ = nullptr;
    QWidget* nowBlock_ = nullptr;
    QWidget* nowColumn_ = nullptr;
    FadeLabel* title_ = nullptr;
    QLabel* next_ = nullptr;
    GameClockCell* gameCell_ = nullptr;
    ShotClockCell* shotCell_ = nullptr;
    QWidget* cueClocks_ = nullptr;
    QLabel* counters_[3] = {};
    QWidget* waveBlock_ = nullptr;
    RealWaveformView* wave_ = nullptr;
    LiveEngineLadderMeters* meters_ = nullptr;
    QWidget* master_ = nullptr;
    QLabel* masterText_ = nullptr;
    QSlider* masterSlider_ = nullptr;

    QWidget* strip_ = nullptr;
    FadeLabel* stripTitle_ = nullptr;
    QLabel* stripDot_ = nullptr;
    QVButton* stripGame_ = nullptr;
    QLabel* stripElapsed_ = nullptr;
};

} // namespace qv
