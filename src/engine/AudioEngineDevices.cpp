// Device discovery and hot-plug; device assignment, sample rate and buffer size.
//
// Threads: every published list, id and flag below is written on the main thread. Enumeration reads the
// hardware on the device queue ("quorvales.audio.devicenotes") after a debounce on the engine clock, and
// its result comes back as a queued call that is applied only if no newer refresh was asked for since.
// The hardware's device-list listener runs on the backend's listener thread and only posts to the main
// thread (DeviceNoteRelay), where the store's handler decides what to refresh.
#include "engine/AudioEngine.h"

#include <QCollator>
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/core/VoiceShift.h"
#include "engine/decode/AudioFileDecoder.h"
#include "engine/decode/DecodedAudioCache.h"
#include "engine/devices/DeviceNoteRelay.h"
#include "engine/routing_policy/OutputDeviceResolver.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/OutputNode.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio/TimePitchStream.h"
#include "platform/core/OffMainThread.h"

namespace qv {

namespace {

constexpr double kCachedListFresh = 0.35;   // s: a list younger than this is republished, not re-read
constexpr double kFirstRefreshDelay = 0.05; // s
constexpr double kEmptyRetryDelay = 1.0;    // s
constexpr int kEmptyRetries = 3;
// A voice that goes on after its output changed rate: what is left of it shorter than this ends it
// instead, and it comes in again over this fade (s).
constexpr double kRefireShortest = 0.02;
constexpr double kRefireFadeIn = 0.005;
// s after a sound server is back during which the devices House and Monitor played on are still looked
// for by name (a server loads its sinks one by one).
constexpr double kServerDevicesGrace = 10.0;

// The device's record while it is alive; nothing for an unknown or dead device, or without hardware.
std::optional<audiohw::DeviceInfo> aliveInfo(audiohw::AudioHardware* hardware, std::uint32_t device) {
    auto info = hardware ? hardware->deviceInfo(device) : std::nullopt;
    if (!info || !info->alive) return std::nullopt;
    return info;
}

bool isAlive(audiohw::AudioHardware* hardware, std::uint32_t device) { return aliveInfo(hardware, device).has_value(); }

} // namespace

// ---- enumeration (any thread) ---------------------------------------------------------------------------

std::vector<AudioDeviceInfo> AudioEngine::enumerateDevices(audiohw::AudioHardware& hardware) {
    const auto defaultOut = hardware.defaultOutputDevice();
    const auto defaultIn = hardware.defaultInputDevice();
    std::vector<AudioDeviceInfo> list;
    for (const audiohw::DeviceId id : hardware.devices()) {
        const auto info = hardware.deviceInfo(id);
        if (!info || !info->alive) continue;
        const int outs = std::max(info->outputChannels, 0);
        const int ins = std::max(info->inputChannels, 0);
        if (outs == 0 && ins == 0) continue;
        AudioDeviceInfo d;
        d.id = std::to_string(id);
        d.uid = info->uid.empty() ? std::string(kServerIndexUidPrefix) + d.id : info->uid;
        d.name = info->name.empty() ? "Device " + d.id : info->name;
        d.driver = AudioDriverKind::soundServer;
        d.inputChannelCount = ins;
        d.outputChannelCount = outs;
        d.isDefault = outs > 0 ? defaultOut == id : defaultIn == id;
        d.maxSampleRate = 48000;
        d.apiDetail = "the sound server";
        list.push_back(std::move(d));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&](const AudioDeviceInfo& a, const AudioDeviceInfo& b) {
        return collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
    });
    return list;
}

int AudioEngine::channelCount(std::uint32_t device, ChannelScope scope) const {
    const auto info = aliveInfo(hardware_.get(), device);
    if (!info) return 0;
    return std::max(scope == ChannelScope::output ? info->outputChannels : info->inputChannels, 0);
}

// ---- refresh, debounce, ingest (main thread) ------------------------------------------------------------

void AudioEngine::refreshDevices() {
    const double now = clock_->uptime();
    if (!lastDeviceEnum_.empty()) {
        const bool fresh = now - lastDeviceEnumAt_ < kCachedListFresh;
        ingestDevices(lastDeviceEnum_, false);
        if (fresh) return;
    }
    if (!devicesBusy_) scheduleHotplugRefresh([] {}, kFirstRefreshDelay);
}

void AudioEngine::scheduleHotplugRefresh(std::function<void()> completion, double delay) {
    if (deviceRefreshItem_) deviceRefreshItem_->cancel();
    const std::int64_t generation = ++deviceEnumGeneration_;
    setDevicesBusy(true);
    deviceRefreshItem_ = clock_->after(delay, [this, generation, completion = std::move(completion)] {
        if (!hardware_ || !deviceNoteQueue_) return;
        // The engine empties this queue before anything else when it goes, so `this` outlives the work.
        deviceNoteQueue_->post([this, hardware = hardware_, generation, completion] {
            auto devices = enumerateDevices(*hardware);
            QMetaObject::invokeMethod(
                this,
                [this, generation, completion, devices = std::move(devices)] {
                    if (generation != deviceEnumGeneration_) return; // a newer refresh supersedes this one
                    ingestDevices(devices, true);
                    returnToServerDevices();
                    adoptAliveOutputsIfNeeded();
                    if (completion) completion();
                },
                Qt::QueuedConnection);
        });
    });
}

void AudioEngine::settleDeviceWork() {
    if (deviceNoteQueue_) deviceNoteQueue_->waitUntilIdle();
    QCoreApplication::sendPostedEvents(this);
}

void AudioEngine::ingestDevices(const std::vector<AudioDeviceInfo>& devices, bool allowRetry) {
    lastDeviceEnum_ = devices;
    lastDeviceEnumAt_ = clock_->uptime();

    std::vector<AudioDeviceInfo> outputs;
    std::vector<AudioDeviceInfo> inputs;
    for (const auto& d : devices) {
        if (d.outputChannelCount > 0) outputs.push_back(d);
        if (d.inputChannelCount > 0) inputs.push_back(d);
    }

    if (outputs.empty() && !outputDevices_.empty()) {
        // The hardware reports no outputs for a moment while some were known: keep the lists.
        setDevicesBusy(true);
        if (allowRetry && ++emptyDeviceStreak_ <= kEmptyRetries) scheduleHotplugRefresh([] {}, kEmptyRetryDelay);
        return;
    }

    emptyDeviceStreak_ = 0;
    setDevicesBusy(false);
    if (detailedOutputDevices_ != outputs) {
        detailedOutputDevices_ = std::move(outputs);
        emit detailedOutputDevicesChanged();
    }
    if (detailedInputDevices_ != inputs) {
        detailedInputDevices_ = std::move(inputs);
        emit detailedInputDevicesChanged();
    }

    std::vector<OutputDevice> pickers;
    for (const auto& d : detailedOutputDevices_)
        if (const auto id = d.deviceID()) pickers.push_back(OutputDevice{*id, d.name});
    if (outputDevices_ != pickers) {
        outputDevices_ = std::move(pickers);
        emit outputDevicesChanged();
    }

    // Until routing names a device, a graph's id is the listed device it already plays on (the default it
    // started on): naming another would make a later choice of that one look done when it is not.
    const auto playingOn = [this](const audio::AudioGraphEngine& graph) -> std::optional<std::uint32_t> {
        const auto d = graph.outputNode()->device();
        if (!d) return std::nullopt;
        const bool listed = std::any_of(outputDevices_.begin(), outputDevices_.end(),
                                        [&](const OutputDevice& o) { return o.id == *d; });
        return listed ? std::optional<std::uint32_t>(std::uint32_t(*d)) : std::nullopt;
    };
    if (!broadcastDeviceID_ && !outputDevices_.empty())
        setBroadcastDeviceID(playingOn(*broadcast_).value_or(outputDevices_.front().id));
    if (!monitorDeviceID_ && !outputDevices_.empty())
        setMonitorDeviceID(playingOn(*monitor_).value_or(outputDevices_.size() >= 2 ? outputDevices_[1].id
                                                                                    : outputDevices_.front().id));
}

// ---- hot-plug listener and fallback (main thread) -------------------------------------------------------

void AudioEngine::installDeviceChangeListener(std::function<void()> handler) {
    deviceChangeHandler_ = std::move(handler);
}

// From construction on, so a server that goes is followed whether or not a handler is installed.
void AudioEngine::listenToDevices() {
    if (!hardware_) return;
    soundServerUp_ = hardware_->serverReachable();
    auto relay = std::make_shared<engine::DeviceNoteRelay>(this, [this] { deviceListChanged(); });
    deviceNoteLink_ = engine::DeviceNoteRelay::link(relay);
    hardware_->addDeviceListListener([relay] { relay->post(); });
}

void AudioEngine::deviceListChanged() {
    // While the server is away or its devices are coming back, the lists say nothing the handler (the
    // patch's health and its status lines) should act on: the engine settles them itself.
    if (followSoundServer() || !soundServerUp_) return;
    const bool awaited = clock_->uptime() <= returnUntil_ && (returnUids_[0] || returnUids_[1]);
    if (deviceChangeHandler_)
        deviceChangeHandler_(); // its refresh ends in returnToServerDevices as every refresh does
    else if (awaited)
        scheduleHotplugRefresh([] {}, kFirstRefreshDelay);
}

bool AudioEngine::followSoundServer() {
    const bool reachable = hardware_->serverReachable();
    if (soundServerReturning_) {
        if (!reachable)
            soundServerReturning_ = false; // lost again before its list was in
        else
            scheduleHotplugRefresh([] {}, kFirstRefreshDelay);
        return true;
    }
    if (reachable == soundServerUp_) return false;
    if (!reachable) {
        // The names, not the numbers: a new server numbers its devices afresh.
        const auto uidOf = [this](std::optional<std::uint32_t> id) -> std::optional<std::string> {
            for (const auto& d : detailedOutputDevices_)
                if (id && d.deviceID() == id) return d.uid;
            return std::nullopt;
        };
        returnUids_[0] = uidOf(broadcastDeviceID_);
        returnUids_[1] = uidOf(monitorDeviceID_);
        // Nothing renders without a server: voices left would show as playing in silence.
        hardStopPool(false);
        hardStopPool(true);
        publishVoices();
        soundServerUp_ = false;
        emit soundServerChanged();
        return true;
    }
    soundServerReturning_ = true;
    scheduleHotplugRefresh([] {}, kFirstRefreshDelay);
    return true;
}

void AudioEngine::returnToServerDevices() {
    // The lists keep what was known while a listing has no outputs: the newest listing itself tells.
    const bool listed = std::any_of(lastDeviceEnum_.begin(), lastDeviceEnum_.end(),
                                    [](const AudioDeviceInfo& d) { return d.outputChannelCount > 0; });
    const bool cameBack = soundServerReturning_ && listed && hardware_->serverReachable();
    if (cameBack) {
        soundServerReturning_ = false;
        soundServerUp_ = true;
        returnUntil_ = clock_->uptime() + kServerDevicesGrace;
    }
    if (!soundServerUp_ || clock_->uptime() > returnUntil_) return;
    bool moved = false;
    for (const bool monitor : {false, true}) {
        auto& uid = returnUids_[monitor ? 1 : 0];
        if (!uid) continue;
        const auto found = std::find_if(detailedOutputDevices_.begin(), detailedOutputDevices_.end(),
                                        [&](const AudioDeviceInfo& d) { return d.uid == *uid; });
        if (found == detailedOutputDevices_.end()) continue;
        uid.reset();
        // Always chosen again, also under the same number: the graph's stream went with the old server.
        const auto id = found->deviceID();
        if (!applyDevice(id, monitor ? *monitor_ : *broadcast_)) continue;
        if (monitor)
            setMonitorDeviceID(id);
        else
            setBroadcastDeviceID(id);
        moved = true;
    }
    if (moved) reassertHardwareOutputMaps();
    // Said once House and Monitor are on what of theirs the list holds already.
    if (cameBack) emit soundServerChanged();
}

void AudioEngine::adoptAliveOutputsIfNeeded() {
    std::vector<RoutingDeviceDescriptor> living;
    for (const auto& d : detailedOutputDevices_) {
        const auto id = d.deviceID();
        if (id && isAlive(hardware_.get(), *id)) living.push_back(RoutingDeviceDescriptor{d.id, d.uid, d.isDefault});
    }
    if (living.empty()) return;
    auto isLiving = [&](std::uint32_t id) {
        return std::any_of(living.begin(), living.end(),
                           [&](const RoutingDeviceDescriptor& d) { return parseDeviceNumber(d.numericID) == id; });
    };

    // Nothing saved to look for: the system default among the living devices, else the first of them.
    const auto resolution = OutputDeviceResolver::resolve(std::nullopt, std::nullopt, living);
    const auto fallback = resolution.device ? parseDeviceNumber(resolution.device->numericID) : std::nullopt;

    bool moved = false;
    if (broadcastDeviceID_ && !isLiving(*broadcastDeviceID_) && fallback) {
        if (applyDevice(fallback, *broadcast_)) {
            setBroadcastDeviceID(fallback);
            moved = true;
        }
    }
    if (monitorDeviceID_ && monitorDeviceID_ != broadcastDeviceID_ && !isLiving(*monitorDeviceID_) &&
        broadcastDeviceID_ && isAlive(hardware_.get(), *broadcastDeviceID_)) {
        if (applyDevice(broadcastDeviceID_, *monitor_)) {
            setMonitorDeviceID(broadcastDeviceID_);
            moved = true;
        }
    }
    // The channel maps were made for the vanished device (a pair beyond the new device's channels would
    // play into nothing): fit them to the device the engines play on now.
    if (moved) reassertHardwareOutputMaps();
}

int AudioEngine::primaryOutputChannelCount() const {
    if (broadcastDeviceID_)
        for (const auto& d : detailedOutputDevices_)
            if (d.deviceID() == broadcastDeviceID_) return int(std::max<std::int64_t>(d.outputChannelCount, 1));
    if (!detailedOutputDevices_.empty()) return int(detailedOutputDevices_.front().outputChannelCount);
    return 2;
}

// ---- assignment, rate, buffer size (main thread) --------------------------------------------------------

bool AudioEngine::applyDevice(std::optional<std::uint32_t> device, audio::AudioGraphEngine& engine) {
    if (!device) {
        setLastRoutingError("No audio output device was selected");
        return false;
    }
    if (!isAlive(hardware_.get(), *device)) {
        setLastRoutingError("Output device is gone");
        return false;
    }
    // The engine's voices stop before the engine does, so none is left holding a half-played block.
    hardStopPool(&engine == monitor_.get());
    engine.stop();
    const audiohw::Status status = engine.outputNode()->setDevice(*device);
    startQuiet(engine);
    publishVoices();
    if (status != audiohw::kOk) {
        setLastRoutingError("Could not select the audio output device (the sound server " +
                            std::to_string(std::int32_t(status)) + ")");
        return false;
    }
    return engine.isRunning();
}

bool AudioEngine::setDeviceSampleRate(double rate, std::uint32_t device) {
    // A device that is gone cannot take the rate: saying it did would hide a failed apply.
    const auto info = aliveInfo(hardware_.get(), device);
    if (!info) return false;
    if (std::abs(info->nominalSampleRate - rate) < 1.0) return true;
    return hardware_->setNominalSampleRate(device, rate) == audiohw::kOk;
}

bool AudioEngine::setDeviceBufferFrames(std::uint32_t frames, std::uint32_t device) {
    const auto info = aliveInfo(hardware_.get(), device);
    if (!info) return false;
    if (info->bufferFrameSize == frames) return true;
    return hardware_->setBufferFrameSize(device, frames) == audiohw::kOk;
}

// ---- an output whose rate changes (main thread) ----------------------------------------------------------

double AudioEngine::outputRate(bool monitor) const { return (monitor ? monitor_ : broadcast_)->sampleRate(); }

void AudioEngine::followGraphRate(bool monitor) {
    const double rate = outputRate(monitor);
    const double before = std::exchange(followedRate_[monitor ? 1 : 0], rate);
    if (before == rate) return;
    if (!monitor) {
        if (const auto stereo = audio::AudioFormat::make(rate, 2)) {
            stereoFormat_ = stereo;
            bufferCache_->retarget(*stereo);
        }
        if (const auto house = audio::AudioFormat::make(rate, houseChannelCount_)) houseFormat_ = house;
    }
    // Every voice of the graph falls silent before a block renders at the new rate (its audio was made for
    // the old one and would play at the wrong speed), and goes on where it was once its audio is made for
    // the new one.
    const PublishOnce publication(*this);
    for (const auto& slot : monitor ? mSlots_ : bSlots_)
        if (slot->busy) carryAcrossRate(slot, before, rate);
}

void AudioEngine::carryAcrossRate(const SlotPtr& slotPtr, double before, double rate) {
    Slot& slot = *slotPtr;
    const Slot::Source& source = slot.source;
    if (!slot.button || !(before > 0) || !(source.rate > 0) || (!source.buffer && !source.make && !source.file)) {
        hardStop(slot, slot.onMonitor); // a test tone, or a voice with nothing to go on from
        return;
    }
    // Where it is, in seconds of its range: where the last block rendered at the old rate left it (or, carried
    // already, where it was to go on).
    const double at = slot.carriedFrom
                          ? *slot.carriedFrom
                          : std::max(engine::inputFrameAt(slot.timeline, playerFrameNow(slot)), 0.0) / before;
    const double length = double(source.count) / source.rate;
    // What is left is too short to be heard again: the voice has got to its end.
    if (!slot.isLooping && length - at < kRefireShortest) {
        reachEnd(slot, 0);
        return;
    }
    // The player drops what it had; its level, the fade that moves it and the voice's end stay with the
    // slot. A new number makes every completion of the old audio pass it by.
    slot.player->stop();
    for (engine::WorkItemPtr* work : {&slot.endWork, &slot.shiftWork}) {
        if (*work) (*work)->cancel();
        work->reset();
    }
    ++slot.voice;
    slot.carriedFrom = at;
    const std::uint64_t voice = slot.voice;
    const std::weak_ptr<Slot> weak = slotPtr;
    if (source.file) {
        // Read on at the new rate by the stream reader: nothing to make first. Not from in here, where the
        // stream is still being started.
        QMetaObject::invokeMethod(
            this, [this, weak, voice] { resumeCarried(weak, voice, nullptr); }, Qt::QueuedConnection);
        return;
    }
    offMainThread(
        this,
        [source = source, rate]() -> std::shared_ptr<const audio::PcmBuffer> {
            auto buffer = source.buffer;
            std::int64_t first = source.first, count = source.count;
            if (!buffer && source.make) {
                buffer = source.make();
                first = 0;
                count = buffer ? buffer->frameLength() : 0;
            }
            if (!buffer || count <= 0) return nullptr;
            return AudioFileDecoder::resampleRange(*buffer, first, std::uint32_t(count), rate);
        },
        [this, weak, voice](std::shared_ptr<const audio::PcmBuffer> made) {
            resumeCarried(weak, voice, std::move(made));
        });
}

void AudioEngine::resumeCarried(const std::weak_ptr<Slot>& weak, std::uint64_t voice,
                                std::shared_ptr<const audio::PcmBuffer> made) {
    const SlotPtr slotPtr = weak.lock();
    if (!slotPtr || !slotPtr->busy || slotPtr->voice != voice || !slotPtr->carriedFrom) return;
    Slot& slot = *slotPtr;
    const PublishOnce publication(*this);
    const double rate = (slot.onMonitor ? *monitor_ : *broadcast_).sampleRate();
    const double at = *slot.carriedFrom;
    const engine::VoiceShift shift = slot.wantedShift;
    Slot::Source& source = slot.source;
    if (made) {
        source = Slot::Source{made, true, nullptr, 0, made->frameLength(), rate, {}};
        slot.sampleRate = rate;
    }
    const double length = source.count > 0 ? double(source.count) / source.rate : 0;
    const double into = slot.isLooping && length > 0 ? std::fmod(at, length) : at;
    const auto offset =
        std::clamp<std::int64_t>(std::llround(into * source.rate), 0, std::max<std::int64_t>(source.count - 1, 0));
    const audio::PlayerNode::CompletionHandler completion = slot.isLooping ? nullptr : endWhenPlayed(slotPtr);
    bool scheduled = false;
    if (!made && !source.file) {
        scheduled = false; // its decoded audio could not be made for the new rate
    } else if (made && shift.identity()) {
        scheduled = slot.player->scheduleBuffer(
            made, std::nullopt,
            audio::ScheduleOptions{slot.isLooping, 0, std::uint32_t(source.count), std::uint32_t(offset)}, completion);
    } else if (auto stream = audio::TimePitchStream::make({source.buffer, source.buffer ? nullptr : source.file,
                                                           source.first, source.count, slot.isLooping, offset},
                                                          shift.rate, shift.cents, rate)) {
        scheduled = slot.player->scheduleStream(std::move(stream), std::nullopt, completion);
    }
    if (!scheduled) {
        std::cout << "Quorvales: \"" << slot.title << "\" could not go on at its output's new rate" << std::endl;
        hardStop(slot, slot.onMonitor);
        return;
    }
    slot.carriedFrom.reset();
    slot.playingShift = shift;
    slot.timeline = {engine::ShiftPoint{0, at * rate, double(shift.rate)}};
    slot.rendered = false;
    slot.renderedFrom = -1;
    if (!transport_.paused) slot.player->play();
    // The end comes where it was to come: an end fade that is due by then begins at once, over what is left.
    if (!slot.isLooping && !slot.fading) {
        const double left = (length - at) / double(shift.rate);
        if (slot.endFade > 0.001 && left <= slot.endFade)
            reachEnd(slot, std::max(left, 0.01));
        else
            armVoiceEnd(slotPtr, left, slot.endFade, 0, std::move(slot.onEnded));
    }
    // In at its level over a moment, unless a fade moves it already.
    if (slot.busy && !slot.fadeTimer) {
        const float level = slot.player->volume();
        slot.fadingIn = true;
        slot.player->setVolume(0);
        fadeInSlot(slotPtr, level, kRefireFadeIn);
    }
    // A long file at a rate and pitch takes its segments at the new rate once they are there.
    if (slot.busy && source.file && !shift.identity()) joinSegments(slotPtr);
    publishVoices();
}

} // namespace qv
