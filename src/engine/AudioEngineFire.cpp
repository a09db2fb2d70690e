// Firing a voice, beat quantize and the transport clock, the start and end of a voice, the decoded start.
//
// How the engine feeds the render thread (all from the main thread; the graph's own hand-offs are
// described in AudioGraphEngine.h):
//  - audio: a decoded voice schedules its range of the cached buffer, shared and immutable, through the
//    player's bounded command queue (a voice with an envelope or offline processing schedules its own
//    processed copy instead); the render thread only reads it and hands it back to the notifier.
//    A streamed voice hands the player segment streams opened and read ahead on the cache queue; the
//    graph's stream readers read on and the render thread reads the read-ahead rings only. A voice with a
//    rate or pitch plays its range of the cached audio rendered ahead at that shift, or (until that is
//    rendered, for a streamed file, and after a live change) a stream the stream readers shift.
//  - starts, pauses, stops: player commands on the same queue; sample-accurate starts carry a render-
//    clock sample time computed from the output's last render time.
//  - levels: player volume and pan, mixer output volumes and every effect parameter (EQ bands, reverb
//    preset and mix, bypass flags) are atomics read once per block and ramped.
//  - dynamics settings and a streamed voice's house placement: lock-free mailboxes read at the start
//    of a block (the dynamics unit's own, HousePlacementStage's).
//  - wiring: a changed chain is one graph update batch, published to the render thread as a new
//    immutable render plan.
//  - back from the render thread: completions (a voice's last frame played, a streamed loop's pass to
//    re-arm) and meter tap buffers arrive on the notifier thread and reach this object only through
//    queued calls.
#include "engine/AudioEngine.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/core/PlayedRange.h"
#include "engine/decode/AudioFileDecoder.h"
#include "engine/decode/AudioFileResolver.h"
#include "engine/decode/DecodedAudioCache.h"
#include "engine/decode/FireLookupMemo.h"
#include "engine/dsp/ChannelDSP.h"
#include "engine/dsp/VolumeEnvelope.h"
#include "model/CueKind.h"
#include "model/TextTrim.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/OutputNode.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio/TimePitchStream.h"

namespace qv {

namespace {

// Once due, an end fade waits for the voice's own clock, checked this often: a voice that played slower
// than the wall clock (it waited for its file, it was paused, a live change of rate slowed it) fades out when
// its audio gets there. Seconds.
constexpr double kEndFadeRecheck = 0.05;
constexpr double kEndFadeSlack = 0.01;

std::string voiceTitle(const SoundButton& button) {
    return button.subtitle.empty() ? button.title : button.title + " - " + button.subtitle;
}

/// A voice's own copy of its audio, changed before it plays: its envelope and its offline processing. It
/// reads the effects where they are; a copy made later holds effects of its own.
struct ProcessedCopy {
    const CueEffects& fx;
    const CueEffects& offline;
    bool enveloped, processed;
    engine::PlayedRange range;
    double sampleRate;

    /// `count` frames of `from` from `at`; `envelopeRate` is the rate of those frames on the file's timeline.
    std::shared_ptr<audio::PcmBuffer> make(const std::shared_ptr<const audio::PcmBuffer>& from, std::uint32_t at,
                                           std::uint32_t count, double envelopeRate) const {
        const std::shared_ptr<audio::PcmBuffer> copy = from->copyFrames(at, count);
        if (!copy) return nullptr;
        if (enveloped)
            applyEnvelopeInPlace(dsp::PcmView{copy->floatChannelData(), copy->channelCount(), copy->frameLength()},
                                 fx.resolvedEnvelope(range.start, range.end), range.start, envelopeRate);
        if (processed) {
            dsp::PcmView view{copy->floatChannelData(), copy->channelCount(), copy->frameLength()};
            ChannelDSP::processInPlace(view, offline, sampleRate);
            copy->setFrameLength(std::max<std::uint32_t>(std::min(view.frameLength, copy->frameLength()), 1));
        }
        return copy;
    }
};

} // namespace

// ---- firing ---------------------------------------------------------------------------------------------

void AudioEngine::play(const SoundButton& button, bool multiPlay, std::optional<double> fadeIn,
                       std::optional<double> fadeOutDuration, EndedAction onEnded, FailedAction onFailed) {
    if (!playsAudio(button.kind)) return;
    const PublishOnce publication(*this);
    const std::string stored = button.filePath ? trimmingWhitespace(*button.filePath) : std::string();
    if (stored.empty()) return;
    // The main thread asks the disk nothing here: what the last look-up found decides at once; a file not
    // looked up yet is looked up by the read below, and nothing sounding is stopped for it before that
    // read says it plays.
    const AudioFileResolver::FireLookup* known = fileMemo_->find(stored);
    const CueOutputBus bus = button.effects.outputBus;
    bool useMonitor = bus == CueOutputBus::automatic ? transport_.monitorMode : bus == CueOutputBus::monitor;
    SlotPtr slot;
    if (known) {
        std::optional<CachedAudio> cachedAudio;
        if (known->path) cachedAudio = bufferCache_->bufferIfCached(*known->path, known->identity);
        if (!cachedAudio && failForLookup(*known, onFailed)) return;
        useMonitor = takeOutput(button, multiPlay);
        // Decoded for another rate (the monitor's output runs at its own, or the house changed since): the
        // file is made ready again at this output's.
        if (cachedAudio && cachedAudio->sampleRate != outputRate(useMonitor)) cachedAudio.reset();
        const double delay = multiPlay ? quantizeDelayToBeatGrid() : 0.0;
        slot = findFreeSlot(useMonitor);
        if (!slot) return;
        if (cachedAudio) {
            completeFireOnSlot(slot, button, *known->path, useMonitor, fadeIn, fadeOutDuration, delay, onEnded,
                               *cachedAudio);
            return;
        }
    }
    readyFire(stored, button, useMonitor,
              [this, slot, button, stored, useMonitor, multiPlay, fadeIn, fadeOutDuration, onEnded, onFailed,
               wasKnown = known != nullptr, epoch = fireEpoch_](ReadiedFire ready) {
                  const PublishOnce publication(*this);
                  if (!ready.log.empty()) std::cout << ready.log << std::endl;
                  learnFromRead(stored, ready);
                  const std::string resolved = ready.lookup && ready.lookup->path ? *ready.lookup->path : stored;
                  if (ready.decoded) storeInCache(resolved, *ready.decoded);
                  if (epoch != fireEpoch_) return; // stopped while the file was read
                  if (ready.lookup && failForLookup(*ready.lookup, onFailed)) return;
                  // The output changed rate while the file was read: it is read again for the rate it has now. A
                  // read that failed or was given up is not tried again.
                  if ((ready.decoded || ready.stream) && ready.rate != outputRate(useMonitor)) {
                      play(button, multiPlay, fadeIn, fadeOutDuration, onEnded, onFailed);
                      return;
                  }
                  if (!ready.decoded && !ready.stream) {
                      if (!ready.failure.log.empty()) std::cout << ready.failure.log << std::endl;
                      if (!ready.failure.note.empty()) setLastFireNote(ready.failure.note);
                      if (onFailed) onFailed(ready.failure.reason);
                      return;
                  }
                  if (!wasKnown) takeOutput(button, multiPlay);
                  // The beat grid is read when the voice can start, not when it was asked for.
                  const double delay = multiPlay ? quantizeDelayToBeatGrid() : 0.0;
                  const SlotPtr voice = reacquireSlot(slot, useMonitor);
                  if (!voice) return;
                  if (ready.decoded)
                      completeFireOnSlot(voice, button, resolved, useMonitor, fadeIn, fadeOutDuration, delay, onEnded,
                                         *ready.decoded);
                  else
                      completeFireOnSlotFromFile(voice, button, resolved, useMonitor, fadeIn, fadeOutDuration, delay,
                                                 onEnded, std::move(*ready.stream));
              });
}

bool AudioEngine::failForLookup(const AudioFileResolver::FireLookup& found, const FailedAction& onFailed) {
    if (!found.path) {
        // Told from the file's status alone (a pipe or a device is never opened): a path to no file, a
        // folder or an empty file.
        if (onFailed && found.problem) onFailed(found.why);
        return true;
    }
    if (!found.problem) return false;
    const bool empty = found.problem->code == audio::AudioError::Code::empty;
    std::cout << (empty ? "Quorvales: stream empty file " : "Quorvales: stream open failed ") << *found.path
              << std::endl;
    setLastFireNote(empty ? "Audio file is empty" : "Could not open audio file for playback");
    if (onFailed) onFailed(found.why);
    return true;
}

bool AudioEngine::takeOutput(const SoundButton& button, bool multiPlay) {
    if (!multiPlay) {
        std::vector<SlotPtr> busy;
        for (const Pool* pool : {&bSlots_, &mSlots_})
            for (const auto& slot : *pool)
                if (slot->busy) busy.push_back(slot);
        if (transport_.crossFade && !busy.empty()) {
            const double fade = std::max(transport_.fadeOutDefault > 0 ? transport_.fadeOutDefault : 0.8, 0.05);
            fadeOut(busy.back()->id, fade);
        } else {
            stopAllVoices();
        }
    }
    const CueOutputBus bus = button.effects.outputBus;
    const bool useMonitor = bus == CueOutputBus::automatic ? transport_.monitorMode : bus == CueOutputBus::monitor;
    audio::AudioGraphEngine& engine = useMonitor ? *monitor_ : *broadcast_;
    if (!engine.isRunning()) startQuiet(engine);
    return useMonitor;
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
    if (!transport_.quantizeStack) return 0;
    const auto elapsed = transportElapsedSeconds();
    if (!elapsed) return 0;
    const double secondsPerBeat = transport_.quantizeBPM >= 40 ? 60.0 / std::min(transport_.quantizeBPM, 300.0) : 1.5;
    const double beatsPerStep = transport_.quantizeBeats >= 0.0625 ? transport_.quantizeBeats : 0.0625;
    const double grid = beatsPerStep * secondsPerBeat;
    const double phase = std::fmod(*elapsed, grid);
    const double delay = grid - phase;
    if (delay < 0.008 || phase < 0.008) return 0;
    return delay;
}

std::optional<audio::AudioTime> AudioEngine::futureHostTime(const audio::AudioGraphEngine& engine, double delay) const {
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
    takeUnderruns(slot);

    slot.source = {};
    slot.timeline.clear();
    slot.playingShift = {};
    slot.endFade = 0;
    slot.busy = true;
    slot.listedVoice = ++slot.voice;
    slot.carriedFrom.reset();
    slot.onEnded = nullptr;
    slot.underruns = 0;
    slot.buttonId = button.id;
    slot.button = button;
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
    if (transport_.autoFade) return transport_.fadeOutDefault >= 0.05 ? transport_.fadeOutDefault : 0.05;
    return 0;
}

audio::PlayerNode::CompletionHandler AudioEngine::endWhenPlayed(const SlotPtr& slot) {
    std::weak_ptr<Slot> weak = slot;
    const std::uint64_t voice = slot->voice;
    // Notifier thread (which the graphs join before the engine goes): it only hands over to the main thread.
    return [this, weak, voice](audio::PlayerNode::Completion how) {
        if (how != audio::PlayerNode::Completion::played) return;
        QMetaObject::invokeMethod(
            this,
            [this, weak, voice] {
                const SlotPtr s = weak.lock();
                if (s && s->busy && s->voice == voice) reachEnd(*s, 0);
            },
            Qt::QueuedConnection);
    };
}

void AudioEngine::armVoiceEnd(const SlotPtr& slot, double length, double endFade, double delay, EndedAction onEnded) {
    slot->onEnded = std::move(onEnded);
    slot->endFade = endFade > 0.001 ? endFade : 0;
    if (endFade <= 0.001) return; // the last frame's completion ends it
    const double fadeStart = std::max(length - endFade, 0.01);
    startEndFadeWhenDue(slot, slot->voice, fadeStart, endFade, fadeStart + std::max(delay, 0.0));
}

void AudioEngine::startEndFadeWhenDue(const SlotPtr& slot, std::uint64_t voice, double fadeStart, double endFade,
                                      double wait) {
    std::weak_ptr<Slot> weak = slot;
    slot->endWork = clock_->after(wait, [this, weak, voice, fadeStart, endFade] {
        const SlotPtr s = weak.lock();
        if (!s || !s->busy || s->voice != voice || s->fading) return;
        // No reading while it is paused or its graph is not rendering: it has not got there either.
        const auto played = playerClockSeconds(*s);
        const double left = played ? fadeStart - *played : kEndFadeRecheck;
        if (left > kEndFadeSlack)
            return startEndFadeWhenDue(s, voice, fadeStart, endFade, std::min(left, kEndFadeRecheck));
        reachEnd(*s, endFade);
    });
}

void AudioEngine::reachEnd(Slot& slot, double fade) {
    const EndedAction ended = std::exchange(slot.onEnded, nullptr);
    const Uuid buttonId = slot.buttonId.value_or(Uuid());
    if (fade > 0.001)
        fadeOut(slot.id, fade);
    else
        hardStop(slot, slot.onMonitor);
    if (ended) ended(buttonId);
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
    const engine::PlayedRange range = engine::playedRange(button.markIn, button.markOut, cached.duration);

    const float startingVolume = setUpVoice(*slot, button, path, useMonitor, range.start, range.end, sampleRate);

    const std::uint32_t length = cached.buffer->frameLength();
    if (length == 0) {
        std::cout << "Quorvales: empty buffer " << path << std::endl;
        slot->busy = false;
        return;
    }
    const auto played = engine::playedFrames(button.markIn, button.markOut, cached.duration, sampleRate, length);
    const std::uint32_t first = played.first;
    std::uint32_t frames = played.second;

    const CueEffects& fx = button.effects;
    const bool enveloped = fx.volumeEnvelope && fx.volumeEnvelope->size() >= 2 &&
                           std::any_of(fx.volumeEnvelope->begin(), fx.volumeEnvelope->end(),
                                       [](const EnvelopePoint& p) { return p.level < 0.999; });
    CueEffects offline = fx;
    if (slot->dynamicsDSP) offline.gateOn = offline.compOn = offline.limiterOn = false;
    const bool processed = offline.needsChannelProcess();

    // A plain voice plays its range of the cached buffer itself, shared with every other voice of the file:
    // firing it costs the same for a long file as for a short one. Only a voice whose audio is changed
    // before it plays gets its own copy. `envelopeRate` is the rate of the copy's frames on the file's
    // timeline (the engine's, or the engine's over the rate for audio shifted ahead).
    const std::shared_ptr<const audio::PcmBuffer> cachedBuffer = cached.buffer;
    const ProcessedCopy processedCopy{fx, offline, enveloped, processed, range, sampleRate};
    const engine::VoiceShift shift = slot->wantedShift;
    // A loop plays a rendering of its range made to repeat (or, without one, the stream the reader shifts).
    const bool loops = button.loop || transport_.loopGlobal;
    const std::shared_ptr<const audio::PcmBuffer> shiftedAhead =
        shift.identity() || loops ? nullptr : bufferCache_->shifted(path, shift);
    const auto shiftedLoop = shift.identity() || !loops || enveloped || processed
                                 ? std::nullopt
                                 : bufferCache_->shiftedLoop(path, shift, first, frames);

    // The unshifted audio: what an unshifted voice plays, and what a shift is made from (later, for a voice
    // that plays audio rendered ahead).
    std::shared_ptr<const audio::PcmBuffer> audio = cached.buffer;
    std::uint32_t firstFrame = first;
    const bool ownCopy = enveloped || processed;
    if (ownCopy && !shiftedAhead) {
        audio = processedCopy.make(cached.buffer, first, frames, sampleRate);
        if (!audio) {
            std::cout << "Quorvales: slice failed markIn=" << range.start << " markOut=" << range.end
                      << " sr=" << sampleRate << " frames=" << length << std::endl;
            slot->busy = false;
            return;
        }
        firstFrame = 0;
        frames = audio->frameLength();
    }
    slot->source =
        Slot::Source{ownCopy && shiftedAhead ? nullptr : audio, ownCopy, nullptr, firstFrame, frames, sampleRate, {}};
    if (ownCopy && shiftedAhead)
        slot->source.make = [fx = fx, offline, enveloped, processed, range, cachedBuffer, first, frames, sampleRate] {
            const ProcessedCopy later{fx, offline, enveloped, processed, range, sampleRate};
            return std::shared_ptr<const audio::PcmBuffer>(later.make(cachedBuffer, first, frames, sampleRate));
        };

    // On a wide house output the chain's placement stage lays the voice on its buses' channels.
    if (!useMonitor && houseChannelCount_ >= 3)
        if (auto* placement = slot->placementStage()) placement->setPlacement(housePlacement(houseSends(fx)));

    slot->isLooping = loops;
    slot->playingShift = shift;
    slot->timeline = {engine::ShiftPoint{0, 0, double(shift.rate)}};
    slot->rendered = !shift.identity() && (shiftedLoop || shiftedAhead);
    slot->renderedFrom = -1;
    const audio::PlayerNode::CompletionHandler completion = slot->isLooping ? nullptr : endWhenPlayed(slot);
    bool scheduled = false;
    if (shift.identity()) {
        scheduled = slot->player->scheduleBuffer(
            std::move(audio), std::nullopt, audio::ScheduleOptions{slot->isLooping, firstFrame, frames}, completion);
    } else if (shiftedLoop) {
        scheduled = scheduleLoopRendering(*slot->player, shiftedLoop->buffer, shiftedLoop->lead, shiftedLoop->pass);
    } else if (shiftedAhead) {
        // Rendered ahead at the pad's rate and pitch: for the device thread a plain voice. Frame t of the
        // rendering is frame t x rate of the cached audio.
        std::shared_ptr<const audio::PcmBuffer> play = shiftedAhead;
        auto [at, count] = engine::shiftedRange(first, frames, length, shift, shiftedAhead->frameLength());
        if (ownCopy) {
            play = processedCopy.make(shiftedAhead, at, count, sampleRate / shift.rate);
            at = 0;
            count = play ? play->frameLength() : 0;
        }
        frames = count;
        scheduled =
            play && slot->player->scheduleBuffer(std::move(play), std::nullopt,
                                                 audio::ScheduleOptions{slot->isLooping, at, count}, completion);
    } else {
        // Not rendered yet (it is queued now; the voice moves over to it where that cannot be heard), or a
        // loop of processed audio: the stream reader shifts it as it plays, and the voice starts as soon as
        // its first frames are there.
        if (!loops)
            bufferCache_->renderShifted(path, shift);
        else if (!ownCopy)
            bufferCache_->renderShiftedLoop(path, shift, button.markIn, button.markOut);
        auto stream = audio::TimePitchStream::make({audio, nullptr, firstFrame, frames, slot->isLooping, 0}, shift.rate,
                                                   shift.cents, (useMonitor ? *monitor_ : *broadcast_).sampleRate());
        if (stream) {
            frames = std::uint32_t(stream->length().value_or(std::llround(double(frames) / shift.rate)));
            scheduled = slot->player->scheduleStream(std::move(stream), std::nullopt, completion);
        }
    }
    if (!scheduled) {
        std::cout << "Quorvales: schedule failed " << path << std::endl;
        hardStop(*slot, useMonitor);
        return;
    }

    double fadeInLength = 0;
    if (!enveloped) {
        if (fadeIn && *fadeIn > 0.001)
            fadeInLength = *fadeIn;
        else if (fx.fadeIn > 0.001)
            fadeInLength = fx.fadeIn;
    }
    const double delay = std::max(quantizeDelay, 0.0);
    startVoice(slot, useMonitor, delay, fadeInLength, startingVolume);

    if (!slot->isLooping)
        armVoiceEnd(slot, double(frames) / sampleRate, enveloped ? 0.0 : endFadeLength(fx, fadeOutDuration), delay,
                    std::move(onEnded));
    publishVoices();
}

} // namespace qv
