#pragma once
// TransportModes: how pads play. The mode pills (a set keyed by ModePillID, switched by toggle(), which
// the compiler checks covers every pill), the transport's persisted settings (each persisted field writes
// its key on every assignment), the fade defaults, the duck level, quantize, and the master volume. Part
// of Playback (`playback().modes()`); the fire operation reads these.
//
// Files (playback/): TransportModes.cpp (pills and their toggles), TransportModesSettings.cpp (persisted
// settings, start-up reads), TransportModesLevels.cpp (fades, duck, engine switches, quantize, master, and
// the one path by which the engine takes these values).
#include <QObject>

#include <memory>
#include <optional>
#include <set>

#include "model/ViewChrome.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"
#include "store/core/StoreTypes.h"

namespace qv {

class ShellState;
class StatusLine;
class ViewPrefs;
class Playback;
class ShowEditing;

struct EngineTransport;
struct ImagingPreset;

class TransportModes final : public StoreGroup {
    Q_OBJECT

public:
    TransportModes(const GroupBasics& basics, ShellState& shell, ViewPrefs& view, Playback& playback,
                   ShowEditing& editing);
    ~TransportModes() override;

    static constexpr float kStartMasterVolume = 0.87f;
    /// A default fade shorter than this counts as none: the fade pills and a faded stop raise it to 1 s.
    static constexpr double kMinDefaultFade = 0.05;

    // ---- The mode pills (TransportModes.cpp)
    /// Switches the pill as the mode strip, the menus, MIDI and remote requests do.
    void toggle(ModePillID pill);
    /// The pill's state as the strip shows it: some pills mirror the engine, the view or the video desk.
    bool isOn(ModePillID pill) const;
    /// The pills lit ("Multi-Play", "Cue", "Keys" … by their ids).
    const std::set<ModePillID>& flags() const { return flags_; }
    void setFlags(std::set<ModePillID> flags);
    /// Lights or clears one pill.
    void setLit(ModePillID pill, bool lit);
    /// Pause and Auto Fade are lit beside the pills (the dock's Pause, the Fade Out pill's Auto Fade).
    bool pauseLit() const { return pauseLit_; }
    void setPauseLit(bool lit);
    bool autoFadeLit() const { return autoFadeLit_; }
    /// Every voice pauses in place, or resumes.
    void togglePause();
    /// Whether every voice is paused in place (pausedChanged). The engine's stops end the pause there:
    /// pausePublished follows them.
    bool paused() const;
    /// The engine published its pause (a stop of all voices ended it); never sent back to it.
    void pausePublished();
    /// Auto Fade, which takes the Fade Out pill with it.
    void toggleAutoFade();

    // ---- Transport settings (TransportModesSettings.cpp)
    bool multiPlay() const { return multiPlay_; }
    void setMultiPlay(bool on);
    /// Multi-play with its pill pair: exactly one of "Multi-Play" and "Cue" is lit afterwards.
    void setMultiPlayMode(bool on);
    bool quantizeStack() const;
    void setQuantizeStack(bool on);
    double quantizeBPM() const { return quantizeBPM_; }
    /// Kept within 40…300 (the clamped value is what is stored and mirrored).
    void setQuantizeBPM(double bpm);
    QuantizeGrid quantizeGrid() const { return quantizeGrid_; }
    void setQuantizeGrid(QuantizeGrid grid);
    bool instantPlay() const { return instantPlay_; }
    void setInstantPlay(bool on);
    PadSecondPressAction padSecondPress() const { return padSecondPress_; }
    void setPadSecondPress(PadSecondPressAction action);
    bool volumeNorm() const;
    void setVolumeNorm(bool on);
    bool stereo() const { return stereo_; }
    void setStereo(bool on);
    bool monitorMode() const;
    void setMonitorMode(bool on);
    SpaceBarAction spaceBarAction() const { return spaceBarAction_; }
    void setSpaceBarAction(SpaceBarAction action);
    bool folderDropSpill() const { return folderDropSpill_; }
    void setFolderDropSpill(bool on);
    bool fixMonoOnImport() const { return fixMonoOnImport_; }
    void setFixMonoOnImport(bool on);
    /// Held by pointer: the preset is an engine record this header does not include.
    std::optional<ImagingPreset> imagingClipboard() const;
    void setImagingClipboard(std::optional<ImagingPreset> preset);
    void readTransportSettings();
    /// The quantize, normalisation and monitor fields and the engine take those settings now and after
    /// each change (from readTransportSettings).
    void followEngineSettings();

    // ---- Toggles with their status line (TransportModes.cpp)
    void toggleInstantPlay();
    void toggleQuantizeStack();
    /// The dock's quantize menu: a grid or a tempo, which also switches quantize on, named on the status
    /// line ("Quantize grid · 1/2 Note", "Quantize · 128 BPM").
    void chooseQuantizeGrid(QuantizeGrid grid);
    void chooseQuantizeBPM(int bpm);
    void toggleMonitorMode();

    // ---- Fades, duck, engine switches and the master (TransportModesLevels.cpp)
    /// The default fade-in and fade-out times (seconds) of the fire path, the fade pills and stop-all.
    double fadeInDefault() const;
    double fadeOutDefault() const;
    void setFadeDefault(bool fadeIn, double seconds);
    /// The mode strip's choice of a default time: sets it and says so on the status line.
    void chooseFadeDefault(bool fadeIn, double seconds);
    /// The level Duck mode leaves beds at: clamped to 0…1 (a value that is not a number changes nothing),
    /// then put into effect on the sounding voices.
    float duckAmount() const;
    void setDuckAmount(float residual);
    /// The engine's play switches the mode strip mirrors as pills ("Cross Fade", "Auto Fade", "Loop").
    enum class EngineSwitch { crossFade, autoFade, loopGlobal };
    bool engineSwitch(EngineSwitch which) const;
    /// Sets the switch and lights or clears its pill only (Auto Fade leaves "Fade Out" alone).
    void setEngineSwitch(EngineSwitch which, bool on);
    float masterVolume() const;
    /// Clamped to 0…1; a value that is not a number changes nothing.
    void setMasterVolume(float value);
    /// The engine published its master level (never sent back to it).
    void masterPublished();
    /// While nothing plays, the beat grid takes a stack step's tempo (clamped as a step's is); the stored
    /// tempo is left as it is.
    void followStepTempo(double bpm);
    /// The start of the store: the master at kStartMasterVolume and 1 s default fades, in the engine too.
    void startLevels();

signals:
    void multiPlayChanged();
    void quantizeStackChanged();
    void quantizeBPMChanged();
    void quantizeGridChanged();
    void flagsChanged();
    void instantPlayChanged();
    void padSecondPressChanged();
    void volumeNormChanged();
    void stereoChanged();
    void monitorModeChanged();
    void spaceBarActionChanged();
    void folderDropSpillChanged();
    void fixMonoOnImportChanged();
    void imagingClipboardChanged();
    void fadeDefaultsChanged();
    void duckAmountChanged();
    void masterVolumeChanged();
    void pausedChanged();

private:
    EngineFiring& firing_;
    ShellState& shell_;
    StatusLine& status_;
    ViewPrefs& view_;
    Playback& playback_;
    ShowEditing& editing_;

    /// Lights a one-shot pill for a fifth of a second.
    void flash(ModePillID pill);
    /// Lights or clears `pill` in `flags`.
    static void light(std::set<ModePillID>& flags, ModePillID pill, bool lit);
    /// The one way these values reach the engine (TransportModesLevels.cpp); the pause changes only when
    /// `pause` says so.
    void handToEngine(std::optional<bool> pause = std::nullopt);
    /// The record the engine renders with now.
    const EngineTransport& engineTransport() const;
    static std::shared_ptr<EngineTransport> freshTransport();

    bool multiPlay_ = true;
    double quantizeBPM_ = 120; // the stored tempo (the grid's own is in the record)
    QuantizeGrid quantizeGrid_ = QuantizeGrid::beat;
    std::set<ModePillID> flags_{ModePillID::multiPlay};
    bool pauseLit_ = false;
    bool autoFadeLit_ = false;
    bool instantPlay_ = true;
    PadSecondPressAction padSecondPress_ = PadSecondPressAction::stack;
    bool stereo_ = true;
    SpaceBarAction spaceBarAction_ = SpaceBarAction::stack;
    bool folderDropSpill_ = true;
    bool fixMonoOnImport_ = true;
    std::shared_ptr<const ImagingPreset> imagingClipboard_;
    /// Every value the engine renders with, as last handed over: the pause, the master, the fade defaults, the duck
    /// and its level, the engine's switches, quantize with the grid (its tempo the stored one, or the
    /// last stack step's taken while nothing played), normalisation and monitor mode. By pointer, as the
    /// imaging clipboard: the record is the engine's, which this header does not include.
    std::shared_ptr<EngineTransport> transport_ = freshTransport();
};

} // namespace qv
