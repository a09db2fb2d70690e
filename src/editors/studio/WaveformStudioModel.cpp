/*
 * Edits one pad in a working copy, then hands the result on. A writer changes the copy, brings the
 * fades and the envelope into agreement, and ends in edited(), which pushes the copy and emits
 * changed() so that listeners read it again. Mode changes, renames and values taken over from the
 * Cue Editor stop at changed() and push nothing. appear() has to run once the listeners are
 * connected, because it replaces the constructor's copy with the stored pad and starts the peaks.
 */
#include "editors/studio/WaveformStudioModel.h"

#include <algorithm>

#include "editors/EditorSlot.h"
#include "editors/PadSound.h"
#include "store/command/ShowCommand.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

/// The studio keeps its marks this far apart.
constexpr double kMarkGap = 0.02;

} // namespace

WaveformStudioModel::WaveformStudioModel(CueEditorStore store, SoundButton pad, QObject* parent)
    : QObject(parent), store_(store), button_(std::move(pad)) {
    connect(&store_.shell, &ShellState::editingButtonChanged, this, &WaveformStudioModel::followEditingButton);
}

WaveformStudioModel::~WaveformStudioModel() = default;

void WaveformStudioModel::setMode(Mode mode) {
    // An unchanged mode emits nothing, so a picker that reports the mode it was just given starts
    // no second refresh.
    if (mode_ == mode) return;
    mode_ = mode;
    emit changed();
}

void WaveformStudioModel::setRenamingCue(bool on) {
    if (renamingCue_ == on) return;
    renamingCue_ = on;
    emit changed();
}

// ---- Bindings

void WaveformStudioModel::writeMarkIn(double seconds) {
    // The floor of 0 is applied last and wins over the gap: with the out point at 5, a request for
    // 4.995 gives 4.98, but with the out point at 0.01 it gives 0, not −0.01.
    editAndPush([&](SoundButton& b) { b.markIn = std::max(std::min(seconds, b.outPoint() - kMarkGap), 0.0); });
}

void WaveformStudioModel::writeMarkOut(double seconds) {
    // Here the duration has the last word: with the mark in at 2.99 and a duration of 3, the gap
    // asks for 3.01 and the result is 3.
    editAndPush([&](SoundButton& b) { b.markOut = std::min(std::max(seconds, b.markIn + kMarkGap), b.duration); });
}

void WaveformStudioModel::writeFadeIn(double seconds) {
    button_.effects.fadeIn = std::max(seconds, 0.0);
    fadeFollowUp();
    edited();
}

void WaveformStudioModel::writeFadeOut(double seconds) {
    button_.effects.fadeOut = std::max(seconds, 0.0);
    fadeFollowUp();
    edited();
}

// Rebuilds the envelope after a fade time has been stored. Under three points the old one is
// dropped first, so that resolvedEnvelope() works from effects without a stored envelope.
void WaveformStudioModel::fadeFollowUp() {
    CueEffects& fx = button_.effects;
    const std::size_t points = fx.volumeEnvelope ? fx.volumeEnvelope->size() : 0;
    if (points < 3) {
        fx.volumeEnvelope.reset();
        fx.volumeEnvelope = fx.resolvedEnvelope(button_.markIn, button_.outPoint());
    } else {
        fx.applyFadeShape(fadeShape_, button_.markIn, button_.outPoint());
    }
}

void WaveformStudioModel::writeEnvelope(std::optional<std::vector<EnvelopePoint>> envelope) {
    button_.effects.volumeEnvelope = std::move(envelope);
    // The reverse of fadeFollowUp(): the fade times are derived from the points. Calling
    // fadeFollowUp() here would rebuild the envelope just drawn.
    button_.effects.syncFadeTimesFromEnvelope(button_.markIn, button_.outPoint());
    edited();
}

void WaveformStudioModel::setLoop(bool on) {
    button_.loop = on;
    edited();
}

void WaveformStudioModel::rename(const std::string& title, const std::string& subtitle) {
    if (button_.title == title && button_.subtitle == subtitle) return;
    button_.title = title;
    button_.subtitle = subtitle;
    emit changed();
}

void WaveformStudioModel::editAndPush(const std::function<void(SoundButton&)>& change) {
    // Both ends are noted before the change, since followMarks() needs the old range as well as
    // the new one.
    const double markIn = button_.markIn, outPoint = button_.outPoint();
    change(button_);
    // The Cue Editor's rule, so both editors leave the same envelope behind a moved mark.
    if (button_.markIn != markIn || button_.outPoint() != outPoint) followMarks(button_, markIn, outPoint);
    edited();
}

void WaveformStudioModel::applyShape(CueEffects::FadeShape shape) {
    // Remembered, so that later fade edits and presets use the same curve.
    fadeShape_ = shape;
    button_.effects.applyFadeShape(shape, button_.markIn, button_.outPoint());
    edited();
}

void WaveformStudioModel::applyPreset(double fadeIn, double fadeOut, bool clear) {
    button_.effects.fadeIn = fadeIn;
    button_.effects.fadeOut = fadeOut;
    if (clear) {
        button_.effects.volumeEnvelope.reset();
        edited();
        return;
    }
    applyShape(fadeShape_);
}

void WaveformStudioModel::edited() {
    pushLive();
    emit changed();
}

// ---- The sheet's operations

void WaveformStudioModel::appear() {
    // The stored pad wins over the Cue Editor's; with neither, the constructor's copy stays.
    pad_sound::hydrateDuration(store_.live(), button_);
    loadPeaks();
    // The show's pad, else the Cue Editor's, may be newer than the copy the sheet was built on.
    if (auto stored = store_.document.show().button(button_.id))
        button_ = *stored;
    else if (const auto& editing = store_.shell.editingButton(); editing && editing->id == button_.id)
        button_ = *editing;
    // The stored pad may not know its length yet.
    pad_sound::hydrateDuration(store_.live(), button_);
    emit changed();
}

void WaveformStudioModel::loadPeaks() {
    // The peaks come through a callback; until it runs, peaks() keeps its previous value, and the
    // extra changed() makes a view draw the new ones.
    peaksLoader_.load(store_.live(), button_, this, [this](WaveformPeaksPtr peaks) {
        peaks_ = std::move(peaks);
        emit changed();
    });
}

void WaveformStudioModel::pushLive() {
    store_.editing.updateButton(button_, true);
    store_.editing.pushEffectsLive(button_.id, button_.effects);
    store_.playback.nowPlaying().refreshBroadcastWaveform();
}

void WaveformStudioModel::commitAndPlay() {
    // The duration is looked up before the marks are repaired, and the push is left to
    // previewPad() instead of edited().
    pad_sound::hydrateDuration(store_.live(), button_);
    pad_sound::repairMarksForPlay(button_);
    emit changed();
    store_.playback.previewPad(button_, false, {.pushLive = true});
}

void WaveformStudioModel::stop() { store_.playback.hardStopVoices(); }

void WaveformStudioModel::pause() { store_.services.perform(ShowCommand::of(ShowCommand::Kind::togglePause)); }

void WaveformStudioModel::close(bool save) {
    const std::string title = button_.title; // closing deletes the sheet and this model with it
    // Closing without saving reverts nothing, as earlier edits were pushed when made; only a
    // rename since the last push is left out.
    if (save) pushLive();
    // Taken before setShown() for the same reason as the title: no member may be read after that
    // call.
    ShellState& shell = store_.shell;
    shell.setShown(ShellState::Sheet::showWaveformStudio, false);
    shell.setStatusMessage(save ? "Waveform Studio saved \u2014 " + title : std::string("Waveform Studio closed"));
}

// ---- Readouts

double WaveformStudioModel::selectionLength() const { return std::max(button_.outPoint() - button_.markIn, 0.0); }

double WaveformStudioModel::fullFileProgress() const { return pad_sound::fullFileProgress(store_.live(), button_); }

bool WaveformStudioModel::sounding() const { return store_.live().isButtonPlaying(button_.id); }

void WaveformStudioModel::followEditingButton() {
    const auto& editing = store_.shell.editingButton();
    if (!editing || editing->id != button_.id) return;
    // Signals without pushing, so a trim taken over from the Cue Editor is not sent back to it.
    pad_sound::takeTrim(button_, *editing);
    if (editing->duration > 0) button_.duration = editing->duration; // 0 is an unknown length, not a new one
    emit changed();
}

} // namespace qv
