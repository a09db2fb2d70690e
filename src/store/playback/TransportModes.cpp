// The mode pills: every view, menu, MIDI and remote request switches a pill through toggle() and reads it
// through isOn(). Most pills are entries of `flags` that the fire operation reads; some drive the engine,
// the view, the stage outputs or the playlist. Both are switches over every pill: a new pill does not
// build until it says what it does, and no pill acts on its label.
#include "store/playback/TransportModes.h"

#include <cmath>

#include "engine/core/EngineTransport.h"
#include "model/ImagingPreset.h"
#include "store/core/StatusLine.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

constexpr double kPillFlashSeconds = 0.2;

} // namespace

// Keeps references only, so the shell, view, playback and editing objects must outlive this one.
// Stored settings and start levels come later, through readTransportSettings() and startLevels().
TransportModes::TransportModes(const GroupBasics& basics, ShellState& shell, ViewPrefs& view, Playback& playback,
                               ShowEditing& editing)
    : StoreGroup(basics), firing_(basics.firing), shell_(shell), status_(basics.status), view_(view),
      playback_(playback), editing_(editing) {}
TransportModes::~TransportModes() = default;

// Works on a set the caller holds, so several pills can change before one setFlags() stores them
// and announces them together.
void TransportModes::light(std::set<ModePillID>& flags, ModePillID pill, bool lit) {
    if (lit)
        flags.insert(pill);
    else
        flags.erase(pill);
}

void TransportModes::setFlags(std::set<ModePillID> flags) {
    assign(flags_, std::move(flags), &TransportModes::flagsChanged);
}

void TransportModes::setLit(ModePillID pill, bool lit) {
    auto flags = flags_;
    light(flags, pill, lit);
    setFlags(std::move(flags));
}

void TransportModes::setPauseLit(bool lit) { assign(pauseLit_, lit, &TransportModes::flagsChanged); }

// The delayed half goes through setLit(), which copies flags_ as it stands then, so pills switched
// during the flash keep their new state.
void TransportModes::flash(ModePillID pill) {
    setLit(pill, true);
    playback_.runLater(kPillFlashSeconds, [this, pill] { setLit(pill, false); });
}

void TransportModes::toggle(ModePillID pill) {
    // A working copy that counts only once a case passes it to setFlags(). Cases whose helpers
    // write flags_ themselves (setMultiPlayMode, setEngineSwitch, flash) must not store it
    // afterwards, or they would undo that write.
    auto flags = flags_;
    const auto flip = [&flags](ModePillID p) { light(flags, p, !flags.count(p)); };
    Playback& play = playback_;

    switch (pill) {
    // Cue selects rather than flips: pressing it again leaves single voice in force.
    case ModePillID::cue:
        setMultiPlayMode(false);
        status_.set("Cue mode · single voice");
        return;
    case ModePillID::multiPlay: {
        const bool on = !multiPlay_;
        setMultiPlayMode(on);
        status_.set(on ? "Multi-Play ON · layer cues" : "Cue mode · single voice");
        return;
    }
    case ModePillID::rapidFire:
        // Multi-play is switched on whichever way Rapid Fire flips, so turning Rapid Fire off
        // leaves it on. Plain setMultiPlay() leaves flags_ alone, and the copy carries both pills
        // in one change.
        setMultiPlay(true);
        flags.insert(ModePillID::multiPlay);
        flip(ModePillID::rapidFire);
        setFlags(std::move(flags));
        return;
    case ModePillID::fadeIn: {
        flip(ModePillID::fadeIn);
        // Runs before the status text is built, so a default of 0.02 is raised and shown as
        // "1.0s", while 0.05 is kept.
        if (transport_->fadeInDefault < kMinDefaultFade) setFadeDefault(true, 1.0);
        // Read before the set is moved away; its content cannot be relied on after that.
        const bool lit = flags.count(ModePillID::fadeIn) != 0;
        setFlags(std::move(flags));
        status_.set(lit ? "Fade In mode · " + fixedText(transport_->fadeInDefault, 1) + "s" : "Fade In mode off");
        return;
    }
    case ModePillID::fadeOut: {
        flip(ModePillID::fadeOut);
        const bool lit = flags.count(ModePillID::fadeOut) != 0;
        // The engine fades while either lamp asks for it: with Auto Fade lit, switching Fade Out
        // off gives false || true, and autoFade stays on.
        transport_->autoFade = lit || autoFadeLit_;
        handToEngine();
        if (transport_->fadeOutDefault < kMinDefaultFade) setFadeDefault(false, 1.0);
        setFlags(std::move(flags));
        status_.set(lit ? "Fade Out mode · " + fixedText(transport_->fadeOutDefault, 1) + "s" : "Fade Out mode off");
        return;
    }
    // The new value is the opposite of the engine record's, not of the lamp's; setEngineSwitch()
    // hands it over and then sets the lamp to match.
    case ModePillID::crossFade: setEngineSwitch(EngineSwitch::crossFade, !transport_->crossFade); return;
    case ModePillID::loop: setEngineSwitch(EngineSwitch::loopGlobal, !transport_->loopGlobal); return;
    case ModePillID::duck: {
        transport_->ducking = !transport_->ducking;
        handToEngine();
        // Set from the new ducking value rather than flipped, so the lamp cannot end up opposite
        // to the record.
        light(flags, ModePillID::duck, transport_->ducking);
        setFlags(std::move(flags));
        // The percentage is cut, not rounded: a level of 0.255 reads 25%.
        status_.set(transport_->ducking ? "Duck ON · beds @ " + std::to_string(int(transport_->duckAmount * 100)) + "%"
                                        : "Duck off");
        return;
    }
    case ModePillID::playlist: {
        const bool active = !play.playlistActive();
        play.setPlaylistActive(active);
        flip(ModePillID::playlist);
        setFlags(std::move(flags));
        // Comes last, so the playlist is already active and its pill stored when the start runs.
        if (active) play.startPlaylistFromSelection();
        return;
    }
    case ModePillID::shuffle:
        flip(ModePillID::shuffle);
        setFlags(std::move(flags));
        return;
    case ModePillID::resetPage:
        play.resetPage();
        flash(pill);
        return;
    case ModePillID::next:
        play.playlistSkip();
        flash(pill);
        return;
    case ModePillID::equalizer:
        editing_.openCueEditor();
        flash(pill);
        return;
    case ModePillID::search:
        shell_.focusBoardSearch();
        flash(pill);
        return;
    case ModePillID::video: {
        auto& video = *play.playbackServices().video;
        if (video.videoDeskVisible()) {
            video.closeVideoDesk();
            status_.set("Video desk closed");
        } else {
            video.openVideoDesk();
        }
        return;
    }
    case ModePillID::keys: view_.setPadKeyCommandsEnabled(!view_.padKeyCommandsEnabled()); return;
    }
}

// Pills whose state has an owner elsewhere are read from that owner, so a change made without
// toggle() still shows. Loop and Cross Fade come from flags_, which setEngineSwitch() keeps in
// step with the record.
bool TransportModes::isOn(ModePillID pill) const {
    switch (pill) {
    case ModePillID::duck: return transport_->ducking;
    case ModePillID::multiPlay: return multiPlay_;
    case ModePillID::cue: return !multiPlay_;
    case ModePillID::keys: return view_.padKeyCommandsEnabled();
    case ModePillID::video: return playback_.playbackServices().video->videoDeskVisible();
    case ModePillID::fadeIn:
    case ModePillID::fadeOut:
    case ModePillID::loop:
    case ModePillID::crossFade:
    case ModePillID::rapidFire:
    case ModePillID::playlist:
    case ModePillID::next:
    case ModePillID::shuffle:
    case ModePillID::equalizer:
    case ModePillID::search:
    case ModePillID::resetPage: return flags_.count(pill) != 0;
    }
    // Reached only by a value that matches no case, such as one cast from an integer.
    return false;
}

void TransportModes::togglePause() {
    const bool pause = !paused();
    // Writes the record before applying it, so paused() already gives the new state when
    // pausedChanged goes out. The lamp follows after the signal.
    handToEngine(pause);
    emit pausedChanged();
    setPauseLit(pause);
}

void TransportModes::toggleAutoFade() {
    const bool lit = !autoFadeLit_;
    auto flags = flags_;
    light(flags, ModePillID::fadeOut, lit);
    // Needed only when switching on; switching off leaves a short default as it is.
    if (lit && transport_->fadeOutDefault < kMinDefaultFade) setFadeDefault(false, 1.0);
    transport_->autoFade = lit;
    handToEngine();
    // One change for both lamps, as the strip redraws once.
    autoFadeLit_ = lit;
    // autoFadeLit_ has changed even when the set has not. If Fade Out was already lit, switching
    // Auto Fade on leaves the set equal, assign() reports no change, and the signal must be sent
    // by hand.
    if (!assign(flags_, std::move(flags), &TransportModes::flagsChanged)) emit flagsChanged();
}

// ---- Toggles with their status line

void TransportModes::toggleQuantizeStack() {
    // Writes the setting only; the record changes through the subscription made in
    // followEngineSettings(). The text below reads the record, so it depends on that notice
    // arriving within this call.
    setQuantizeStack(!transport_->quantizeStack);
    status_.set(transport_->quantizeStack ? "Quantize ON · " + std::to_string(int(std::trunc(quantizeBPM_))) +
                                                " BPM · " + quantizeGridLabel(quantizeGrid_)
                                          : "Quantize OFF · fire stacked cues immediately");
}

void TransportModes::chooseQuantizeGrid(QuantizeGrid grid) {
    // The grid goes first, so quantize does not come on with the previous grid still in use.
    setQuantizeGrid(grid);
    setQuantizeStack(true);
    status_.set("Quantize grid · " + quantizeGridLabel(grid));
}

// Asked for 400, this stores 300 but names 400 on the status line.
void TransportModes::chooseQuantizeBPM(int bpm) {
    setQuantizeBPM(double(bpm));
    setQuantizeStack(true);
    // The tempo asked for, even where the stored one was clamped.
    status_.set("Quantize · " + std::to_string(bpm) + " BPM");
}

void TransportModes::toggleMonitorMode() {
    // Kept beforehand, because the setter's change notice may alter the record before the text is
    // chosen.
    const bool was = transport_->monitorMode;
    setMonitorMode(!was);
    status_.set(was ? "Broadcast path" : "Monitor Mode ON — preview path");
}

void TransportModes::toggleInstantPlay() {
    // Unlike the quantize setter, this one assigns its field directly, so the next line reads the
    // new value.
    setInstantPlay(!instantPlay_);
    status_.set(instantPlay_ ? "Instant ON · click fires · arrows select · Space stacks/pauses"
                             : "Instant OFF · arrows/click select · Space stacks/pauses");
}

} // namespace qv
