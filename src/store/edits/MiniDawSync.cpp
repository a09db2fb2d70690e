// The Audio Editor session between the editor, the store and the show (and a saved project's sidecar),
// and opening the editors from the store.
#include "engine/EngineFiring.h"
#include "engine/core/EngineClock.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "store/core/PlaybackFacts.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/rules/EditingSupport.h"
#include "store/rules/MiniDawCompare.h"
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
    emit miniDawOpening();
    document_.setMiniDawSession(withFourTracks(document_.miniDawSession()));
    shell_.setShown(ShellState::Sheet::showMiniDaw, true);
    status_.set("Audio Editor — mix saves with project · Audio Editor/ folder · export for Board");
}

void ShowEditing::openCueEditor() {
    ShellState& shell = shell_;
    if (playback_.selectedButtonId())
        if (auto pad = document_.show().button(*playback_.selectedButtonId()); pad && pad->filePath)
            return shell.openCueEditor(pad->id);
    // The pad sounding now is edited without taking the selection from the pad the operator chose.
    if (auto now = firing_.nowPlaying())
        if (document_.show().button(now->buttonId)) return shell.openCueEditor(now->buttonId, false);
    for (const auto& pad : document_.currentPage().buttons)
        if (pad.filePath) return shell.openCueEditor(pad.id);
    status_.set("Select a sound button to edit");
}

void ShowEditing::commitMiniDawSession(MiniDawSession session) {
    MiniDawSession s = withFourTracks(std::move(session));
    document_.setMiniDawSession(s);
    if (!sessionChangedAgainst(document_.show().miniDawSession, s)) return;
    s.modifiedAt = clock_.now();
    s.editedAt = s.modifiedAt;
    document_.setMiniDawSession(s);
    document_.editShow([&](ShowSet& show) { show.miniDawSession = s; });
    document_.markShowChanged();
}

void ShowEditing::syncMiniDawSessionWithoutDirtying(MiniDawSession session) {
    const MiniDawSession s = withFourTracks(std::move(session));
    document_.setMiniDawSession(s);
    const auto& stored = document_.show().miniDawSession;
    if (stored && sessionContentEqual(*stored, s)) {
        document_.setMiniDawSession(*stored);
        return;
    }
    if (!stored && !sessionHasAudio(s)) return;
    const bool wasSuppressed = document_.suppressDirty();
    document_.setSuppressDirty(true);
    document_.editShow([&](ShowSet& show) { show.miniDawSession = s; });
    document_.setSuppressDirty(wasSuppressed);
}

void ShowEditing::persistMiniDawSession(MiniDawSession session, const std::string& /*reason*/) {
    MiniDawSession s = withFourTracks(std::move(session));
    const bool changed = sessionChangedAgainst(document_.show().miniDawSession, s);
    // The clips' copies into the project and the sidecar are written on the save queue; the session takes
    // the copies' paths once they are in.
    if (changed || sessionHasAudio(s)) emit miniDawMediaToCollect(s);
    document_.setMiniDawSession(s);
    if (changed) {
        s.modifiedAt = clock_.now();
        s.editedAt = s.modifiedAt;
        document_.setMiniDawSession(s);
        document_.editShow([&](ShowSet& show) { show.miniDawSession = s; });
        document_.markShowChanged();
    } else if (document_.show().miniDawSession && sessionContentEqual(*document_.show().miniDawSession, s)) {
        document_.setMiniDawSession(*document_.show().miniDawSession);
    }
    emit miniDawSessionKept();
}

void ShowEditing::releaseMiniDawWaveformPeaks() { WaveformAnalyzer::clearPeaksCache(); }

} // namespace qv
