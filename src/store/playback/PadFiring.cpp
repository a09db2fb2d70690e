// The one fire operation. Every route that turns a pad into output (tiles, hotkeys, MIDI, the LAN and
// Bluetooth requests, the playlist, cue stacks) ends here, so routes add no rules of their own.
//
// Note Offs follow voices, not fires: the engine publishes its voice list on every start and stop (a
// fire once, with what it stopped and started), and each voice that leaves it (its natural end, a second
// press, a stop-all, a fade, the single-play rule of a later fire, a slot taken for another voice) sends
// its pad's Note Off when the binding asks.
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/EngineFiring.h"
#include "engine/EngineRouting.h"
#include "engine/core/EngineClock.h"
#include "model/CueKind.h"
#include "model/TextTrim.h"
#include "platform/core/OffMainThread.h"
#include "store/core/StackFacts.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"

namespace qv {

namespace {

constexpr double kNoteOffDelay = 0.12;
constexpr std::size_t kPlayLogLimit = 500;
constexpr double kPlayLogBatch = 0.25; // seconds
constexpr const char* kServerLost = "Sound server lost \u2014 reconnecting";
constexpr const char* kServerWarning = "sound server";

/// The status of a fire whose file gives no sound.
std::string couldNotPlay(const std::string& title, const std::string& why) {
    return "Couldn’t play “" + title + "” · " + why;
}

/// The pad's out note when its binding asks to send one on fire.
std::optional<MidiBinding> noteToSend(const SoundButton& b) {
    if (!b.midi || !b.midi->sendOnFire || !b.midi->isSendable()) return std::nullopt;
    return b.midi;
}

} // namespace

void Playback::soundServerChanged() {
    // The loss stands beside the passing messages (a refused fire, a save) until the server is back.
    if (routing_.soundServerUp()) {
        status_.setStandingWarning(kServerWarning, "");
        status_.set("Sound server back");
        patch_.refreshIoHealthWarnings();
    } else {
        status_.setStandingWarning(kServerWarning, kServerLost);
        patch_.refreshIoHealthWarnings(); // what the patch's health said of the devices stands for nothing now
    }
}

void Playback::runLater(double delay, std::function<void()> work) {
    const std::uint64_t key = ++laterSequence_;
    laterWork_[key] = clock_.after(delay, [this, key, work = std::move(work)]() mutable {
        auto run = std::move(work);
        laterWork_.erase(key); // the clock runs its own copy of this closure
        run();
    });
}

void Playback::fire(const SoundButton& button, bool fromStack, std::function<void()> onComplete) {
    if (button.kind == ButtonKind::placeholder) return;
    if (!hasFile(button))
        fireWithoutFile(button, onComplete);
    else if (cueKind(button.kind).media == CueMedia::video)
        fireVideo(button, fromStack, std::move(onComplete));
    else
        fireSound(button, fromStack, std::move(onComplete));
}

std::optional<std::string> Playback::fireRefusal(const SoundButton& button, const std::string& title) const {
    // Nothing can sound until the server is back: refused, never shown as playing in silence.
    const bool startsVoice =
        button.kind != ButtonKind::placeholder && hasFile(button) && cueKind(button.kind).media != CueMedia::video;
    if (!startsVoice || routing_.soundServerUp()) return std::nullopt;
    return couldNotPlay(title, kServerLost);
}

bool Playback::sendPadNote(const SoundButton& button, bool noteOffLater) {
    const auto binding = noteToSend(button);
    if (!binding) return false;
    playbackServices_.midi->sendNoteOn(binding->outChannel, *binding->outNote, binding->outVelocity);
    if (noteOffLater && binding->sendNoteOffOnStop) {
        const int channel = binding->outChannel, note = *binding->outNote;
        runLater(kNoteOffDelay, [this, channel, note] { playbackServices_.midi->sendNoteOff(channel, note); });
    }
    return true;
}

void Playback::fireWithoutFile(const SoundButton& button, const std::function<void()>& onComplete) {
    switch (button.kind) {
    case ButtonKind::sound:
        status_.set("No audio on “" + titleOr(button, "empty") + "” — drop a file or Relink");
        return;
    case ButtonKind::midi:
        if (sendPadNote(button, true)) {
            const std::string summary = button.midi->inSummary();
            status_.set("MIDI · " + titleOr(button, "pad") + " · " +
                        (summary == "—" ? "out " + std::to_string(*button.midi->outNote) : summary));
        } else {
            status_.set("MIDI pad “" + button.title + "” — no out note (Cue Editor → MIDI)");
        }
        break;
    case ButtonKind::light:
        if (sendPadNote(button, true)) {
            status_.set("Light · " + titleOr(button, "cue") + " · MIDI " + std::to_string(*button.midi->outNote));
        } else if (const auto sub = trimmingWhitespace(button.subtitle); !sub.empty()) {
            status_.set("Light · " + titleOr(button, "cue") + " · " + sub);
        } else {
            status_.set("Light · " + titleOr(button, "cue") + " — set a MIDI out note in Cue Editor");
        }
        break;
    case ButtonKind::video: status_.set("Video · " + titleOr(button, "cue") + " — missing file (Relink)"); break;
    case ButtonKind::placeholder: return;
    }
    scheduleLogPlay(button);
    if (onComplete) onComplete();
}

void Playback::fireVideo(const SoundButton& button, bool fromStack, std::function<void()> onComplete) {
    // The player opens only a regular file (a pipe or a device would hold it). Whether it is one is asked
    // on its share's threads, so a GO never waits on a disk; a Stop given meanwhile drops the GO.
    const std::string path = *button.filePath;
    offMainThreadFor(
        path, this,
        [path] {
            std::error_code ec;
            return std::filesystem::is_regular_file(path, ec);
        },
        [this, button, fromStack, onComplete, generation = playlistGeneration_](bool regular) {
            if (generation != playlistGeneration_) return;
            if (!regular) {
                status_.set("Video · " + titleOr(button, "cue") + " — missing file (Relink)");
                if (onComplete) onComplete();
                return;
            }
            startVideo(button, fromStack, onComplete);
        },
        ShareWork::kUrgent);
}

void Playback::startVideo(const SoundButton& button, bool fromStack, std::function<void()> onComplete) {
    const bool noSurface = !button.videoSurface || button.videoSurface->empty();
    const bool forceDsm =
        isDsmSurfaceName(button.videoSurface) || button.effects.outputBus == CueOutputBus::dsm ||
        (document_.showOptions().dsmCatchUntargetedVideo && noSurface && playbackServices_.video->dsmWindowVisible());

    VideoCueRequest request;
    request.path = *button.filePath;
    request.buttonId = button.id;
    request.title = button.title;
    request.fullscreen = button.videoFullscreen.value_or(true);
    request.surfaceName = button.videoSurface;
    request.forceDsm = forceDsm;
    request.cue = button.videoOptions.value_or(VideoCueOptions{});
    if (!request.cue.fit) request.cue.fit = document_.showOptions().dsmVideoFit;
    if (!request.cue.endAction) request.cue.endAction = document_.showOptions().dsmVideoEndAction;
    request.markIn = button.markIn;
    request.markOut = button.markOut;
    request.muteSoundtrack = document_.showOptions().dsmMuteVideoAudio;
    request.knownRegular = true;
    const std::string statusBefore = status_.message();
    if (!playbackServices_.video->play(request)) {
        // Nothing started: the engine's refusal ("DSM closed — …") stands; a stack moves on as it does for
        // a missing file.
        if (status_.message() == statusBefore) status_.set("Video · " + titleOr(button, "cue") + " — not started");
        if (onComplete) onComplete();
        return;
    }

    status_.set((forceDsm ? "DSM video · " : "Video · ") + titleOr(button, "cue"));
    scheduleLogPlay(button);
    if (fromStack) {
        double length = playedEnd(button) - button.markIn;
        if (!(length > 0.05)) length = 0.5;
        if (onComplete) runLater(length, std::move(onComplete));
        emit stackPadFired(button);
    } else {
        setSelectedButtonId(button.id);
    }
    QMetaObject::invokeMethod(
        this, [this] { nowPlaying_->refreshBroadcastWaveform(); }, Qt::QueuedConnection);
}

void Playback::hardStopPad(const std::optional<Uuid>& padId) { firing_.hardStopPad(padId); }

void Playback::fireSound(const SoundButton& button, bool fromStack, std::function<void()> onComplete) {
    // Second press.
    const bool playing = !fromStack && firing_.isButtonPlaying(button.id);
    const bool layer = button.stackSecondPress.value_or(modes_->padSecondPress() == PadSecondPressAction::stack);
    if (playing && !layer && !modes_->flags().count(ModePillID::rapidFire)) {
        hardStopPad(button.id);
        status_.set("Stopped · " + titleOr(button, "pad"));
        return;
    }

    if (const auto refused = fireRefusal(button, titleOr(button, "pad"))) {
        status_.set(*refused);
        if (!fromStack) setSelectedButtonId(button.id);
        return;
    }

    // What the show holds now fills what the caller's copy lacks; a pad read from the show (every route
    // but a stale caller's copy) lacks nothing, and is fired as it is.
    std::optional<SoundButton> filled;
    if (const SoundButton* current = document_.show().findButton(button.id)) {
        const bool fillFile = !hasFile(button) && current->filePath != button.filePath;
        const bool fillTitle = button.title.empty() && !current->title.empty();
        const bool fillSubtitle = button.subtitle.empty() && !current->subtitle.empty();
        if (fillFile || fillTitle || fillSubtitle) {
            filled = button;
            if (fillFile) filled->filePath = current->filePath;
            if (fillTitle) filled->title = current->title;
            if (fillSubtitle) filled->subtitle = current->subtitle;
        }
    }
    const SoundButton& pad = filled ? *filled : button;

    const auto fade = [](double own, bool pill, double engineDefault) -> std::optional<double> {
        if (pill) {
            const double floor = engineDefault > 0.05 ? engineDefault : 1.0;
            return own >= floor && own > 0.001 ? own : floor;
        }
        if (own > 0.001) return own;
        return std::nullopt;
    };
    const auto fadeIn =
        fade(pad.effects.fadeIn, modes_->flags().count(ModePillID::fadeIn) != 0, modes_->fadeInDefault());
    const auto fadeOut = fade(pad.effects.fadeOut, modes_->flags().count(ModePillID::fadeOut) || modes_->autoFadeLit(),
                              modes_->fadeOutDefault());
    const bool multi = fromStack || modes_->multiPlay() || modes_->flags().count(ModePillID::rapidFire) || playing;

    const std::uint64_t generation = playlistGeneration_;
    auto ended = [this, fromStack, generation, onComplete = std::move(onComplete)](const Uuid&) {
        QMetaObject::invokeMethod(
            this, [this, fromStack, generation, onComplete] { soundEnded(fromStack, generation, onComplete); },
            Qt::QueuedConnection);
    };
    lastFireNoteTouched_ = false;
    // A file that cannot play is said as such, never as "Playing": within the fire when the engine knows
    // it from the file's last look-up, else when the read's look-up or the read itself fails (the failure
    // is then the newest news, over whatever was said meanwhile).
    struct Failure {
        bool inCall = true;
        std::optional<std::string> now;
    };
    const std::string title = titleOr(pad, "pad");
    const auto failure = std::make_shared<Failure>();
    auto failed = [this, title, failure, padId = pad.id](const std::string& why) {
        if (failure->inCall) {
            failure->now = why;
            return;
        }
        firesReading_.erase(padId);
        if (why == EngineFiring::kDiskDidNotAnswer && firesGivenUp_.insert(padId).second) emit firesGivenUpChanged();
        status_.set(couldNotPlay(title, why));
    };
    firing_.play(pad, multi, fadeIn, fadeOut, std::move(ended), std::move(failed));
    failure->inCall = false;
    if (failure->now) {
        status_.set(couldNotPlay(title, *failure->now));
        if (!fromStack) setSelectedButtonId(button.id);
        return;
    }

    // The engine starts voices for sound pads only; a MIDI or light pad that carries a file gets its Note
    // Off as a file-less one does, since no voice will end for it.
    sendPadNote(pad, !playsAudio(pad.kind));

    if (fromStack)
        emit stackPadFired(button);
    else
        setSelectedButtonId(button.id);

    const auto& note = firing_.lastFireNote();
    if (lastFireNoteTouched_ && note && !note->empty()) {
        status_.set(*note);
    } else if (const double q =
                   multi && modes_->quantizeStack() && firing_.isPlaying() ? firing_.peekQuantizeDelay() : 0;
               q > 0.02) {
        status_.set("Quantize · " + fixedText(q, 2) + "s · " + titleOr(pad, "pad"), whilePadSounds(pad.id));
    } else if (playsAudio(pad.kind) && hasFile(pad) && !firing_.isButtonPlaying(pad.id)) {
        // Its file is being read: "Playing" is said once it sounds (voicesChangedForNotes), and a read that
        // fails or takes too long says so instead.
        firesReading_[pad.id] = "Playing " + titleOr(pad, "pad");
        status_.set("Reading " + titleOr(pad, "pad") + " …");
    } else {
        status_.set("Playing " + titleOr(pad, "pad"), whilePadSounds(pad.id));
    }
    scheduleLogPlay(pad);

    const bool refreshHero = !fromStack || stacks_.effectiveSpillMode() == StacksToBoardSpillMode::lightSelectAndNow ||
                             stacks_.effectiveSpillMode() == StacksToBoardSpillMode::fullMirror;
    std::optional<std::string> path = hasFile(pad) ? pad.filePath : std::nullopt;
    QMetaObject::invokeMethod(
        this,
        [this, refreshHero, path = std::move(path)] {
            if (refreshHero) nowPlaying_->refreshBroadcastWaveform();
            if (path) nowPlaying_->loadPlayedPeaks(*path);
        },
        Qt::QueuedConnection);
}

std::function<bool()> Playback::whilePadSounds(const Uuid& padId) {
    return [this, padId, started = false]() mutable {
        const bool sounding = firing_.isButtonPlaying(padId);
        started = started || sounding;
        return sounding || !started;
    };
}

void Playback::soundEnded(bool fromStack, std::uint64_t playlistGeneration, const std::function<void()>& onComplete) {
    // A stop-all after the fire ended the playlist: a voice that reaches its end while fading out
    // advances nothing.
    if (!fromStack && playlistGeneration == playlistGeneration_ &&
        (playlistActive_ || modes_->flags().count(ModePillID::playlist)))
        playlistSkip();
    if (onComplete) onComplete();
}

void Playback::voicesChangedForNotes() {
    // Brought up to date in place (a publication changes a voice or two of a dozen) in one walk over the
    // list in the map's order: the voices that left go, in slot order, and the new ones come in. A voice
    // is its slot and its number there: one that took the slot of a voice stopped in the same call is
    // another voice, and the one before it has ended.
    const auto& voices = firing_.voices();
    std::vector<const EngineFiring::VoiceInfo*> listed;
    listed.reserve(voices.size());
    for (const auto& v : voices)
        listed.push_back(&v);
    std::sort(listed.begin(), listed.end(),
              [](const auto* a, const auto* b) { return std::tie(a->id, a->voice) < std::tie(b->id, b->voice); });
    std::vector<Uuid> ended;
    auto it = soundingVoices_.begin();
    const auto end = [&](auto at) {
        ended.push_back(at->second);
        return soundingVoices_.erase(at);
    };
    for (const auto* v : listed) {
        const std::pair<Uuid, std::uint64_t> key{v->id, v->voice};
        while (it != soundingVoices_.end() && it->first < key)
            it = end(it);
        if (it != soundingVoices_.end() && it->first == key) {
            if (it->second == v->buttonId) {
                ++it;
                continue;
            }
            it = end(it);
        }
        soundingVoices_.emplace_hint(it, key, v->buttonId);
    }
    while (it != soundingVoices_.end())
        it = end(it);
    for (auto it = firesReading_.begin(); it != firesReading_.end();) {
        const bool started = std::any_of(soundingVoices_.begin(), soundingVoices_.end(),
                                         [&](const auto& voice) { return voice.second == it->first; });
        if (!started) {
            ++it;
            continue;
        }
        status_.set(it->second, whilePadSounds(it->first));
        it = firesReading_.erase(it);
    }
    const auto givenUp = firesGivenUp_.size();
    std::erase_if(firesGivenUp_, [&](const Uuid& pad) {
        return std::any_of(soundingVoices_.begin(), soundingVoices_.end(),
                           [&](const auto& voice) { return voice.second == pad; });
    });
    if (firesGivenUp_.size() != givenUp) emit firesGivenUpChanged();
    for (const auto& padId : ended) {
        const SoundButton* pad = document_.show().findButton(padId);
        if (!pad) continue;
        const auto binding = noteToSend(*pad);
        if (binding && binding->sendNoteOffOnStop)
            playbackServices_.midi->sendNoteOff(binding->outChannel, *binding->outNote);
    }
}

void Playback::scheduleLogPlay(const SoundButton& button) {
    PlayLogEntry entry;
    entry.timestamp = clock_.now();
    entry.title = button.subtitle.empty() ? button.title : button.title + " - " + button.subtitle;
    entry.pageName = document_.currentPageInPlace().name;
    const auto& groups = document_.show().groups;
    const auto gi = document_.show().selectedGroupIndex;
    if (!groups.empty())
        entry.groupLetter =
            (gi >= 0 && gi < std::int64_t(groups.size()) ? groups[std::size_t(gi)] : groups.front()).letter;
    entry.duration = std::max(playedEnd(button) - button.markIn, 0.0);
    const bool first = pendingLog_.empty();
    pendingLog_.push_back(std::move(entry));
    if (!first) return;
    // Each write puts a new copy of the log into the show: one per turn of the loop however many pads a
    // burst fires, and while fires keep coming (a companion's stream of requests) one per kPlayLogBatch.
    const double wait = lastLogWrite_ ? *lastLogWrite_ + kPlayLogBatch - clock_.uptime() : 0;
    if (wait > 0) {
        logWrite_ = clock_.after(wait, [this] { writePendingLog(); });
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { writePendingLog(); }, Qt::QueuedConnection);
}

void Playback::writePendingLog() {
    if (pendingLog_.empty()) return;
    lastLogWrite_ = clock_.uptime();
    auto entries = std::move(pendingLog_);
    pendingLog_.clear();
    document_.editShow([&](ShowSet& s) {
        s.log.insert(s.log.begin(), entries.rbegin(), entries.rend());
        if (s.log.size() > kPlayLogLimit) s.log.resize(kPlayLogLimit);
    });
}

} // namespace qv
