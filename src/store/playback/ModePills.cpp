// The mode pills: every view, menu, MIDI and remote request switches a pill through toggleFlag() and
// reads it through isFlagOn(). Most pills are entries of `flags` that the fire operation reads; some
// drive the engine, MIDI, the stage outputs or the playlist. Also stop-all and the master volume.
#include <algorithm>
#include <cmath>

#include "engine/AudioEngine.h"
#include "store/AppStore.h"
#include "store/command/ShowCommand.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/playback/PlaybackRules.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

// Seconds from lighting a pill in flash() until its timer clears it again.
constexpr double kFlashSeconds = 0.2;
// Shortest default fade, in seconds, that counts as a fade. The fade pills and a fading stop
// replace a smaller default with 1.0, so 0.04 becomes 1.0 while 0.05 stays. fadeActiveNow() uses
// it as a plain floor instead.
constexpr double kMinDefaultFade = 0.05;

/// Pills that stay lit until switched off; a flash never clears them.
bool isPersistentPill(const std::string& name) {
    // The names must match the strings toggleFlag() and pillOf() use, letter for letter; a lasting
    // pill missing here would go dark after a flash.
    static const std::set<std::string> names{"Cue",      "Multi-Play", "Auto Fade",  "Cross Fade", "Loop",     "Duck",
                                             "Playlist", "Shuffle",    "Rapid Fire", "Fade In",    "Fade Out", "Keys"};
    return names.count(name) != 0;
}

// erase() returns how many entries it removed, so zero means the name was absent and has to be
// inserted.
void toggleIn(std::set<std::string>& flags, const std::string& name) {
    if (!flags.erase(name)) flags.insert(name);
}

} // namespace

// Lights the pill now and lets a timer on runLater() clear it. Calling it for a persistent pill
// lights that pill for good, since the timer then returns without touching the set.
void Playback::flash(const std::string& name) {
    auto flags = flags_;
    flags.insert(name);
    setFlags(std::move(flags));
    runLater(kFlashSeconds, [this, name] {
        if (isPersistentPill(name)) return;
        // Starts from the set as it is when the timer runs, not the copy made when the flash
        // began, so pills switched in between keep their state.
        auto f = flags_;
        f.erase(name);
        setFlags(std::move(f));
    });
}

void Playback::toggleFlag(const std::string& name) {
    // A working copy that a branch must publish through setFlags(). Branches that hand over to
    // setEngineSwitch(), flash() or another owner of the state leave it unpublished, because
    // writing this older copy back would undo what those calls changed in flags_.
    auto flags = flags_;
    AudioEngine& e = store_.engine();
    const auto raiseFadeOutDefault = [this, &e] {
        if (e.fadeOutDefault() < kMinDefaultFade) setFadeDefault(false, 1.0);
    };

    if (name == "Cue") {
        // Not a toggle: pressing Cue while already in cue mode stays there. Only Multi-Play flips
        // between the two.
        setMultiPlayMode(false);
        store_.shell().setStatusMessage("Cue mode · single voice");
    } else if (name == "Multi-Play") {
        const bool on = !multiPlay_;
        setMultiPlayMode(on);
        store_.shell().setStatusMessage(on ? "Multi-Play ON · layer cues" : "Cue mode · single voice");
    } else if (name == "Rapid Fire") {
        setMultiPlay(true);
        // The copy in `flags` predates setMultiPlay(), so Multi-Play is added by hand; otherwise
        // publishing the copy could drop it. Switching Rapid Fire off again leaves Multi-Play on.
        flags.insert("Multi-Play");
        toggleIn(flags, "Rapid Fire");
        setFlags(std::move(flags));
    } else if (name == "Pause") {
        // The new state comes from the engine, not from the pill, so a pill that had fallen out of
        // step is put right by the next press.
        const bool paused = !e.isPaused();
        e.setPaused(paused);
        if (paused)
            flags.insert("Pause");
        else
            flags.erase("Pause");
        setFlags(std::move(flags));
    } else if (name == "Stop") {
        // A stop like every other: pending cue-stack work goes with the voices.
        store_.perform(ShowCommand::stopAll(false));
    } else if (name == "Fade In") {
        toggleIn(flags, "Fade In");
        // Runs before the status text is built, so the text shows the raised value: a default of 0
        // reads "1.0s".
        if (e.fadeInDefault() < kMinDefaultFade) setFadeDefault(true, 1.0);
        const bool lit = flags.count("Fade In") != 0;
        setFlags(std::move(flags));
        store_.shell().setStatusMessage(lit ? "Fade In mode · " + fixedText(e.fadeInDefault(), 1) + "s"
                                            : "Fade In mode off");
    } else if (name == "Fade Out") {
        toggleIn(flags, "Fade Out");
        const bool lit = flags.count("Fade Out") != 0;
        // Fade Out and Auto Fade share the engine's one auto-fade switch. With both lit, pressing
        // Fade Out darkens only that pill and the engine keeps fading, because Auto Fade still
        // asks for it.
        e.setAutoFade(lit || flags.count("Auto Fade"));
        raiseFadeOutDefault();
        setFlags(std::move(flags));
        store_.shell().setStatusMessage(lit ? "Fade Out mode · " + fixedText(e.fadeOutDefault(), 1) + "s"
                                            : "Fade Out mode off");
    } else if (name == "Auto Fade") {
        toggleIn(flags, "Auto Fade");
        const bool lit = flags.count("Auto Fade") != 0;
        if (lit) {
            // Auto Fade carries Fade Out with it in both directions: lighting it lights both, and
            // switching it off clears both, even if Fade Out was lit first.
            flags.insert("Fade Out");
            raiseFadeOutDefault();
        } else {
            flags.erase("Fade Out");
        }
        e.setAutoFade(lit);
        setFlags(std::move(flags));
    } else if (name == "Cross Fade") {
        setEngineSwitch(EngineSwitch::crossFade, !e.crossFade());
    } else if (name == "Loop") {
        setEngineSwitch(EngineSwitch::loopGlobal, !e.loopGlobal());
    } else if (name == "Duck") {
        const bool ducking = !e.ducking();
        e.setDucking(ducking);
        e.applyDuck();
        // Talk is cleared whichever way Duck goes, so the two pills are not left lit together.
        flags.erase("Talk");
        if (ducking)
            flags.insert("Duck");
        else
            flags.erase("Duck");
        setFlags(std::move(flags));
        store_.shell().setStatusMessage(ducking ? "Duck ON · beds @ " + std::to_string(int(e.duckAmount() * 100)) + "%"
                                                : "Duck off");
    } else if (name == "Playlist") {
        const bool active = !playlistActive_;
        setPlaylistActive(active);
        toggleIn(flags, "Playlist");
        setFlags(std::move(flags));
        if (active) startPlaylistFromSelection();
    } else if (name == "Reset Page") {
        // The action comes before the flash: flash() takes a fresh copy of flags_, so pill changes
        // made by the action survive it.
        resetPage();
        flash("Reset Page");
    } else if (name == "Next") {
        playlistSkip();
        flash("Next");
    } else if (name == "Equalizer") {
        store_.editing().openCueEditor();
        flash("Equalizer");
    } else if (name == "Search") {
        store_.shell().focusBoardSearch();
        flash("Search");
    } else if (name == "Video") {
        auto& video = *playbackServices_.video;
        if (video.videoDeskVisible()) {
            video.closeVideoDesk();
            store_.shell().setStatusMessage("Video desk closed");
        } else {
            video.openVideoDesk();
        }
    } else if (name == "Keys") {
        // This state belongs to the view preferences, and isFlagOn() reads it there, so flags_ is
        // not involved.
        store_.view().setPadKeyCommandsEnabled(!store_.view().padKeyCommandsEnabled());
    } else {
        // Any name not handled above is a plain entry of flags_, with no check that such a pill
        // exists. Shuffle works this way: the first press adds it, the second removes it.
        toggleIn(flags, name);
        setFlags(std::move(flags));
    }
}

double Playback::fadeInDefault() const { return store_.engine().fadeInDefault(); }
double Playback::fadeOutDefault() const { return store_.engine().fadeOutDefault(); }

// Passes the seconds on as given, without a minimum, and announces the change even when the value
// is the same. The callers that need an audible fade apply kMinDefaultFade themselves.
void Playback::setFadeDefault(bool fadeIn, double seconds) {
    auto& e = store_.engine();
    if (fadeIn)
        e.setFadeInDefault(seconds);
    else
        e.setFadeOutDefault(seconds);
    emit fadeDefaultsChanged();
}

float Playback::duckAmount() const { return store_.engine().duckAmount(); }

void Playback::setDuckAmount(float residual) {
    // clamp() would let NaN through, and NaN compares unequal to everything, so it would reach the
    // engine. Infinities need no check: they clamp to 0 or 1.
    if (std::isnan(residual)) return;
    auto& e = store_.engine();
    const float clamped = std::clamp(residual, 0.0f, 1.0f);
    if (clamped == e.duckAmount()) return;
    e.setDuckAmount(clamped);
    e.applyDuck();
    emit duckAmountChanged();
}

namespace {

// The strings are the keys under which isFlagOn() finds these pills in flags_, so they must stay
// equal to the names toggleFlag() compares.
const char* pillOf(Playback::EngineSwitch which) {
    switch (which) {
    case Playback::EngineSwitch::crossFade: return "Cross Fade";
    case Playback::EngineSwitch::autoFade: return "Auto Fade";
    case Playback::EngineSwitch::loopGlobal: return "Loop";
    }
    return "";
}

} // namespace

bool Playback::engineSwitch(EngineSwitch which) const {
    const AudioEngine& e = store_.engine();
    switch (which) {
    case EngineSwitch::crossFade: return e.crossFade();
    case EngineSwitch::autoFade: return e.autoFade();
    case EngineSwitch::loopGlobal: return e.loopGlobal();
    }
    return false;
}

void Playback::setEngineSwitch(EngineSwitch which, bool on) {
    AudioEngine& e = store_.engine();
    switch (which) {
    case EngineSwitch::crossFade: e.setCrossFade(on); break;
    case EngineSwitch::autoFade: e.setAutoFade(on); break;
    case EngineSwitch::loopGlobal: e.setLoopGlobal(on); break;
    }
    // The engine fields announce nothing: the pill set is what redraws the strip and the panes.
    auto flags = flags_;
    if (on)
        flags.insert(pillOf(which));
    else
        flags.erase(pillOf(which));
    setFlags(std::move(flags));
}

void Playback::chooseFadeDefault(bool fadeIn, double seconds) {
    setFadeDefault(fadeIn, seconds);
    store_.shell().setStatusMessage((fadeIn ? "Fade In default · " : "Fade Out default · ") + fixedText(seconds, 1) +
                                    "s");
}

// Pills whose state lives elsewhere are read from their owner, so they are right even if flags_
// lags behind. Cue has no state of its own: it is the opposite of Multi-Play. Cross Fade, Auto
// Fade and Loop are read from flags_, which is why setEngineSwitch() updates the set along with
// the engine.
bool Playback::isFlagOn(const std::string& name) const {
    if (name == "Pause") return store_.engine().isPaused();
    if (name == "Duck") return store_.engine().ducking();
    if (name == "Multi-Play") return multiPlay_;
    if (name == "Cue") return !multiPlay_;
    if (name == "Keys") return store_.view().padKeyCommandsEnabled();
    if (name == "Video") return playbackServices_.video->videoDeskVisible();
    return flags_.count(name) != 0;
}

// Video stops at once whatever `fade` says; only the voices can fade. The playlist and the running
// stack end too, which hardStopVoices() leaves alone.
void Playback::stopAllSounds(bool fade) {
    playbackServices_.video->stopAll();
    AudioEngine& e = store_.engine();
    if (fade && e.fadeOutDefault() < kMinDefaultFade) e.setFadeOutDefault(1.0);
    // Paused voices are silent: fading them would mean resuming them first, so they stop at once.
    if (fade && !e.isPaused()) {
        for (const bool monitor : {false, true})
            for (const auto& slot : monitor ? e.mSlots() : e.bSlots())
                if (slot->busy) e.fadeOut(slot->id, e.fadeOutDefault());
    } else {
        hardStopPad(std::nullopt);
    }
    // The pause is lifted only after the voices were stopped; the other way round, held voices
    // could sound again for a moment.
    e.setPaused(false);
    e.publishVoices();
    ++playlistGeneration_;
    setPlaylistActive(false);
    store_.stacks().setStackRunning(false);
    // Copied after the playlist and stack calls, so a pill they change is not overwritten by an
    // older set.
    auto flags = flags_;
    flags.erase("Pause");
    setFlags(std::move(flags));
    auto& midi = *playbackServices_.midi;
    if (midi.masterEnabled() && midi.outputEnabled()) midi.midiPanic();
}

// The narrower stop: voices and the pause only. Video, playlist, stacks and MIDI output carry on.
void Playback::hardStopVoices() {
    AudioEngine& e = store_.engine();
    hardStopPad(std::nullopt);
    e.setPaused(false);
    e.publishVoices();
    auto flags = flags_;
    flags.erase("Pause");
    setFlags(std::move(flags));
}

void Playback::setAnalyserOn(bool on) { store_.engine().setRtaEnabled(on); }

void Playback::resetPage() {
    // Every voice of both engines stops at once; video on the stage surfaces keeps playing.
    AudioEngine& e = store_.engine();
    hardStopPad(std::nullopt);
    e.setPaused(false);
    e.publishVoices();
    setPlaylistIndex(0);
    store_.shell().setStatusMessage("Page reset");
}

void Playback::fadeActiveNow(std::optional<double> seconds) {
    AudioEngine& e = store_.engine();
    std::optional<Uuid> last;
    // The later pool and slot win, so this is the last busy slot in scan order, not necessarily
    // the cue started last. A busy voice in mSlots() is chosen over any in bSlots().
    for (const auto* pool : {&e.bSlots(), &e.mSlots()})
        for (const auto& slot : *pool)
            if (slot->busy) last = slot->id;
    if (!last) {
        store_.shell().setStatusMessage("Nothing playing to fade");
        return;
    }
    // Without an argument the engine's default is used, or 1.0 when that is zero. The floor then
    // applies to either source: an argument of 0 fades over 0.05 seconds.
    const double d = seconds.value_or(e.fadeOutDefault() > 0 ? e.fadeOutDefault() : 1.0);
    e.fadeOut(*last, std::max(d, kMinDefaultFade));
    // The condition looks the slot up again by id at each call and turns false once the slot is
    // idle or gone. It holds the engine by reference, so the engine must outlive the message.
    store_.shell().setStatusMessage("Fading active…", [&e, id = *last] {
        for (const auto* pool : {&e.bSlots(), &e.mSlots()})
            for (const auto& slot : *pool)
                if (slot->id == id) return slot->busy;
        return false;
    });
}

void Playback::toggleQuantizeStack() {
    setQuantizeStack(!quantizeStack_);
    // Reads the members after the switch, so the text reports the new state. The tempo is cut, not
    // rounded: 127.9 shows as 127.
    store_.shell().setStatusMessage(quantizeStack_ ? "Quantize ON · " + std::to_string(int(std::trunc(quantizeBPM_))) +
                                                         " BPM · " + quantizeGridLabel(quantizeGrid_)
                                                   : "Quantize OFF · fire stacked cues immediately");
}

void Playback::chooseQuantizeGrid(QuantizeGrid grid) {
    setQuantizeGrid(grid);
    // Picking a grid also switches quantizing on, as picking a tempo does.
    setQuantizeStack(true);
    store_.shell().setStatusMessage("Quantize grid · " + quantizeGridLabel(grid));
}

void Playback::chooseQuantizeBPM(int bpm) {
    setQuantizeBPM(double(bpm));
    setQuantizeStack(true);
    // The tempo asked for, even where the stored one was clamped.
    store_.shell().setStatusMessage("Quantize · " + std::to_string(bpm) + " BPM");
}

void Playback::toggleMonitorMode() {
    const bool was = monitorMode_;
    setMonitorMode(!was);
    store_.shell().setStatusMessage(was ? "Broadcast path" : "Monitor Mode ON — preview path");
}

void Playback::toggleInstantPlay() {
    setInstantPlay(!instantPlay_);
    store_.shell().setStatusMessage(instantPlay_ ? "Instant ON · click fires · arrows select · Space stacks/pauses"
                                                 : "Instant OFF · arrows/click select · Space stacks/pauses");
}

void Playback::setMasterVolume(float value) {
    // A level from a remote request may be anything; one that is not a number changes nothing.
    if (!std::isfinite(value)) return;
    const float v = std::clamp(value, 0.0f, 1.0f);
    // The engine's level and the store's copy are compared separately: if only one differs, only
    // that one is updated, and the signal goes out only when the store's copy changes. Both use
    // the clamped value, so a request for 1.5 at full volume does nothing.
    if (store_.engine().masterVolume() != v) {
        store_.engine().setMasterVolume(v);
        store_.engine().applyMaster();
    }
    if (masterVolume_ != v) {
        masterVolume_ = v;
        emit masterVolumeChanged();
    }
}

} // namespace qv
