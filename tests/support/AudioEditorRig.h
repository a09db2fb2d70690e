#pragma once
// An Audio Editor's state over a real store (dummy backend, manual clock) with a recording preview.
#include "audio_editor/MiniDawEditorState.h"
#include "store/AppStore.h"
#include "support/FakeMiniDawPreview.h"
#include "support/GuiApp.h"
#include "support/MiniDawClips.h"
#include "support/StoreRig.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

/// The store groups an editor state works on.
inline audioeditor::MiniDawEditorState::Store editorGroups(AppStore& store) {
    return {store.document(), store.files(), store.editing(), store.shell(), store, store.settings()};
}

/// The editor state of `session` over `store`, playing on `preview` (the store's own, or a fake).
inline std::unique_ptr<audioeditor::MiniDawEditorState> makeEditorState(AppStore& store, MiniDawSession session,
                                                                        std::unique_ptr<MiniDawPreview> preview) {
    return std::make_unique<audioeditor::MiniDawEditorState>(editorGroups(store), std::move(preview),
                                                             std::move(session));
}

/// The editor state of `session` over `store`; `fake` (when given) receives the preview it plays on.
inline std::unique_ptr<audioeditor::MiniDawEditorState> makeEditorState(AppStore& store, MiniDawSession session,
                                                                        FakeMiniDawPreview** fake = nullptr) {
    auto preview = std::make_unique<FakeMiniDawPreview>();
    if (fake) *fake = preview.get();
    return makeEditorState(store, std::move(session), std::unique_ptr<MiniDawPreview>(std::move(preview)));
}

/// A loud channel 1 (level 0.5) beside a quiet channel 2 (0.1), 3 s each, files written into `folder`: a
/// change on channel 1 shows in the rendered peak while channel 2 keeps the run going.
inline MiniDawSession loudAndQuietChannels(const std::filesystem::path& folder) {
    const auto loud = folder / "dc.wav";
    writeWav(loud, {std::vector<float>(std::size_t(StoreRig::kRate) * 3, 0.5f)}, int(StoreRig::kRate), 16);
    const auto quiet = folder / "quiet.wav";
    writeWav(quiet, {std::vector<float>(std::size_t(StoreRig::kRate) * 3, 0.1f)}, int(StoreRig::kRate), 16);
    MiniDawSession s = MiniDawSession::blank("Mix");
    s.tracks[0].clips.push_back(fileClip(loud, "dc", 0, 3));
    s.tracks[1].clips.push_back(fileClip(quiet, "dc", 0, 3));
    return s;
}

/// The loudest sample of the last `seconds` the rig's device rendered on output `channel`.
inline float recentPeak(const StoreRig& rig, double seconds, int channel = 0) {
    const auto samples = rig.channel(channel);
    const auto n = std::min<std::size_t>(samples.size(), std::size_t(seconds * StoreRig::kRate));
    float peak = 0;
    for (std::size_t i = samples.size() - n; i < samples.size(); ++i) peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

/// One call of an editor's addFiles part.
struct AddedFiles {
    std::vector<std::string> paths;
    int track = -1;
    double at = -1;
};

/// An addFiles part that records each call into `added`.
inline auto recordAddedFiles(std::vector<AddedFiles>& added) {
    return [&added](audioeditor::MiniDawEditorState&, const std::vector<std::string>& paths, int track, double at) {
        added.push_back({paths, track, at});
    };
}

struct AudioEditorRig : GuiFirst {
    explicit AudioEditorRig(MiniDawSession session = MiniDawSession::blank("Mix")) {
        store = &rig.start();
        state = makeEditorState(*store, std::move(session), &preview);
    }

    /// Runs the state's coalesced change signal and other queued calls.
    void settle() { rig.settle(); }
    /// Moves the store clock on (debounces, undo coalescing) and runs what it queued.
    void wait(double seconds) {
        rig.clock->advance(seconds);
        rig.settle();
    }
    const MiniDawTrack& track(int i) const { return state->session().tracks[std::size_t(i)]; }

    StoreRig rig;
    AppStore* store = nullptr;
    FakeMiniDawPreview* preview = nullptr;
    std::unique_ptr<audioeditor::MiniDawEditorState> state;
};

} // namespace qv::test
