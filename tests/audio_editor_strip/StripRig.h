#pragma once
// An Audio Editor state over a StoreRig store with the recording preview, for the channel updates and
// the strip's widgets (the widget application comes first).
#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawTrackUpdates.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "support/FakeMiniDawPreview.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"

#include <memory>

namespace qv::test {

struct StripRig : GuiFirst, StoreRig {
    StripRig() {
        start();
        make();
    }

    audioeditor::MiniDawEditorState& make(MiniDawSession session = MiniDawSession::blank("Mix")) {
        auto preview = std::make_unique<FakeMiniDawPreview>();
        fake = preview.get();
        state.reset();
        state = std::make_unique<audioeditor::MiniDawEditorState>(
            audioeditor::MiniDawEditorState::Store{store->document(), store->files(), store->editing(), store->shell(),
                                                   *store, store->settings()},
            std::move(preview), std::move(session));
        return *state;
    }

    audioeditor::MiniDawTrackUpdates& updates() { return audioeditor::MiniDawTrackUpdates::of(*state); }
    const MiniDawTrack& track(int i) const { return state->session().tracks[std::size_t(i)]; }

    /// Moves the store clock on (the editor's debounces) and runs what it queued.
    void wait(double seconds) {
        clock->advance(seconds);
        settle();
    }

    /// Clears what the preview recorded so far.
    void forget() {
        fake->calls.clear();
        fake->scales.clear();
        fake->pans.clear();
        fake->eqs.clear();
        fake->reapplies = 0;
    }

    FakeMiniDawPreview* fake = nullptr;
    std::unique_ptr<audioeditor::MiniDawEditorState> state;
};

} // namespace qv::test
