// The Cue Editor model's imaging operations: the image tab's A/B comparison, imaging copy and paste,
// reset, and the stereo analysis of the pad's file.
#include <QFuture>
#include <QPointer>

#include "editors/cue/CueEditorModel.h"

#include "platform/core/WhenReady.h"
#include "store/core/LiveSound.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv {

// The snapshot goes onto a local copy, so `button_` keeps the flat side B that is being listened
// to. Off side B a leftover snapshot is ignored, because `abEngaged_` is checked first.
SoundButton CueEditorModel::buttonToWrite() const {
    SoundButton written = button_;
    if (abEngaged_ && abSnapshot_) applyImagingPreset(written.effects, *abSnapshot_);
    return written;
}

void CueEditorModel::runAnalyze() {
    // The number goes up before the path is checked, so clearing the file also makes a run still
    // in progress out of date; its late result cannot replace the cleared analysis.
    const int request = ++analysisRequest_;
    if (!button_.filePath || button_.filePath->empty()) {
        setAnalysis(std::nullopt);
        return;
    }
    // A closed sheet, or a run that a newer one replaced, has nothing to show.
    whenReady(store_.live().stereoAnalysis(*button_.filePath), this, [this, request](std::optional<StereoAnalysis> result) {
        if (request == analysisRequest_) setAnalysis(std::move(result));
    });
}

void CueEditorModel::toggleAB() {
    if (!abEngaged_) {
        const ImagingPreset flat = imagingPresetOf(CueEffects::flat());
        // Side A has to be read before the edit below flattens `button_.effects`; taken
        // afterwards, the snapshot would be flat too.
        setAbSnapshot(imagingPresetOf(button_.effects));
        edit([&](SoundButton& b) { applyImagingPreset(b.effects, flat); }, Push::none);
        setAbEngaged(true);
        // Pushed here rather than through `Push::live`, because `edit()` stops early when the
        // imaging was flat already and would then push nothing.
        livePushEffects();
        store_.shell.setStatusMessage("A/B \u2192 B (flat imaging) \u2014 re-fire \u00b7 toggle again to restore");
        return;
    }
    // Imaging changed while on side B is overwritten by the snapshot here.
    if (abSnapshot_) {
        const ImagingPreset sideA = *abSnapshot_;
        edit([&](SoundButton& b) { applyImagingPreset(b.effects, sideA); }, Push::none);
    }
    setAbEngaged(false);
    livePushEffects();
    store_.shell.setStatusMessage("A/B \u2192 A (imaged)");
}

void CueEditorModel::copyImaging() { store_.playback.modes().setImagingClipboard(imagingPresetOf(button_.effects)); }

void CueEditorModel::pasteImaging() {
    const auto preset = store_.playback.modes().imagingClipboard();
    // An empty clipboard leaves the copy as it is and pushes nothing.
    if (!preset) return;
    edit([&](SoundButton& b) { applyImagingPreset(b.effects, *preset); }, Push::none);
    livePushEffects();
}

void CueEditorModel::resetImage() {
    const ImagingPreset flat = imagingPresetOf(CueEffects::flat());
    edit([&](SoundButton& b) { applyImagingPreset(b.effects, flat); }, Push::none);
    livePushEffects();
    // Leaving side B matters for storing: while it stays engaged, `buttonToWrite()` would put the
    // old snapshot over the flat imaging.
    setAbEngaged(false);
    setAbSnapshot(std::nullopt);
}

} // namespace qv
