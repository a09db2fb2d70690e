// Editing the audio patch draft: matrix cells, pair spread, bus names and gains, the factory patch and
// saved patch presets; and the health warnings and status lines of the patch.
#include <QMetaObject>
#include <QPointer>

#include "engine/AudioEngine.h"
#include "model/TextTrim.h"
#include "platform/audio/AudioGraphEngine.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/rules/IoPatchRules.h"
#include "store/patch/AudioPatch.h"
#include "store/shell/ShellState.h"

namespace qv {

void AudioPatch::togglePatchCell(AudioBusId bus, std::int64_t channel) {
    auto options = store_.document().showOptions();
    rules::togglePatchCell(options.io, bus, channel);
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
    noteIoEdit(false);
}

void AudioPatch::selectSampleRate(std::int64_t hz) {
    store_.document().editShowOptions([hz](ShowOptions& o) { o.io.sampleRate = hz; });
    applyAudioIoConfig();
}

void AudioPatch::selectBufferSize(std::int64_t samples) {
    store_.document().editShowOptions([samples](ShowOptions& o) { o.io.bufferSamples = samples; });
    applyAudioIoConfig();
}

void AudioPatch::selectInputDevice(const std::optional<std::string>& id) {
    // An empty id is no device: a stored "" would name a device nobody has.
    store_.document().editShowOptions(
        [&id](ShowOptions& o) { o.io.primaryInputDeviceId = id && !id->empty() ? id : std::nullopt; });
}

void AudioPatch::autoSpreadPatch() {
    auto options = store_.document().showOptions();
    const std::int64_t n = rules::spreadChannelCount(options.io, store_.engine().detailedOutputDevices(),
                                                       store_.engine().primaryOutputChannelCount());
    options.io.autoSpreadStereoPairs(n, options.io.primaryOutputDeviceId);
    options.io.clampToDevice(n);
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
    noteIoEdit(false);
    store_.shell().setStatusMessage("Auto-spread · " + std::to_string(n) + " outs" +
                                    (ioPatchLiveMode_ ? "" : " — Apply to push"));
}

void AudioPatch::renameBus(AudioBusId bus, const std::string& name) {
    auto options = store_.document().showOptions();
    AudioBusChannel channel = options.bus(bus);
    channel.name = trimmingWhitespace(name).empty() ? std::string(title(bus)) : name;
    options.setBus(channel);
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
    noteIoEdit(false);
}

void AudioPatch::applyBusGainsToEngine() {
    store_.engine().setBusGains(rules::busGainTable(store_.document().showOptions()));
}

void AudioPatch::resetPatchToFactory() {
    auto options = store_.document().showOptions();
    options.io = rules::factoryIoConfig(options.io, store_.engine().detailedOutputDevices());
    options.buses = ShowOptions::defaultBuses();
    options.io.ensureMaps();
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
    setIoPatchDirty(true);
    refreshIoHealthWarnings();
    QPointer<AudioPatch> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->applyAudioIoConfig();
            self->store_.shell().setStatusMessage("I/O reset to defaults");
        },
        Qt::QueuedConnection);
}

void AudioPatch::savePatchPreset(const std::string& name) {
    auto options = store_.document().showOptions();
    options.ensureBuses();
    options.io.ensureMaps();
    AudioPatchPreset preset;
    preset.name = name;
    preset.io = options.io;
    preset.buses = options.buses;
    preset.createdAt = store_.clock().now();
    options.activePatchPresetId = preset.id;
    options.patchPresets.push_back(std::move(preset));
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
    store_.shell().setStatusMessage("Patch preset · " + name);
}

void AudioPatch::loadPatchPreset(const Uuid& id) {
    const auto& presets = store_.document().showOptions().patchPresets;
    const auto it = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.id == id; });
    if (it == presets.end()) return;
    const std::string name = it->name;
    auto options = store_.document().showOptions();
    options.io = it->io;
    options.buses = it->buses;
    options.activePatchPresetId = id;
    options.ensureBuses();
    options.io.ensureMaps();
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
    noteIoEdit(true);
    store_.shell().setStatusMessage("Loaded patch · " + name);
}

void AudioPatch::deletePatchPreset(const Uuid& id) {
    auto options = store_.document().showOptions();
    std::erase_if(options.patchPresets, [&](const auto& p) { return p.id == id; });
    if (options.activePatchPresetId == id) options.activePatchPresetId.reset();
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
}

// ---- health and lines ------------------------------------------------------------------------------------

std::optional<double> AudioPatch::engineHouseRate() const {
    double rate = store_.engine().broadcast().sampleRate();
    if (rate > 1000) return rate;
    rate = store_.engine().stereoFormat().sampleRate();
    if (rate > 1000) return rate;
    return std::nullopt;
}

void AudioPatch::refreshIoHealthWarnings() {
    const auto& devices = store_.engine().detailedOutputDevices();
    const auto& io = store_.document().showOptions().io;
    const bool appliedAround =
        ioReplacedHouse_ && *ioReplacedHouse_ == std::pair{io.primaryOutputDeviceId, io.primaryOutputDeviceUID};
    const auto health =
        rules::checkIoHealth(io, {&devices, engineHouseRate(), ioPatchDirty_, ioPatchLiveMode_, appliedAround});
    if (health.savedDeviceMissing && !appliedAround) setIoPatchDirty(true);
    assign(ioHealthWarnings_, health.warnings, &AudioPatch::ioHealthWarningsChanged);
}

double AudioPatch::engineReportedRate() const { return engineHouseRate().value_or(48000); }

void AudioPatch::refreshDevices() { store_.engine().refreshDevices(); }

void AudioPatch::sendBusTestTone(AudioBusId bus) {
    store_.engine().playTestTone(bus, 1.0);
    store_.shell().setStatusMessage("Test · " + store_.document().showOptions().bus(bus).name);
}

std::string AudioPatch::ioStatusLine() const {
    return rules::ioStatusLine(store_.document().showOptions().io, store_.engine().detailedOutputDevices());
}

std::string AudioPatch::patchSummaryLine() const {
    return rules::patchSummaryLine(store_.document().showOptions().io);
}

} // namespace qv
