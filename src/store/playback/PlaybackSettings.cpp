// Persisted transport settings: every persisted field writes its key right after each assignment;
// start-up reads the keys back with their defaults and clamps (store/core/SettingKeys.h). The settings the
// engine also uses are only written by their setters: the fields and the engine follow the Settings
// service's change signal.
#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/AppStore.h"
#include "store/core/SettingKeys.h"
#include "store/playback/Playback.h"

namespace qv {

namespace {

Settings& transportSettings() { return Settings::standard(); }

} // namespace

// ---- Change handlers of the transport flags ---------------------------------------------------------

void Playback::setMultiPlay(bool on) {
    assign(multiPlay_, on, &Playback::multiPlayChanged);
    transportSettings().set(setting::multiPlay, on);
}

void Playback::setMultiPlayMode(bool on) {
    setMultiPlay(on);
    auto flags = flags_;
    flags.insert(on ? "Multi-Play" : "Cue");
    flags.erase(on ? "Cue" : "Multi-Play");
    setFlags(std::move(flags));
}

// The quantize, normalisation and monitor settings are written here only; the playback fields and the
// engine follow them (followEngineSettings).
void Playback::setQuantizeStack(bool on) { transportSettings().set(setting::quantizeStack, on); }

// NaN clamps to the lower bound: the tempo stays a number.
void Playback::setQuantizeBPM(double bpm) { transportSettings().set(setting::quantizeBPM, bpm); }

void Playback::setQuantizeGrid(QuantizeGrid grid) {
    transportSettings().set(setting::quantizeGrid, std::string(rawValue(grid)));
}

void Playback::setInstantPlay(bool on) {
    assign(instantPlay_, on, &Playback::instantPlayChanged);
    transportSettings().set(setting::instantPlay, on);
}

void Playback::setPadSecondPress(PadSecondPressAction action) {
    assign(padSecondPress_, action, &Playback::padSecondPressChanged);
    const std::string raw(rawValue(action));
    transportSettings().set(setting::padSecondPress, raw);
    transportSettings().set(UIPrefs::Key::defaultPadSecondPress, raw);
}

void Playback::setVolumeNorm(bool on) { transportSettings().set(setting::volumeNorm, on); }

void Playback::setMonitorMode(bool on) { transportSettings().set(setting::monitorMode, on); }

void Playback::followEngineSettings() {
    // Applied now and after every change of the setting, whoever writes it.
    auto follow = [this](const auto& key, auto apply) {
        apply(transportSettings().get(key));
        transportSettings().subscribe(key, this, apply);
    };
    follow(setting::quantizeStack, [this](bool on) {
        assign(quantizeStack_, on, &Playback::quantizeStackChanged);
        store_.engine().setQuantizeStack(on);
    });
    follow(setting::quantizeBPM, [this](double bpm) {
        assign(quantizeBPM_, bpm, &Playback::quantizeBPMChanged);
        store_.engine().setQuantizeBPM(bpm);
    });
    follow(setting::quantizeGrid, [this](const std::string& raw) {
        // An unknown grid name keeps the grid in use.
        if (auto grid = fromRawValue<QuantizeGrid>(raw)) assign(quantizeGrid_, *grid, &Playback::quantizeGridChanged);
        store_.engine().setQuantizeBeats(quantizeGridBeats(quantizeGrid_));
    });
    follow(setting::volumeNorm, [this](bool on) {
        assign(volumeNorm_, on, &Playback::volumeNormChanged);
        store_.engine().setVolumeNormalization(on);
    });
    follow(setting::monitorMode, [this](bool on) {
        assign(monitorMode_, on, &Playback::monitorModeChanged);
        store_.engine().setMonitorMode(on);
    });
}

void Playback::setSpaceBarAction(SpaceBarAction action) {
    assign(spaceBarAction_, action, &Playback::spaceBarActionChanged);
    transportSettings().set(setting::spaceBarAction, std::string(rawValue(action)));
}

void Playback::setFolderDropSpill(bool on) {
    assign(folderDropSpill_, on, &Playback::folderDropSpillChanged);
    transportSettings().set(setting::folderDropSpill, on);
}

// ---- Start-up reads ----------------------------------------------------------------------------------

void Playback::readTransportSettings() {
    auto& s = transportSettings();
    setSpaceBarAction(s.find(setting::spaceBarAction) == std::optional<std::string>("pause") ? SpaceBarAction::pause
                                                                                             : SpaceBarAction::stack);
    if (auto v = s.find(setting::folderDropSpill)) setFolderDropSpill(*v);
    if (auto v = s.find(setting::instantPlay)) assign(instantPlay_, *v, &Playback::instantPlayChanged);

    std::string second =
        s.find(setting::padSecondPress)
            .value_or(UIPrefs::defaultPadSecondPress() == PadSecondPressAction::stop ? "stop" : "stack");
    setPadSecondPress(second == "stop" ? PadSecondPressAction::stop : PadSecondPressAction::stack);

    if (auto v = s.find(setting::multiPlay)) setMultiPlayMode(*v);
    followEngineSettings();
    // A stored tempo out of range (or not greater than 0) is written back as the tempo in use.
    setQuantizeBPM(quantizeBPM_);
}

} // namespace qv
