/*
 * Sets up the audio editor tests: the fixture starts the store, builds an editor state over it and
 * opens a blank session named Mix. A test puts clips in with place(), runs a command on *state,
 * then reads clips(), the status text or document(). Edits reach the store after a debounce, which
 * commit() waits out.
 */
#pragma once
// An Audio Editor state over a started StoreRig with the recording preview, and clip builders.
#include "audio_editor/MiniDawEditorState.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "support/FakeMiniDawPreview.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qv::test {

inline MiniDawClip makeClip(std::string name, double start, double duration) {
    MiniDawClip clip;
    clip.name = std::move(name);
    // Built from clip.name, because name has already been moved from.
    clip.filePath = "/no/such/folder/" + clip.name + ".wav";
    clip.timelineStart = start;
    clip.duration = duration;
    return clip;
}

struct CommandsRig : GuiFirst, ::testing::Test {
    CommandsRig() {
        rig.start();
        auto fake = std::make_unique<FakeMiniDawPreview>();
        // Taken before the move below hands ownership to state; the tests steer and read the fake
        // through it.
        preview = fake.get();
        AppStore& s = *rig.store;
        state = std::make_unique<audioeditor::MiniDawEditorState>(
            audioeditor::MiniDawEditorState::Store{s.document(), s.files(), s.editing(), s.shell(), s, s.settings()}, std::move(fake),
            MiniDawSession::blank("Mix"));
    }

    /// Puts `clip` on channel `track` and selects it and its channel.
    Uuid place(MiniDawClip clip, int track = 0, bool select = true) {
        // Edits a copy and hands it back whole; the id is read before the clip is moved away.
        MiniDawSession s = state->session();
        const Uuid id = clip.id;
        s.tracks[std::size_t(track)].clips.push_back(std::move(clip));
        state->setSession(s);
        if (select) {
            state->selectedClipId = id;
            state->selectedTrackId = s.tracks[std::size_t(track)].id;
        }
        return id;
    }

    const std::vector<MiniDawClip>& clips(int track = 0) const {
        return state->session().tracks[std::size_t(track)].clips;
    }

    static MiniDawEditSelection allTracks(double a, double b) { return {MiniDawEditSelection::AllTracks{}, a, b}; }

    /// Past the debounced commit, so the store holds the editor's session.
    void commit() { rig.advance(0.2); }

    ShowDocument& document() { return rig.store->document(); }

    // Declared before state and so destroyed after it, since state is built over this rig's store.
    StoreRig rig;
    FakeMiniDawPreview* preview = nullptr;
    std::unique_ptr<audioeditor::MiniDawEditorState> state;
};

} // namespace qv::test
