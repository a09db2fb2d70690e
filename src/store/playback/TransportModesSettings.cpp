// The transport's settings. The persisted ones: every persisted field writes its key right after each assignment;
// start-up reads the keys back with their defaults and clamps (store/core/SettingKeys.h). The settings the
// engine also uses are only written by their setters: the fields and the engine follow the Settings
// service's change signal.
#include "engine/core/EngineTransport.h"
#include "model/ImagingPreset.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/core/SettingKeys.h"
#include "store/playback/TransportModes.h"

namespace qv {

// ---- Change handlers of the transport flags ---------------------------------------------------------

void TransportModes::setMultiPlay(bool on) {
    assign(multiPlay_, on, &TransportModes::multiPlayChanged);
    settings().set(setting::multiPlay, on);
}

void TransportModes::setMultiPlayMode(bool on) {
    setMultiPlay(on);
    auto flags = flags_;
    flags.insert(on ? ModePillID::multiPlay : ModePillID::cue);
    flags.erase(on ? ModePillID::cue : ModePillID::multiPlay);
    setFlags(std::move(flags));
}

// The quantize, normalisation and monitor settings are written here only; the playback fields and the
// engine follow them (followEngineSettings).
void TransportModes::setQuantizeStack(bool on) { settings().set(setting::quantizeStack, on); }

// NaN clamps to the lower bound: the tempo stays a number.
void TransportModes::setQuantizeBPM(double bpm) { settings().set(setting::quantizeBPM, bpm); }

void TransportModes::setQuantizeGrid(QuantizeGrid grid) {
    settings().set(setting::quantizeGrid, std::string(rawValue(grid)));
}

void TransportModes::setInstantPlay(bool on) {
    assign(instantPlay_, on, &TransportModes::instantPlayChanged);
    settings().set(setting::instantPlay, on);
}

void TransportModes::setPadSecondPress(PadSecondPressAction action) {
    assign(padSecondPress_, action, &TransportModes::padSecondPressChanged);
    const std::string raw(rawValue(action));
    settings().set(setting::padSecondPress, raw);
    settings().set(UIPrefs::Key::defaultPadSecondPress, raw);
}

void TransportModes::setVolumeNorm(bool on) { settings().set(setting::volumeNorm, on); }

void TransportModes::setMonitorMode(bool on) { settings().set(setting::monitorMode, on); }

void TransportModes::followEngineSettings() {
    // Applied now and after every change of the setting, whoever writes it.
    auto follow = [this](const auto& key, auto apply) {
        apply(settings().get(key));
        settings().subscribe(key, this, apply);
    };
    follow(setting::quantizeStack, [this](bool on) {
        assign(transport_->quantizeStack, on, &TransportModes::quantizeStackChanged);
        handToEngine();
    });
    follow(setting::quantizeBPM, [this](double bpm) {
        assign(quantizeBPM_, bpm, &TransportModes::quantizeBPMChanged);
        transport_->quantizeBPM = bpm;
        handToEngine();
    });
    follow(setting::quantizeGrid, [this](const std::string& raw) {
        // An unknown grid name keeps the grid in use.
        if (auto grid = fromRawValue<QuantizeGrid>(raw))
            assign(quantizeGrid_, *grid, &TransportModes::quantizeGridChanged);
        transport_->quantizeBeats = quantizeGridBeats(quantizeGrid_);
        handToEngine();
    });
    follow(setting::volumeNorm, [this](bool on) {
        assign(transport_->volumeNormalization, on, &TransportModes::volumeNormChanged);
        handToEngine();
    });
    follow(setting::monitorMode, [this](bool on) {
        assign(transport_->monitorMode, on, &TransportModes::monitorModeChanged);
        handToEngine();
    });
}

void TransportModes::setSpaceBarAction(SpaceBarAction action) {
    assign(spaceBarAction_, action, &TransportModes::spaceBarActionChanged);
    settings().set(setting::spaceBarAction, std::string(rawValue(action)));
}

void TransportModes::setFolderDropSpill(bool on) {
    assign(folderDropSpill_, on, &TransportModes::folderDropSpillChanged);
    settings().set(setting::folderDropSpill, on);
}

bool TransportModes::quantizeStack() const { return transport_->quantizeStack; }
bool TransportModes::volumeNorm() const { return transport_->volumeNormalization; }
bool TransportModes::monitorMode() const { return transport_->monitorMode; }

// ---- Fields without handlers

void TransportModes::setStereo(bool on) { assign(stereo_, on, &TransportModes::stereoChanged); }
void TransportModes::setFixMonoOnImport(bool on) {
    assign(fixMonoOnImport_, on, &TransportModes::fixMonoOnImportChanged);
}
std::optional<ImagingPreset> TransportModes::imagingClipboard() const {
    return imagingClipboard_ ? std::optional<ImagingPreset>(*imagingClipboard_) : std::nullopt;
}

void TransportModes::setImagingClipboard(std::optional<ImagingPreset> preset) {
    if (imagingClipboard() == preset) return;
    imagingClipboard_ = preset ? std::make_shared<const ImagingPreset>(std::move(*preset)) : nullptr;
    emit imagingClipboardChanged();
}

// ---- Start-up reads ----------------------------------------------------------------------------------

void TransportModes::readTransportSettings() {
    auto& s = settings();
    setSpaceBarAction(s.find(setting::spaceBarAction) == std::optional<std::string>("pause") ? SpaceBarAction::pause
                                                                                             : SpaceBarAction::stack);
    if (auto v = s.find(setting::folderDropSpill)) setFolderDropSpill(*v);
    if (auto v = s.find(setting::instantPlay)) assign(instantPlay_, *v, &TransportModes::instantPlayChanged);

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
