// The Audio Editor session between the editor, the store and the show (and a saved project's sidecar),
// and opening the editors from the store.
#include "engine/AudioEngine.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/rules/EditingSupport.h"
#include "store/rules/MiniDawCompare.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

using rules::sessionChangedAgainst;
using rules::sessionContentEqual;
using rules::sessionHasAudio;

namespace {

MiniDawSession withFourTracks(MiniDawSession s) {
    s.ensureFourTracks();
    return s;
}

} // namespace

void ShowEditing::openMiniDaw() {
    store_.files().hydrateMiniDawFromShow();
    store_.document().setMiniDawSession(withFourTracks(store_.document().miniDawSession()));
    store_.shell().setShown(ShellState::Sheet::showMiniDaw, true);
    store_.shell().setStatusMessage("Audio Editor — mix saves with project · Audio Editor/ folder · export for Board");
}

void ShowEditing::openCueEditor() {
    ShellState& shell = store_.shell();
    if (store_.playback().selectedButtonId())
        if (auto pad = store_.document().show().button(*store_.playback().selectedButtonId()); pad && pad->filePath)
            return shell.openCueEditor(pad->id);
    // The pad sounding now is edited without taking the selection from the pad the operator chose.
    if (auto now = store_.engine().nowPlaying())
        if (store_.document().show().button(now->buttonId)) return shell.openCueEditor(now->buttonId, false);
    for (const auto& pad : store_.document().currentPage().buttons)
        if (pad.filePath) return shell.openCueEditor(pad.id);
    store_.shell().setStatusMessage("Select a sound button to edit");
}

void ShowEditing::commitMiniDawSession(MiniDawSession session) {
    MiniDawSession s = withFourTracks(std::move(session));
    store_.document().setMiniDawSession(s);
    if (!sessionChangedAgainst(store_.document().show().miniDawSession, s)) return;
    s.modifiedAt = store_.clock().now();
    s.editedAt = s.modifiedAt;
    store_.document().setMiniDawSession(s);
    store_.document().editShow([&](ShowSet& show) { show.miniDawSession = s; });
    store_.document().markShowChanged();
}

void ShowEditing::syncMiniDawSessionWithoutDirtying(MiniDawSession session) {
    const MiniDawSession s = withFourTracks(std::move(session));
    store_.document().setMiniDawSession(s);
    const auto& stored = store_.document().show().miniDawSession;
    if (stored && sessionContentEqual(*stored, s)) {
        store_.document().setMiniDawSession(*stored);
        return;
    }
    if (!stored && !sessionHasAudio(s)) return;
    const bool wasSuppressed = store_.document().suppressDirty();
    store_.document().setSuppressDirty(true);
    store_.document().editShow([&](ShowSet& show) { show.miniDawSession = s; });
    store_.document().setSuppressDirty(wasSuppressed);
}

void ShowEditing::persistMiniDawSession(MiniDawSession session, const std::string& /*reason*/) {
    MiniDawSession s = withFourTracks(std::move(session));
    const bool changed = sessionChangedAgainst(store_.document().show().miniDawSession, s);
    // The clips' copies into the project and the sidecar are written on the save queue; the session takes
    // the copies' paths once they are in.
    if (changed || sessionHasAudio(s)) store_.files().queue().collectMiniDawMediaInBackground(s);
    store_.document().setMiniDawSession(s);
    if (changed) {
        s.modifiedAt = store_.clock().now();
        s.editedAt = s.modifiedAt;
        store_.document().setMiniDawSession(s);
        store_.document().editShow([&](ShowSet& show) { show.miniDawSession = s; });
        store_.document().markShowChanged();
    } else if (store_.document().show().miniDawSession &&
               sessionContentEqual(*store_.document().show().miniDawSession, s)) {
        store_.document().setMiniDawSession(*store_.document().show().miniDawSession);
    }
    store_.files().flushDraftNow();
}

void ShowEditing::releaseMiniDawWaveformPeaks() { WaveformAnalyzer::clearPeaksCache(); }

} // namespace qv
