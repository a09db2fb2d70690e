// Bus routing, house channels and placement; the bus test tone.
//
// Two routing modes follow from the house channel count. A stereo house graph (2 channels or fewer)
// reaches the broadcast bus's device channels through the output's channel map, and every house bus
// shares that pair (a test tone re-points it while it sounds). A wide house graph (3 to 64 channels)
// passes engine channel k to device channel k, and each voice is laid onto its buses' channels before
// it plays (HousePlacement: rendered into a decoded voice's copy, or applied by a streamed voice's
// placement stage).
//
// Threads: main thread only. Channel maps reach the render thread through the output stream's own
// hand-off; placement matrices through the placement stage's mailbox.
#include "engine/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/OutputNode.h"
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio/Reverb.h"
#include "platform/audio/VariableRateNode.h"

namespace qv {

namespace {

constexpr double kToneHz = 1000;
constexpr float kToneLevel = 0.25f;
constexpr double kToneRamp = 0.02;     // s of rise and fall
constexpr double kToneEndSlack = 0.05; // s after the tone before its voice is stopped

const std::vector<int> kStereoPair{0, 1};

// A bus mixer's level relative to the master: the table's entry for the bus limited to 0...1, 1 when the
// table has none (NaN counts as 0).
float busMixerGain(const std::map<AudioBusId, float>& table, AudioBusId bus) {
    const auto it = table.find(bus);
    const float g = it != table.end() ? it->second : 1.0f;
    return g > 0 ? std::min(g, 1.0f) : 0.0f;
}

const std::vector<int>& mapOf(const std::map<AudioBusId, std::vector<int>>& maps, AudioBusId bus) {
    const auto it = maps.find(bus);
    return it != maps.end() ? it->second : kStereoPair;
}

std::string statusText(audiohw::Status status) { return std::to_string(std::int32_t(status)); }

} // namespace

// ---- full routing and gains -----------------------------------------------------------------------------

bool AudioEngine::applyFullRouting(std::optional<std::uint32_t> houseDevice, int houseChannelCount,
                                   std::optional<std::uint32_t> monitorDevice,
                                   const std::map<AudioBusId, std::vector<int>>& busMaps,
                                   const std::map<AudioBusId, float>& busGains) {
    setLastRoutingError(std::nullopt);
    busPhysicalMaps_ = busMaps;
    busGainTable_ = busGains;
    broadcastBusGain_ = busMixerGain(busGainTable_, AudioBusId::broadcast);
    monitorBusGain_ = busMixerGain(busGainTable_, AudioBusId::monitor);

    if (houseDevice) {
        if (!applyDevice(houseDevice, *broadcast_)) return false;
        setBroadcastDeviceID(houseDevice);
    }
    if (monitorDevice) {
        if (!applyDevice(monitorDevice, *monitor_)) return false;
        setMonitorDeviceID(monitorDevice);
    }

    const int count = std::clamp(houseChannelCount, 1, engine::HousePlacement::kMaxChannels);
    reconfigureHouseChannels(count);

    const int houseOuts = broadcastDeviceID_ ? channelCount(*broadcastDeviceID_, ChannelScope::output) : count;
    const int monitorOuts = monitorDeviceID_ ? channelCount(*monitorDeviceID_, ChannelScope::output) : 2;
    if (houseChannelCount_ > 2) {
        if (!clearHardwareChannelMap(*broadcast_, std::max(houseOuts, 1))) return false;
    } else if (!applyHardwareChannelMap(*broadcast_, mapOf(busPhysicalMaps_, AudioBusId::broadcast),
                                        std::max(houseOuts, 1))) {
        return false;
    }
    if (!applyHardwareChannelMap(*monitor_, mapOf(busPhysicalMaps_, AudioBusId::monitor), std::max(monitorOuts, 1)))
        return false;
    applyMaster();
    return true;
}

void AudioEngine::setBusGains(const std::map<AudioBusId, float>& gains) {
    busGainTable_ = gains;
    broadcastBusGain_ = busMixerGain(busGainTable_, AudioBusId::broadcast);
    monitorBusGain_ = busMixerGain(busGainTable_, AudioBusId::monitor);
    applyMaster();
}

void AudioEngine::reassertHardwareOutputMaps() {
    const int houseOuts =
        broadcastDeviceID_ ? channelCount(*broadcastDeviceID_, ChannelScope::output) : houseFormat_->channelCount();
    const int monitorOuts = monitorDeviceID_ ? channelCount(*monitorDeviceID_, ChannelScope::output) : 2;
    if (houseOuts <= 2 && houseChannelCount_ >= 3) reconfigureHouseChannels(2);

    // A stored map that no longer fits the device falls back to its first channels, and stays so.
    auto fitted = [this](AudioBusId bus, int outs) {
        std::vector<int> map = mapOf(busPhysicalMaps_, bus);
        const int last = std::max(outs, 1) - 1;
        const bool valid =
            !map.empty() && std::all_of(map.begin(), map.end(), [&](int c) { return c >= 0 && c <= last; });
        if (!valid) {
            map = outs >= 2 ? kStereoPair : std::vector<int>{0};
            busPhysicalMaps_[bus] = map;
        }
        return map;
    };
    const std::vector<int> houseMap = fitted(AudioBusId::broadcast, houseOuts);
    const std::vector<int> monitorMap = fitted(AudioBusId::monitor, monitorOuts);

    if (houseChannelCount_ > 2)
        clearHardwareChannelMap(*broadcast_, std::max(houseOuts, 1));
    else
        applyHardwareChannelMap(*broadcast_, houseMap, std::max(houseOuts, 1));
    applyHardwareChannelMap(*monitor_, monitorMap, std::max(monitorOuts, 1));
    // The master as it stands: a bus mixer left silent by anything else comes back to master x bus gain,
    // and a master the operator put at 0 stays at 0.
    applyMaster();
}

// ---- hardware channel maps ------------------------------------------------------------------------------

bool AudioEngine::applyHardwareChannelMap(audio::AudioGraphEngine& engine, const std::vector<int>& physical,
                                          int deviceOuts) {
    if (!hardware_ || deviceOuts <= 0) {
        setLastRoutingError("Audio output is unavailable");
        return false;
    }
    std::vector<std::int32_t> map(std::size_t(deviceOuts), -1);
    const int engineChannels = engine.channelCount();
    auto put = [&](int device, int channel) {
        if (device >= 0 && device < deviceOuts && channel < engineChannels) map[std::size_t(device)] = channel;
    };
    if (!physical.empty()) {
        put(physical[0], 0);
        if (physical.size() >= 2) put(physical[1], 1);
    }
    const audiohw::Status status = engine.outputNode()->setChannelMap(std::move(map));
    if (status != audiohw::kOk) {
        setLastRoutingError("Could not apply the output channel map (the sound server " + statusText(status) + ")");
        return false;
    }
    return true;
}

bool AudioEngine::clearHardwareChannelMap(audio::AudioGraphEngine& engine, int deviceOuts) {
    if (!hardware_ || deviceOuts <= 0) {
        setLastRoutingError("Audio output is unavailable");
        return false;
    }
    const int through = std::min({deviceOuts, houseFormat_->channelCount(), engine.channelCount()});
    std::vector<std::int32_t> map(std::size_t(deviceOuts), -1);
    for (int d = 0; d < through; ++d)
        map[std::size_t(d)] = d;
    const audiohw::Status status = engine.outputNode()->setChannelMap(std::move(map));
    if (status != audiohw::kOk) {
        setLastRoutingError("Could not clear the output channel map (the sound server " + statusText(status) + ")");
        return false;
    }
    return true;
}

// ---- widening and narrowing the house graph -------------------------------------------------------------

void AudioEngine::reconfigureHouseChannels(int wanted) {
    const int n = std::clamp(wanted, 1, engine::HousePlacement::kMaxChannels);
    if (n == houseChannelCount_ && houseFormat_->channelCount() == n) return;

    hardStopPool(false);
    broadcast_->stop();
    const double houseRate = broadcast_->sampleRate();
    const auto format = audio::AudioFormat::make(houseRate > 1000 ? houseRate : 48000, n);
    // Without a format the graph stays stopped until housekeeping restarts it, on the old pool.
    if (!format) return;

    // The graph is stopped: nothing renders while the old pool goes and the new one is wired.
    for (const auto& slot : bSlots_) {
        broadcast_->disconnectNodeOutput(slot->player);
        const std::vector<std::shared_ptr<audio::AudioNode>> nodes{slot->player,     slot->dynamics, slot->eq,
                                                                   slot->reverbTone, slot->reverb,   slot->placement};
        for (const auto& node : nodes)
            if (node) broadcast_->detach(node);
    }
    broadcast_->disconnectNodeOutput(bBus_);

    houseChannelCount_ = n;
    houseFormat_ = format;
    bSlots_.clear();
    buildPool(bSlots_, *broadcast_, bBus_, *houseFormat_);
    // The bus goes back on the main mixer, or nothing of the house would reach the device.
    broadcast_->connect(bBus_, broadcast_->mainMixerNode());

    startQuiet(*broadcast_);
    installMeter();
    publishVoices();
}

// ---- placement ------------------------------------------------------------------------------------------

engine::HousePlacement AudioEngine::housePlacement(const std::vector<BusSend>& sends) const {
    return engine::makeHousePlacement(sends, busPhysicalMaps_, busGainTable_, houseChannelCount_);
}

std::shared_ptr<audio::PcmBuffer> AudioEngine::placeOnHouseChannels(const std::shared_ptr<audio::PcmBuffer>& source,
                                                                    const std::vector<BusSend>& sends) const {
    return engine::placeBuffer(source, housePlacement(sends));
}

// ---- bus test tone --------------------------------------------------------------------------------------

int AudioEngine::houseDeviceOuts() const {
    return broadcastDeviceID_ ? channelCount(*broadcastDeviceID_, ChannelScope::output) : 2;
}

void AudioEngine::playTestTone(AudioBusId bus, double seconds) {
    const bool onMonitor = bus == AudioBusId::monitor;
    audio::AudioGraphEngine& engine = onMonitor ? *monitor_ : *broadcast_;
    if (!engine.isRunning()) startQuiet(engine);

    const SlotPtr slot = findFreeSlot(onMonitor);
    if (!slot) return;

    // Made at the rate of the output it sounds on.
    const double sr = engine.sampleRate();
    const auto format = audio::AudioFormat::make(sr, 2);
    const double wanted = std::isfinite(seconds) ? seconds * sr : 1.0;
    if (!format || wanted > double(UINT32_MAX)) return;
    const auto frames = std::uint32_t(std::max(wanted, 1.0));
    std::shared_ptr<audio::PcmBuffer> tone = audio::PcmBuffer::make(*format, frames);
    if (!tone || !tone->floatChannelData() || !tone->setFrameLength(frames)) return;
    const auto ramp = std::int64_t(kToneRamp * sr);
    const auto length = std::int64_t(frames);
    float* left = tone->floatChannelData()[0];
    float* right = tone->channelCount() > 1 ? tone->floatChannelData()[1] : nullptr;
    for (std::int64_t i = 0; i < length; ++i) {
        // The fall wins over the rise, so a tone shorter than two ramps still ends at its last frame.
        double e = 1;
        if (i > length - ramp)
            e = double(length - i) / double(std::max<std::int64_t>(ramp, 1));
        else if (i < ramp)
            e = double(i) / double(ramp);
        const float v = float(std::sin(2 * std::numbers::pi * kToneHz * double(i) / sr) * kToneLevel * e);
        left[i] = v;
        if (right) right[i] = v;
    }

    const bool stereoHouse = houseChannelCount_ <= 2;
    if (!onMonitor) {
        if (stereoHouse)
            applyHardwareChannelMap(*broadcast_, mapOf(busPhysicalMaps_, bus), houseDeviceOuts());
        else
            tone = placeOnHouseChannels(tone, {BusSend{bus, 1.0f}});
    }

    slot->player->stop();
    slot->player->reset();
    slot->cancelWork();
    // The tone is placed already: a placement left by the slot's last streamed voice must not move it.
    if (auto* placement = slot->placementStage()) placement->clearPlacement();
    const Uuid toneId = Uuid::random();
    slot->busy = true;
    slot->listedVoice = ++slot->voice;
    slot->carriedFrom.reset();
    slot->buttonId = toneId;
    slot->button.reset();
    slot->title = "Test \u00b7 " + std::string(title(bus));
    slot->path.clear();
    slot->markIn = 0;
    slot->markOut = double(frames) / sr;
    slot->baseVolume = 1.0f;
    slot->onMonitor = onMonitor;
    slot->fading = false;
    slot->fadingIn = false;
    slot->isLooping = false;
    slot->startedAt = clock_->now();
    slot->sampleRate = sr;

    const auto gain = busGainTable_.find(bus);
    slot->player->setVolume(transport_.masterVolume * (gain != busGainTable_.end() ? gain->second : 1.0f));
    slot->player->scheduleBuffer(tone);
    slot->player->play();

    if (!onMonitor && stereoHouse) {
        testTones_.push_back(TestToneVoice{slot, toneId, bus});
        if (!testToneWatch_) {
            testToneWatch_ = true;
            connect(this, &AudioEngine::voicesChanged, this, [this] { testToneVoicesChanged(); });
        }
    }

    std::weak_ptr<Slot> weak = slot;
    slot->endWork = clock_->after(double(frames) / sr + kToneEndSlack, [this, weak, toneId] {
        const SlotPtr s = weak.lock();
        if (s && s->busy && s->buttonId == toneId) hardStop(*s, s->onMonitor);
    });
    publishVoices();
}

void AudioEngine::testToneVoicesChanged() {
    // However a tone's voice ends (its own end, stop all, a hard stop, a stolen slot, a device change),
    // the voice list is published: the house map then goes back to the broadcast bus's channels, or to
    // the bus of a tone still sounding.
    bool ended = false;
    std::erase_if(testTones_, [&](const TestToneVoice& tone) {
        const SlotPtr s = tone.slot.lock();
        const bool gone = !s || !s->busy || s->buttonId != tone.id;
        ended = ended || gone;
        return gone;
    });
    // A house device that is gone has no channels to map; the move to a living one fits the maps anew.
    const int outs = houseDeviceOuts();
    if (!ended || houseChannelCount_ > 2 || outs <= 0) return;
    const AudioBusId bus = testTones_.empty() ? AudioBusId::broadcast : testTones_.back().bus;
    applyHardwareChannelMap(*broadcast_, mapOf(busPhysicalMaps_, bus), outs);
}

} // namespace qv
