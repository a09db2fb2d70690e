// Firing a voice, beat quantize and the transport clock, the decoded start and the streamed start.
//
// How the engine feeds the render thread (all from the main thread; the graph's own hand-offs are
// described in AudioGraphEngine.h):
//  - audio: a decoded voice's own copy of its range (sliced, enveloped, processed and placed here,
//    before scheduling) goes to the player as an immutable shared buffer through the player's bounded
//    command queue; the render thread only reads it and hands it back to the notifier to be freed.
//    A streamed voice hands the player an open file; the graph's stream reader thread reads ahead and
//    the render thread reads the read-ahead ring only.
//  - starts, pauses, stops: player commands on the same queue; sample-accurate starts carry a render-
//    clock sample time computed from the output's last render time.
//  - levels: player volume and pan, mixer output volumes and every effect parameter (EQ bands, time-pitch
//    rate and pitch, reverb preset and mix, bypass flags) are atomics read once per block and ramped.
//  - dynamics settings and a streamed voice's house placement: lock-free mailboxes read at the start
//    of a block (the dynamics unit's own, HousePlacementStage's).
//  - wiring: a changed chain is one graph update batch, published to the render thread as a new
//    immutable render plan.
//  - back from the render thread: segment completions (re-arming a streamed loop) and meter tap buffers
//    arrive on the notifier thread and reach this object only through queued calls.
#include "engine/AudioEngine.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "engine/decode/AudioFileDecoder.h"
#include "engine/decode/AudioFileResolver.h"
#include "engine/dsp/ChannelDSP.h"
#include "engine/dsp/VolumeEnvelope.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/OutputNode.h"
#include "platform/audio/PlayerNode.h"

namespace qv {

namespace {

struct Range {
    double start = 0;
    double end = 0;
};

// The played region in seconds for a file of `duration` seconds.
Range playedRange(const SoundButton& button, double duration) {
    const double markIn = std::isfinite(button.markIn) ? button.markIn : 0.0;
    const double requestedEnd =
        (!button.markOut || !std::isfinite(*button.markOut) || *button.markOut <= 0.05) ? duration : *button.markOut;
    Range r;
    r.start = std::clamp(markIn, 0.0, std::max(duration - 0.01, 0.0));
    r.end = std::max(std::min(duration, requestedEnd), r.start + 0.01);
    return r;
}

std::string voiceTitle(const SoundButton& button) {
    return button.subtitle.empty() ? button.title : button.title + " - " + button.subtitle;
}

} // namespace

// ---- firing ---------------------------------------------------------------------------------------------

void AudioEngine::play(const SoundButton& button, bool multiPlay, std::optional<double> fadeIn,
                       std::optional<double> fadeOutDuration, EndedAction onEnded) {
    if (button.kind != ButtonKind::sound) return;
    const auto path = AudioFileResolver::firePath(button.filePath);
    if (!path) return;

    if (!multiPlay) {
        std::vector<SlotPtr> busy;
        for (const Pool* pool : {&bSlots_, &mSlots_})
            for (const auto& slot : *pool)
                if (slot->busy) busy.push_back(slot);
        if (crossFade_ && !busy.empty()) {
            const double fade = std::max(fadeOutDefault_ > 0 ? fadeOutDefault_ : 0.8, 0.05);
            fadeOut(busy.back()->id, fade);
        } else {
            for (const auto& slot : busy)
                hardStop(*slot, slot->onMonitor);
            isPaused_ = false;
            emit isPausedChanged();
            publishVoices();
        }
    }

    const CueOutputBus bus = button.effects.outputBus;
    const bool useMonitor = bus == CueOutputBus::automatic ? monitorMode_ : bus == CueOutputBus::monitor;
    audio::AudioGraphEngine& engine = useMonitor ? *monitor_ : *broadcast_;
    if (!engine.isRunning()) startQuiet(engine);

    const double delay = multiPlay ? quantizeDelayToBeatGrid() : 0.0;
    const SlotPtr slot = findFreeSlot(useMonitor);
    if (!slot) return;

    if (const auto cached = bufferIfCached(*path)) {
        completeFireOnSlot(slot, button, *path, useMonitor, fadeIn, fadeOutDuration, delay, onEnded, *cached);
        return;
    }
    if (AudioFileDecoder::probeAudioDuration(*path) > kStreamThresholdSeconds) {
        completeFireOnSlotFromFile(slot, button, *path, useMonitor, fadeIn, fadeOutDuration, delay, onEnded);
        return;
    }
    const std::string resolved = *path;
    decodeForFire(resolved, [this, slot, button, resolved, useMonitor, fadeIn, fadeOutDuration, delay,
                             onEnded](std::optional<CachedAudio> decoded) {
        if (decoded && decoded->duration <= kStreamThresholdSeconds) {
            storeInCache(resolved, *decoded);
            if (const SlotPtr voice = reacquireSlot(slot, useMonitor))
                completeFireOnSlot(voice, button, resolved, useMonitor, fadeIn, fadeOutDuration, delay, onEnded,
                                   *decoded);
            return;
        }
        if (const SlotPtr voice = reacquireSlot(slot, useMonitor))
            completeFireOnSlotFromFile(voice, button, resolved, useMonitor, fadeIn, fadeOutDuration, delay, onEnded);
    });
}

AudioEngine::SlotPtr AudioEngine::findFreeSlot(bool useMonitor) {
    const Pool& pool = useMonitor ? mSlots_ : bSlots_;
    auto firstFree = [&]() -> SlotPtr {
        for (const auto& slot : pool)
            if (!slot->busy) return slot;
        return nullptr;
    };
    if (SlotPtr free = firstFree()) return free;
    // Steal: the first busy voice of this engine, house pool listed first.
    for (const Pool* p : {&bSlots_, &mSlots_})
        for (const auto& slot : *p)
            if (slot->busy && slot->onMonitor == useMonitor) {
                hardStop(*slot, useMonitor);
                return firstFree();
            }
    return nullptr;
}

AudioEngine::SlotPtr AudioEngine::reacquireSlot(const SlotPtr& preferred, bool useMonitor) {
    if (preferred && !preferred->busy) return preferred;
    return findFreeSlot(useMonitor);
}

// ---- beat quantize and transport clock ------------------------------------------------------------------

std::optional<double> AudioEngine::transportElapsedSeconds() const {
    const Slot* reference = nullptr;
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool) {
            if (!slot->busy || slot->fading) continue;
            if (!reference || slot->startedAt < reference->startedAt) reference = slot.get();
        }
    if (!reference) return std::nullopt;
    if (const auto seconds = playerClockSeconds(*reference)) return *seconds;
    return std::max(clock_->now().secondsSince1970 - reference->startedAt.secondsSince1970, 0.0);
}

double AudioEngine::quantizeDelayToBeatGrid() const { return peekQuantizeDelay(); }

double AudioEngine::peekQuantizeDelay() const {
    if (!quantizeStack_) return 0;
    const auto elapsed = transportElapsedSeconds();
    if (!elapsed) return 0;
    const double secondsPerBeat = quantizeBPM_ >= 40 ? 60.0 / std::min(quantizeBPM_, 300.0) : 1.5;
    const double beatsPerStep = quantizeBeats_ >= 0.0625 ? quantizeBeats_ : 0.0625;
    const double grid = beatsPerStep * secondsPerBeat;
    const double phase = std::fmod(*elapsed, grid);
    const double delay = grid - phase;
    if (delay < 0.008 || phase < 0.008) return 0;
    return delay;
}

std::optional<audio::AudioTime> AudioEngine::futureHostTime(const audio::AudioGraphEngine& engine,
                                                             double delay) const {
    if (!(delay > 0.001) || !engine.isRunning()) return std::nullopt;
    const auto last = engine.outputNode()->lastRenderTime();
    if (!last || !last->isSampleTimeValid()) return std::nullopt;
    const double rate = engine.sampleRate();
    if (!(rate > 1000)) return std::nullopt;
    const std::int64_t frames = std::max<std::int64_t>(std::llround(delay * rate), 0);
    return audio::AudioTime::atSampleTime(last->sampleTime + frames, rate);
}

// ---- shared voice set-up, start and end -----------------------------------------------------------------

float AudioEngine::setUpVoice(Slot& slot, const SoundButton& button, const std::string& path, bool useMonitor,
                              double start, double end, double sampleRate) {
    slot.onMonitor = useMonitor;
    applyFX(slot, button.effects);
    const float startingVolume = applyVolumeLaw(slot, button.effects);

    slot.player->stop();
    slot.player->reset();
    slot.retainedFile.reset();
    slot.cancelWork();
    if (auto* placement = slot.placementStage()) placement->clearPlacement();

    slot.busy = true;
    slot.buttonId = button.id;
    slot.path = path;
    slot.title = voiceTitle(button);
    slot.markIn = start;
    slot.markOut = end;
    slot.fading = false;
    slot.fadingIn = false;
    slot.isLooping = false;
    slot.startedAt = clock_->now();
    slot.sampleRate = sampleRate;
    return startingVolume;
}

void AudioEngine::startVoice(const SlotPtr& slot, bool useMonitor, double delay, double fadeInLength,
                             float startingVolume) {
    audio::AudioGraphEngine& engine = useMonitor ? *monitor_ : *broadcast_;
    delay = std::max(delay, 0.0);
    const auto when = futureHostTime(engine, delay);
    slot->startedAt = Date{clock_->now().secondsSince1970 + delay};
    const bool fades = fadeInLength > 0.001;
    std::weak_ptr<Slot> weak = slot;

    if (when) {
        if (fades) {
            slot->fadingIn = true;
            slot->player->setVolume(0);
            slot->startWork = clock_->after(delay, [this, weak, startingVolume, fadeInLength] {
                if (const SlotPtr s = weak.lock(); s && s->busy) fadeInSlot(s, startingVolume, fadeInLength);
            });
        } else {
            slot->player->setVolume(startingVolume);
        }
        slot->player->playAt(*when);
    } else if (delay > 0.01) {
        slot->player->setVolume(0);
        slot->startWork = clock_->after(delay, [this, weak, startingVolume, fadeInLength, fades] {
            const SlotPtr s = weak.lock();
            if (!s || !s->busy) return;
            if (fades) {
                s->fadingIn = true;
                fadeInSlot(s, startingVolume, fadeInLength);
            } else {
                s->player->setVolume(startingVolume);
            }
            s->player->play();
        });
    } else if (fades) {
        slot->fadingIn = true;
        slot->player->setVolume(0);
        slot->player->play();
        fadeInSlot(slot, startingVolume, fadeInLength);
    } else {
        slot->player->setVolume(startingVolume);
        slot->player->play();
    }
}

double AudioEngine::endFadeLength(const CueEffects& effects, std::optional<double> fadeOutDuration) const {
    if (fadeOutDuration && *fadeOutDuration > 0.001) return *fadeOutDuration;
    if (effects.fadeOut > 0.001) return effects.fadeOut;
    if (autoFade_) return fadeOutDefault_ >= 0.05 ? fadeOutDefault_ : 0.05;
    return 0;
}

void AudioEngine::armVoiceEnd(const SlotPtr& slot, const Uuid& buttonId, double length, double endFade,
                              double delay, EndedAction onEnded) {
    std::weak_ptr<Slot> weak = slot;
    const double due = std::max(length - endFade, 0.01) + std::max(delay, 0.0);
    slot->endWork = clock_->after(due, [this, weak, buttonId, endFade, onEnded] {
        const SlotPtr s = weak.lock();
        if (!s || !s->busy || s->buttonId != buttonId) return;
        if (endFade > 0.001) fadeOut(s->id, endFade);
        else hardStop(*s, s->onMonitor);
        if (onEnded) onEnded(buttonId);
    });
}

// ---- starting a voice from decoded audio ----------------------------------------------------------------

std::vector<BusSend> AudioEngine::houseSends(const CueEffects& effects) const {
    if (effects.outputBus != CueOutputBus::automatic) return effects.resolvedSends();
    std::vector<BusSend> sends{BusSend{AudioBusId::broadcast, 1.0f}};
    if (effects.busSends) sends.insert(sends.end(), effects.busSends->begin(), effects.busSends->end());
    return sends;
}

void AudioEngine::completeFireOnSlot(const SlotPtr& slot, const SoundButton& button, const std::string& path,
                                     bool useMonitor, std::optional<double> fadeIn,
                                     std::optional<double> fadeOutDuration, double quantizeDelay, EndedAction onEnded,
                                     const CachedAudio& cached) {
    if (!slot || !cached.buffer) return;
    const double sampleRate = cached.sampleRate;
    const Range range = playedRange(button, cached.duration);
    const auto startFrame = std::int64_t(std::floor(sampleRate * range.start));
    const auto endFrame = std::int64_t(std::floor(sampleRate * range.end));
    const auto count = std::uint32_t(std::max<std::int64_t>(endFrame - startFrame, 1));

    const float startingVolume = setUpVoice(*slot, button, path, useMonitor, range.start, range.end, sampleRate);

    std::shared_ptr<audio::PcmBuffer> audio = AudioFileDecoder::sliceBuffer(*cached.buffer, startFrame, count);
    if (!audio) audio = AudioFileDecoder::sliceBuffer(*cached.buffer, 0, std::min(count, cached.buffer->frameLength()));
    if (!audio) {
        std::cout << "Quorvales: slice failed markIn=" << range.start << " markOut=" << range.end
                  << " sr=" << sampleRate << " frames=" << cached.buffer->frameLength() << std::endl;
        slot->busy = false;
        return;
    }

    const CueEffects& fx = button.effects;
    bool enveloped = false;
    if (fx.volumeEnvelope && fx.volumeEnvelope->size() >= 2 &&
        std::any_of(fx.volumeEnvelope->begin(), fx.volumeEnvelope->end(),
                    [](const EnvelopePoint& p) { return p.level < 0.999; })) {
        const auto points = fx.resolvedEnvelope(range.start, range.end);
        applyEnvelopeInPlace(dsp::PcmView{audio->floatChannelData(), audio->channelCount(), audio->frameLength()},
                             points, range.start, sampleRate);
        enveloped = true;
    }

    CueEffects offline = fx;
    if (slot->dynamicsDSP) offline.gateOn = offline.compOn = offline.limiterOn = false;
    if (offline.needsChannelProcess()) {
        dsp::PcmView view{audio->floatChannelData(), audio->channelCount(), audio->frameLength()};
        ChannelDSP::processInPlace(view, offline, sampleRate);
        audio->setFrameLength(std::max<std::uint32_t>(std::min(view.frameLength, audio->frameLength()), 1));
    }

    if (!useMonitor && houseChannelCount_ >= 3) audio = placeOnHouseChannels(audio, houseSends(fx));

    slot->isLooping = button.loop || loopGlobal_;
    slot->player->scheduleBuffer(audio, std::nullopt, audio::ScheduleOptions{slot->isLooping});

    double fadeInLength = 0;
    if (!enveloped) {
        if (fadeIn && *fadeIn > 0.001) fadeInLength = *fadeIn;
        else if (fx.fadeIn > 0.001) fadeInLength = fx.fadeIn;
    }
    const double delay = std::max(quantizeDelay, 0.0);
    startVoice(slot, useMonitor, delay, fadeInLength, startingVolume);

    if (!slot->isLooping) {
        const double length = double(audio->frameLength()) / sampleRate;
        const double endFade = enveloped ? 0.0 : endFadeLength(fx, fadeOutDuration);
        armVoiceEnd(slot, button.id, length, endFade, delay, onEnded);
    }
    publishVoices();
}

// ---- streaming long files -------------------------------------------------------------------------------

void AudioEngine::armSegment(const SlotPtr& slot, std::int64_t startFrame, std::uint32_t frameCount) {
    if (!slot->retainedFile) return;
    std::weak_ptr<Slot> weak = slot;
    std::weak_ptr<audio::AudioFile> file = slot->retainedFile;
    // The completion runs on the graph's notifier thread (which the engine joins before it goes): it only
    // hands over to the main thread.
    auto rearm = [this, weak, file, startFrame, frameCount] {
        QMetaObject::invokeMethod(
            this,
            [this, weak, file, startFrame, frameCount] {
                const SlotPtr s = weak.lock();
                if (!s || !s->busy || !s->isLooping || !s->retainedFile) return;
                if (s->retainedFile != file.lock()) return; // the slot plays another file now
                armSegment(s, startFrame, frameCount);
                if (!s->player->isPlaying()) s->player->play();
            },
            Qt::QueuedConnection);
    };
    slot->player->scheduleSegment(slot->retainedFile, startFrame, frameCount, std::nullopt,
                                  slot->isLooping ? audio::PlayerNode::CompletionHandler(rearm) : nullptr);
}

void AudioEngine::completeFireOnSlotFromFile(const SlotPtr& slot, const SoundButton& button, const std::string& path,
                                             bool useMonitor, std::optional<double> fadeIn,
                                             std::optional<double> fadeOutDuration, double quantizeDelay,
                                             EndedAction onEnded) {
    if (!slot) return;
    setLastFireNote(std::nullopt);
    std::error_code ec;
    audio::AudioError error;
    std::shared_ptr<audio::AudioFile> file;
    if (std::filesystem::exists(path, ec)) file = audio::AudioFile::openForReading(path, &error);
    if (!file && error.code == audio::AudioError::Code::empty) {
        std::cout << "Quorvales: stream empty file " << path << std::endl;
        setLastFireNote("Audio file is empty");
        return;
    }
    if (!file) {
        std::cout << "Quorvales: stream open failed " << path << std::endl;
        setLastFireNote("Could not open audio file for playback");
        return;
    }
    const double sampleRate = file->processingFormat().sampleRate();
    const std::int64_t length = file->length();
    if (!(sampleRate > 1) || length <= 0) {
        std::cout << "Quorvales: stream empty file " << path << std::endl;
        setLastFireNote("Audio file is empty");
        return;
    }

    const Range range = playedRange(button, double(length) / sampleRate);
    const std::int64_t startFrame =
        std::clamp<std::int64_t>(std::int64_t(std::floor(sampleRate * range.start)), 0, std::max<std::int64_t>(length - 1, 0));
    const std::int64_t endFrame =
        std::max(std::min<std::int64_t>(std::int64_t(std::floor(sampleRate * range.end)), length), startFrame + 1);
    const auto frameCount = std::uint32_t(std::min<std::int64_t>(endFrame - startFrame, UINT32_MAX));

    const auto peak = AudioFileDecoder::spotPeak(*file, startFrame, std::uint32_t(std::min(2.0 * sampleRate, double(UINT32_MAX))));
    if (peak && *peak < 0.00001f)
        setLastFireNote("This pad\u2019s file is digital silence \u2014 re-bounce or re-record (bad export from an "
                        "earlier build)");

    const float startingVolume = setUpVoice(*slot, button, path, useMonitor, range.start, range.end, sampleRate);
    slot->retainedFile = file;
    slot->isLooping = button.loop || loopGlobal_;

    // A streamed voice has no copy to place: its chain's placement stage lays it on its buses' channels,
    // with the same matrix a decoded voice is rendered with.
    if (!useMonitor && houseChannelCount_ >= 3)
        if (auto* placement = slot->placementStage()) placement->setPlacement(housePlacement(houseSends(button.effects)));

    armSegment(slot, startFrame, frameCount);
    // A loop keeps one pass queued ahead, so each re-arm lands before the pass playing now ends.
    if (slot->isLooping) armSegment(slot, startFrame, frameCount);

    double fadeInLength = 0;
    if (fadeIn && *fadeIn > 0.001) fadeInLength = *fadeIn;
    else if (button.effects.fadeIn > 0.001) fadeInLength = button.effects.fadeIn;
    const double delay = std::max(quantizeDelay, 0.0);
    startVoice(slot, useMonitor, delay, fadeInLength, startingVolume);

    if (!slot->isLooping)
        armVoiceEnd(slot, button.id, double(frameCount) / sampleRate, endFadeLength(button.effects, fadeOutDuration),
                    delay, onEnded);
    publishVoices();
}

} // namespace qv
