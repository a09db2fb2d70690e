// The Audio Editor session between the editor, the store and the show (and a saved project's sidecar),
// and opening the editors from the store.
#include "store/AppStore.h"
#include "store/editing/EditingSupport.h"
#include "store/editing/MiniDawCompare.h"
#include "store/persistence/ProjectPackage.h"

namespace qv {

using editing::sessionChangedAgainst;
using editing::sessionContentEqual;
using editing::sessionHasAudio;

namespace {

MiniDawSession withFourTracks(MiniDawSession s) {
    s.ensureFourTracks();
    return s;
}

} // namespace

void AppStore::openMiniDaw() {
    // Must come first: the next line dereferences miniDawSession_, so a session has to be in place
    // by then.
    hydrateMiniDawFromShow();
    setMiniDawSession(withFourTracks(*miniDawSession_));
    setShown(Sheet::showMiniDaw, true);
    setStatusMessage("Audio Editor — mix saves with project · Audio Editor/ folder · export for Board");
}

// Picks the pad in a fixed order: the selected pad if it has a file, then the pad now playing,
// then the first pad with a file on the current page. Only the last case moves the selection,
// since nothing usable was selected.
void AppStore::openAudioEditor() {
    auto open = [this](const SoundButton& pad) {
        setEditingButton(pad);
        setShown(Sheet::showAEM, true);
    };
    if (selectedButtonId_)
        if (auto pad = show_->button(*selectedButtonId_); pad && pad->filePath) return open(*pad);
    if (auto now = engine_->nowPlaying())
        if (auto pad = show_->button(now->buttonId)) return open(*pad);
    for (const auto& pad : currentPage().buttons)
        if (pad.filePath) {
            setSelectedButtonId(pad.id);
            return open(pad);
        }
    setStatusMessage("Select a sound button to edit");
}

void AppStore::commitMiniDawSession(MiniDawSession session) {
    MiniDawSession s = withFourTracks(std::move(session));
    // The editor gets the four-track session even when the show needs no write.
    setMiniDawSession(s);
    if (!sessionChangedAgainst(show_->miniDawSession, s)) return;
    // Stamped only after the comparison, so committing an unchanged session keeps the old time and
    // leaves the show clean.
    s.modifiedAt = clock().now();
    setMiniDawSession(s);
    editShow([&](ShowSet& show) { show.miniDawSession = s; });
    markShowChanged();
}

void AppStore::syncMiniDawSessionWithoutDirtying(MiniDawSession session) {
    const MiniDawSession s = withFourTracks(std::move(session));
    setMiniDawSession(s);
    const auto& stored = show_->miniDawSession;
    // With equal content the stored session wins and goes back to the editor, so both sides hold
    // the same value again.
    if (stored && sessionContentEqual(*stored, s)) {
        setMiniDawSession(*stored);
        return;
    }
    // A show that never had a session is not given one without audio.
    if (!stored && !sessionHasAudio(s)) return;
    // The former value is put back rather than false, so a caller that was already suppressing
    // stays in that state.
    const bool wasSuppressed = suppressDirty_;
    suppressDirty_ = true;
    editShow([&](ShowSet& show) { show.miniDawSession = s; });
    suppressDirty_ = wasSuppressed;
}

void AppStore::persistMiniDawSession(MiniDawSession session, const std::string& /*reason*/) {
    MiniDawSession s = withFourTracks(std::move(session));
    // Decided before media is collected, so the answer rests on the session as it was handed in.
    const bool changed = sessionChangedAgainst(show_->miniDawSession, s);
    if (setURL_) {
        ProjectPackage::ensureProjectScaffold(*setURL_);
        // A session with audio is collected and written even when unchanged, which fills in a
        // project folder that lacks its files. An unchanged session without audio writes no
        // sidecar.
        if (changed || sessionHasAudio(s)) {
            ProjectPackage::collectMiniDawMedia(*setURL_, s);
            ProjectPackage::writeMiniDawSessionSidecar(s, *setURL_);
        }
    }
    setMiniDawSession(s);
    if (changed) {
        s.modifiedAt = clock().now();
        setMiniDawSession(s);
        editShow([&](ShowSet& show) { show.miniDawSession = s; });
        markShowChanged();
    } else if (show_->miniDawSession && sessionContentEqual(*show_->miniDawSession, s)) {
        setMiniDawSession(*show_->miniDawSession);
    }
    // Runs on every path, changed or not, so the draft is on its way before the caller goes on.
    flushDraftNow();
}

} // namespace qv
