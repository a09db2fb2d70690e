/*
 * Keeps a private copy of one pad while it is edited, and decides when that copy reaches the show,
 * the sounding voices or the listeners. Changes pass through `edit()`, which compares before and
 * after and signals only a real difference; view state goes through `assign()` in the same way.
 * `stored_` is the baseline for unsaved changes, so code that stores the copy, or takes over
 * values the store already holds, must bring it up to date as well. Closing runs through
 * `leave()`, whose flag keeps the closing signal from asking the operator again.
 */
#include "editors/cue/CueEditorModel.h"

#include <QFuture>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "model/CueKind.h"
#include "store/command/ShowCommand.h"
#include "store/core/LiveSound.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

// Indexed by the enum's value, so the order must match `AEMRightTab`: `image` is 1 and gives
// "Image".
constexpr std::array<std::string_view, 6> kTabRawValues{"EQ", "Image", "Dynamics", "FX", "MIDI", "Video"};

AEMRightTab openingTab(ButtonKind kind) {
    switch (cueKind(kind).editorTab) {
    case CueEditorTab::eq: return AEMRightTab::eq;
    case CueEditorTab::midi: return AEMRightTab::midi;
    case CueEditorTab::video: return AEMRightTab::video;
    }
    return AEMRightTab::eq;
}

} // namespace

std::string_view rawValue(AEMRightTab tab) { return kTabRawValues[std::size_t(tab)]; }

std::optional<AEMRightTab> aemRightTab(std::string_view text) {
    for (const AEMRightTab tab : kAEMRightTabs)
        if (rawValue(tab) == text) return tab;
    return std::nullopt;
}

const LiveSound& CueEditorStore::live() const { return services.live(); }

// `stored_` is copied from `button_`, not from `pad`, which has been moved from by then. This
// relies on `button_` being declared before `stored_` in the class.
CueEditorModel::CueEditorModel(CueEditorStore store, SoundButton pad, QObject* parent)
    : QObject(parent), store_(store), button_(std::move(pad)), stored_(button_),
      studioShown_(store.shell.isShown(ShellState::Sheet::showWaveformStudio)) {
    rightTab_ = openingTab(button_.kind);
    connect(&store_.shell, &ShellState::editingButtonChanged, this, &CueEditorModel::followEditingButton);
    connect(&store_.shell, &ShellState::shownChanged, this, [this](ShellState::Sheet sheet) {
        // The signal comes for opening as well as closing. `followStudioClosed()` sorts that out
        // with its remembered state, while the cue sheet's own line checks that it is no longer
        // shown.
        if (sheet == ShellState::Sheet::showWaveformStudio) followStudioClosed();
        if (sheet == ShellState::Sheet::showAEM && !store_.shell.isShown(sheet)) sheetClosing();
    });
    connect(&store_.document, &ShowDocument::undoEpochChanged, this, &CueEditorModel::historyApplied);
    connect(&store_.document, &ShowDocument::showChanged, this, &CueEditorModel::followShow);
    store_.shell.setAskBeforeShowLeaves(ShellState::Sheet::showAEM, this, [this] { return letShowGo(); });
}

CueEditorModel::~CueEditorModel() = default;

// ---- The working copy

void CueEditorModel::edit(const std::function<void(SoundButton&)>& change, Push push) {
    // The change runs on a separate copy, so one that ends up with equal values is dropped without
    // a push, a reload or a signal.
    SoundButton next = button_;
    change(next);
    if (next == button_) return;
    // Compared before the move below, which replaces the old path.
    const bool newFile = next.filePath != button_.filePath;
    button_ = std::move(next);
    if (push == Push::live) livePushEffects();
    if (newFile && appeared_) loadPeaks();
    emit changed();
}

// Sends `button_` itself, not `buttonToWrite()`, so on side B the voices get the flat imaging.
void CueEditorModel::livePushEffects() { store_.editing.pushEffectsLive(button_.id, button_.effects); }

void CueEditorModel::writeToShow() {
    store_.editing.updateButton(buttonToWrite(), true);
    // The baseline is `button_` and not the version written. On side B the two differ in imaging,
    // and taking the written one would leave the sheet with unsaved changes straight after
    // storing.
    stored_ = button_;
}

// ---- View state

template <class T> void CueEditorModel::assign(T& field, T value) {
    // Setting an equal value ends here without a signal, so a listener that sets the same value
    // again while handling `changed()` does not start another round.
    if (field == value) return;
    field = std::move(value);
    emit changed();
}

void CueEditorModel::setCustomTrim(bool on) { assign(customTrim_, on); }
void CueEditorModel::setPeaks(WaveformPeaksPtr peaks) { assign(peaks_, std::move(peaks)); }
void CueEditorModel::setTrimMode(TrimEditorCore::EditMode mode) { assign(trimMode_, mode); }
void CueEditorModel::setAnalysis(std::optional<StereoAnalysis> analysis) { assign(analysis_, std::move(analysis)); }
void CueEditorModel::setAbSnapshot(std::optional<ImagingPreset> snapshot) { assign(abSnapshot_, std::move(snapshot)); }
void CueEditorModel::setAbEngaged(bool on) { assign(abEngaged_, on); }
void CueEditorModel::setAemSolo(bool on) { assign(aemSolo_, on); }
void CueEditorModel::setRightTab(AEMRightTab tab) { assign(rightTab_, tab); }
void CueEditorModel::setImageAdvanced(bool on) { assign(imageAdvanced_, on); }
void CueEditorModel::setShowFullEQ(bool on) { assign(showFullEQ_, on); }
void CueEditorModel::setAemRTA(bool on) { assign(aemRTA_, on); }
void CueEditorModel::setRenamingCue(bool on) { assign(renamingCue_, on); }

// ---- Appearing and peaks

void CueEditorModel::appear() {
    appeared_ = true;
    edit([this](SoundButton& b) { pad_sound::hydrateDuration(store_.live(), b); }, Push::none);
    // A length measured here is no change of the operator's.
    stored_ = button_;
    // `edit()` reloads the peaks only when the path changes, so the first load has to be asked for
    // here.
    loadPeaks();
    runAnalyze();
}

void CueEditorModel::loadPeaks() {
    peaksLoader_.load(store_.live(), button_, this, [this](WaveformPeaksPtr peaks) { setPeaks(std::move(peaks)); });
}

// ---- Transport

void CueEditorModel::play() {
    // The repairs go into the working copy first, so the pad that is fired, the pad that is stored
    // and the new baseline share the same marks.
    edit(
        [this](SoundButton& b) {
            pad_sound::hydrateDuration(store_.live(), b);
            pad_sound::repairMarksForPlay(b);
        },
        Push::none);
    // On side B the two pads passed differ: `button_` carries the flat imaging, `buttonToWrite()`
    // side A's.
    store_.playback.previewPad(button_, aemSolo_, {buttonToWrite()});
    stored_ = button_; // Play stores the copy
}

void CueEditorModel::stop() { store_.playback.hardStopVoices(); }

void CueEditorModel::pause() { store_.services.perform(ShowCommand::of(ShowCommand::Kind::togglePause)); }

void CueEditorModel::toggleLoopSelection() {
    edit([](SoundButton& b) { b.loop = !b.loop; }, Push::none);
}

void CueEditorModel::loopStart() {
    edit(
        [](SoundButton& b) {
            // Only a negative mark is moved: -0.5 becomes 0, while 2.0 stays.
            b.markIn = std::max(b.markIn, 0.0);
            b.loop = true;
        },
        Push::none);
}

void CueEditorModel::loopEnd() {
    edit(
        [](SoundButton& b) {
            // An unset mark out starts from the duration, and the result is kept at least 0.05 s
            // after the mark in. With mark in 3 and duration 10, an unset mark gives 10 and a mark
            // of 3.01 gives 3.05. The duration is applied last and wins: with mark in 9.98 the
            // result is 10, only 0.02 s later.
            b.markOut = std::min(std::max(b.markOut.value_or(b.duration), b.markIn + 0.05), b.duration);
            b.loop = true;
        },
        Push::none);
}

// Nothing is pushed to the voices here; the default effects stay in the copy until a later push,
// Play or Save.
void CueEditorModel::resetCue() {
    edit(
        [](SoundButton& b) {
            b.markIn = 0;
            b.markOut = b.duration;
            b.effects = CueEffects::flat();
            b.loop = false;
        },
        Push::none);
    setCustomTrim(true);
}

void CueEditorModel::cancel() {
    if (!hasUnsavedChanges()) return leave();
    // The answer needs no handling: Save and Don’t Save have closed the sheet by now, and Cancel
    // leaves it open.
    letShowGo();
}

bool CueEditorModel::letShowGo() {
    // Once the sheet is leaving, the question has been settled and is not put again.
    if (leaving_ || !hasUnsavedChanges()) return true;
    const std::string title = titleOr(button_, "this pad");
    StoreAlert alert;
    alert.title = "Save the changes to “" + title + "”?";
    alert.message = "The Cue Editor holds changes to this pad that are not saved yet. Don’t Save throws them away.";
    alert.buttons = {"Save", "Don’t Save", "Cancel"};
    // The result is the index into `alert.buttons`, so the cases depend on that order. Anything
    // other than 0 or 1 counts as Cancel.
    switch (store_.services.prompter().alert(alert)) {
    case 0: save(); return true;
    case 1:
        leave();
        store_.shell.setStatusMessage("Cue edits discarded \u2014 " + title);
        return true;
    default: return false; // back to editing
    }
}

void CueEditorModel::leave() {
    // Set before the sheet is hidden, because the resulting `shownChanged` leads to
    // `sheetClosing()`, which would otherwise ask about the same changes.
    leaving_ = true;
    store_.shell.setShown(ShellState::Sheet::showAEM, false);
}

void CueEditorModel::sheetClosing() {
    if (leaving_ || !hasUnsavedChanges()) return;
    // Set before the alert and the save, so a further close signal meanwhile cannot ask a second
    // time. There is no Cancel button, since the sheet can no longer be kept open.
    leaving_ = true;
    const std::string title = titleOr(button_, "this pad");
    StoreAlert alert;
    alert.title = "Save the changes to “" + title + "”?";
    alert.message = "The Cue Editor closes on this pad. Don’t Save throws its changes away.";
    alert.buttons = {"Save", "Don’t Save"};
    if (store_.services.prompter().alert(alert) == 0) save(); // the sheet is closed already
}

void CueEditorModel::save() {
    // Must come before `buttonToWrite()` below, so the whole-file marks are part of what is
    // stored.
    if (!customTrim_)
        edit(
            [](SoundButton& b) {
                b.markIn = 0;
                b.markOut = b.duration;
            },
            Push::none);
    const std::string title = button_.title; // closing deletes the sheet and this model with it
    const SoundButton written = buttonToWrite();
    writeToShow();
    // Pushes the written effects directly, as `livePushEffects()` would send side B's flat imaging
    // while the comparison is engaged.
    store_.editing.pushEffectsLive(written.id, written.effects); // the voices follow what was stored
    store_.playback.nowPlaying().refreshBroadcastWaveform();
    leave();
    store_.shell.setStatusMessage("Saved cue edits \u2014 " + title);
}

// ---- Readouts

double CueEditorModel::effectiveMarkOut() const { return button_.markOut.value_or(button_.duration); }

double CueEditorModel::fullFileProgress() const { return pad_sound::fullFileProgress(store_.live(), button_); }

// A sounding voice with total 8 and elapsed 3 gives 5; a silent pad with marks 2 and 10 gives 8. A
// total of 0.001 or less counts as nothing left, and an elapsed time past the total is raised to
// 0.
double CueEditorModel::remainingPreview() const {
    double left = 0;
    if (store_.live().isButtonPlaying(button_.id)) {
        const double total = store_.live().total(button_.id);
        left = total <= 0.001 ? 0 : total - store_.live().displayElapsed(button_.id);
    } else {
        left = effectiveMarkOut() - button_.markIn;
    }
    return left > 0 ? left : 0;
}

// ---- Following the store

void CueEditorModel::followEditingButton() {
    const auto& pad = store_.shell.editingButton();
    if (!pad || pad->id != button_.id) return;
    // Applied to both the copy and the baseline, so the trim taken over does not count as unsaved
    // while other edits still do. A duration of 0 or less is not taken.
    const auto take = [&](SoundButton& b) {
        pad_sound::takeTrim(b, *pad);
        if (pad->duration > 0) b.duration = pad->duration;
    };
    edit(take, Push::none);
    take(stored_); // what the store hands over is stored already
}

void CueEditorModel::followStudioClosed() {
    const bool shown = store_.shell.isShown(ShellState::Sheet::showWaveformStudio);
    // True only on the step from shown to hidden; the opening signal just updates `studioShown_`.
    const bool closed = studioShown_ && !shown;
    studioShown_ = shown;
    if (!closed) return;
    // The trim is read back from the show and goes into the baseline too. If the pad is no longer
    // there, the copy keeps its marks.
    if (const auto pad = store_.document.show().button(button_.id)) {
        edit([&](SoundButton& b) { pad_sound::takeTrim(b, *pad); }, Push::none);
        pad_sound::takeTrim(stored_, *pad);
    }
}

void CueEditorModel::historyApplied() {
    if (!store_.shell.isShown(ShellState::Sheet::showAEM)) return;
    // Emitted before `leave()`, so listeners hear of the drop before the sheet is told to hide.
    // `leave()` then closes without the save question.
    emit dropped();
    leave();
}

void CueEditorModel::followShow() {
    if (leaving_ || !store_.shell.isShown(ShellState::Sheet::showAEM)) return;
    // Show changes that still contain this pad are ignored; only its absence closes the sheet.
    if (store_.document.show().button(button_.id)) return;
    emit dropped();
    leave();
}

} // namespace qv
