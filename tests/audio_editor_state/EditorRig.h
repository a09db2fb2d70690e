#pragma once
// An Audio Editor state over a StoreRig store, with the recording preview unless a test gives another.
#include "audio_editor/MiniDawEditorState.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "support/AudioEditorRig.h"
#include "support/FakeMiniDawPreview.h"
#include "support/StoreRig.h"

#include <memory>

namespace qv::test {

struct EditorRig : StoreRig {
    EditorRig() { start(); }

    audioeditor::MiniDawEditorState::Store groups() { return editorGroups(*store); }

    /// A state on `session` with the recording preview (`fake` points at it).
    audioeditor::MiniDawEditorState& make(MiniDawSession session = MiniDawSession::blank("Mix")) {
        auto preview = std::make_unique<FakeMiniDawPreview>();
        fake = preview.get();
        state = std::make_unique<audioeditor::MiniDawEditorState>(groups(), std::move(preview), std::move(session));
        return *state;
    }

    /// Moves the store clock on (the editor's debounces) and runs what it queued.
    void wait(double seconds) {
        clock->advance(seconds);
        settle();
    }

    static MiniDawClip clip(std::string name, double start, double duration, std::string path = "/tmp/none.wav") {
        return fileClip(path, std::move(name), start, duration);
    }

    /// A session with `count` clips of 1 s, spread over the channels.
    static MiniDawSession withClips(int count, std::string name = "Mix") {
        MiniDawSession s = MiniDawSession::blank(std::move(name));
        for (int i = 0; i < count; ++i)
            s.tracks[std::size_t(i % 4)].clips.push_back(clip("c" + std::to_string(i), double(i) * 2, 1));
        return s;
    }

    static int clipCount(const MiniDawSession& s) {
        int n = 0;
        for (const auto& t : s.tracks) n += int(t.clips.size());
        return n;
    }

    FakeMiniDawPreview* fake = nullptr;
    std::unique_ptr<audioeditor::MiniDawEditorState> state;
};

} // namespace qv::test
