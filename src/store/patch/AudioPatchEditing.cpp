// Editing the audio patch draft: matrix cells, pair spread, bus names and gains, the factory patch and
// saved patch presets; and the health warnings and status lines of the patch.
#include <QMetaObject>
#include <QPointer>

#include "engine/EngineRouting.h"
#include "engine/core/EngineClock.h"
#include "model/TextTrim.h"
#include "platform/audio/AudioGraphEngine.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/rules/IoPatchRules.h"

namespace qv {

namespace {

constexpr const char* kFallbackWarning = "output fallback";

} // namespace

// Works on a copy of the options: the rule changes the copy, and the document sees the cell only
// when setShowOptions stores the whole. The store comes before the persist and before noteIoEdit,
// so both follow a document that already holds the edit.
void AudioPatch::togglePatchCell(AudioBusId bus, std::int64_t channel) {
    auto options = document_.showOptions();
    rules::togglePatchCell(options.io, bus, channel);
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    noteIoEdit(false);
}

// Stores the rate and applies the configuration at once, whatever ioPatchLiveMode_ says here.
// setRate makes the same change as a draft edit, through editIo and noteIoEdit.
void AudioPatch::selectSampleRate(std::int64_t hz) {
    document_.editShowOptions([hz](ShowOptions& o) { o.io.sampleRate = hz; });
    applyAudioIoConfig();
}

void AudioPatch::selectBufferSize(std::int64_t samples) {
    document_.editShowOptions([samples](ShowOptions& o) { o.io.bufferSamples = samples; });
    applyAudioIoConfig();
}

// Changes the stored selection and calls no apply; setInput makes the same change through editIo.
void AudioPatch::selectInputDevice(const std::optional<std::string>& id) {
    // An empty id is no device: a stored "" would name a device nobody has.
    document_.editShowOptions(
        [&id](ShowOptions& o) { o.io.primaryInputDeviceId = id && !id->empty() ? id : std::nullopt; });
}

void AudioPatch::autoSpreadPatch() {
    auto options = document_.showOptions();
    // One channel count serves the spread, the clamp and the status line, so the three cannot
    // disagree. Clamping comes after the spread, to bring the finished maps within that same
    // count.
    const std::int64_t n =
        rules::spreadChannelCount(options.io, routing_.detailedOutputDevices(), routing_.primaryOutputChannelCount());
    options.io.autoSpreadStereoPairs(n, options.io.primaryOutputDeviceId);
    options.io.clampToDevice(n);
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    noteIoEdit(false);
    // With n = 8 the line reads "Auto-spread · 8 outs", and outside live mode "Auto-spread · 8
    // outs — Apply to push".
    status_.set("Auto-spread · " + std::to_string(n) + " outs" + (ioPatchLiveMode_ ? "" : " — Apply to push"));
}

void AudioPatch::renameBus(AudioBusId bus, const std::string& name) {
    auto options = document_.showOptions();
    AudioBusChannel channel = options.bus(bus);
    // Trimming only decides whether the name is blank: "   " falls back to the bus title, while "
    // Main " is stored with its spaces.
    channel.name = trimmingWhitespace(name).empty() ? std::string(title(bus)) : name;
    options.setBus(channel);
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    noteIoEdit(false);
}

// Builds the gain table from the stored options, so an edit must reach the document before this
// call or the engine gets the old gains.
void AudioPatch::applyBusGainsToEngine() { routing_.setBusGains(rules::busGainTable(document_.showOptions())); }

void AudioPatch::resetPatchToFactory() {
    auto options = document_.showOptions();
    options.io = rules::factoryIoConfig(options.io, routing_.detailedOutputDevices());
    options.buses = ShowOptions::defaultBuses();
    options.io.ensureMaps();
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    // Marked dirty before the refresh, because the health check reads ioPatchDirty_.
    setIoPatchDirty(true);
    refreshIoHealthWarnings();
    // The apply and its status line run from the event loop, after this call has returned. The
    // QPointer turns null if this object is destroyed first, and the queued call then does
    // nothing.
    QPointer<AudioPatch> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->applyAudioIoConfig();
            self->status_.set("I/O reset to defaults");
        },
        Qt::QueuedConnection);
}

void AudioPatch::savePatchPreset(const std::string& name) {
    auto options = document_.showOptions();
    // The maps and buses are filled in before they are copied, so the preset and the stored
    // options hold the same completed patch. Names are not checked for duplicates: saving one name
    // twice adds two presets.
    options.ensureBuses();
    options.io.ensureMaps();
    AudioPatchPreset preset;
    preset.name = name;
    preset.io = options.io;
    preset.buses = options.buses;
    preset.createdAt = clock_.now();
    // Read before the preset is moved into the list; afterwards it is in a moved-from state.
    options.activePatchPresetId = preset.id;
    options.patchPresets.push_back(std::move(preset));
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    status_.set("Patch preset · " + name);
}

void AudioPatch::loadPatchPreset(const Uuid& id) {
    const auto& presets = document_.showOptions().patchPresets;
    const auto it = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.id == id; });
    // An unknown id leaves the draft, the active preset and the status line untouched.
    if (it == presets.end()) return;
    const std::string name = it->name;
    auto options = document_.showOptions();
    options.io = it->io;
    options.buses = it->buses;
    options.activePatchPresetId = id;
    // Run after the preset's io and buses have replaced the draft's, so gaps in a stored preset
    // are filled too.
    options.ensureBuses();
    options.io.ensureMaps();
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    noteIoEdit(true);
    status_.set("Loaded patch · " + name);
}

void AudioPatch::deletePatchPreset(const Uuid& id) {
    auto options = document_.showOptions();
    // Only the list entry goes; the io and buses loaded from it stay in the draft. The active id
    // is cleared just when it named this preset.
    std::erase_if(options.patchPresets, [&](const auto& p) { return p.id == id; });
    if (options.activePatchPresetId == id) options.activePatchPresetId.reset();
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
}

// ---- health and lines ------------------------------------------------------------------------------------

std::optional<double> AudioPatch::engineHouseRate() const {
    const EngineRouting& routing = routing_;
    double rate = routing.outputRate(false);
    // A rate of 1000 or less counts as no rate. With an output rate of 0 and a stereo rate of
    // 44100 the result is 44100; with both at 0 it is empty.
    if (rate > 1000) return rate;
    rate = routing.stereoRate();
    if (rate > 1000) return rate;
    return std::nullopt;
}

void AudioPatch::refreshIoHealthWarnings() {
    const auto& devices = routing_.detailedOutputDevices();
    const auto& io = document_.showOptions().io;
    // True only while the draft still names the house output recorded in ioReplacedHouse_, by both
    // id and UID. Choosing another output ends the match, and a missing device then marks the
    // patch dirty again.
    const bool appliedAround =
        ioReplacedHouse_ && *ioReplacedHouse_ == std::pair{io.primaryOutputDeviceId, io.primaryOutputDeviceUID};
    const auto health =
        rules::checkIoHealth(io, {&devices, engineHouseRate(), ioPatchDirty_, ioPatchLiveMode_, appliedAround});
    if (health.savedDeviceMissing && !appliedAround) setIoPatchDirty(true);
    assign(ioHealthWarnings_, health.warnings, &AudioPatch::ioHealthWarningsChanged);
    refreshOutputFallbackWarning();
}

void AudioPatch::refreshOutputFallbackWarning() {
    const auto& devices = routing_.detailedOutputDevices();
    // Names are added or updated here and not removed, so a device that has left the list can
    // still be named in the warning.
    for (const auto& d : devices)
        deviceNames_[d.uid] = d.name;
    // While the server is gone its lost standing warning says what there is to say.
    std::string text;
    // Without an applied snapshot, or with the sound server down, the text stays empty. It is
    // still set under the same key, so an earlier fallback text does not linger.
    if (ioAppliedSnapshot_ && routing_.soundServerUp())
        text = rules::fallbackWarning(*ioAppliedSnapshot_, devices, routing_.broadcastDeviceID(),
                                      routing_.monitorDeviceID(), deviceNames_);
    status_.setStandingWarning(kFallbackWarning, std::move(text));
}

// For callers that need a number: 48000 stands in when the engine reports no usable rate. The
// health check takes engineHouseRate itself, where unknown stays distinguishable.
double AudioPatch::engineReportedRate() const { return engineHouseRate().value_or(48000); }

void AudioPatch::refreshDevices() { routing_.refreshDevices(); }

void AudioPatch::sendBusTestTone(AudioBusId bus) {
    routing_.playTestTone(bus, 1.0);
    status_.set("Test · " + document_.showOptions().bus(bus).name);
}

std::string AudioPatch::ioStatusLine() const {
    return rules::ioStatusLine(document_.showOptions().io, routing_.detailedOutputDevices());
}

std::string AudioPatch::patchSummaryLine() const { return rules::patchSummaryLine(document_.showOptions().io); }

} // namespace qv
