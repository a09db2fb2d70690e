#pragma once
// An Audio Editor's state over a real store (dummy backend, manual clock) with a recording preview.
#include "audio_editor/MiniDawEditorState.h"
#include "store/AppStore.h"
#include "support/FakeMiniDawPreview.h"
#include "support/GuiApp.h"
#include "support/MiniDawClips.h"
#include "support/StoreRig.h"

#include <memory>

namespace qv::test {

/// The editor state of `session` over `store`, playing on `preview` (the store's own, or a fake).
inline std::unique_ptr<audioeditor::MiniDawEditorState> makeEditorState(AppStore& store, MiniDawSession session,
                                                                        std::unique_ptr<MiniDawPreview> preview) {
    return std::make_unique<audioeditor::MiniDawEditorState>(
        audioeditor::MiniDawEditorState::Store{store.document(), store.files(), store.editing(), store.shell(), store},
        std::move(preview), std::move(session));
}

/// The editor state of `session` over `store`; `fake` (when given) receives the preview it plays on.
inline std::unique_ptr<audioeditor::MiniDawEditorState> makeEditorState(AppStore& store, MiniDawSession session,
                                                                        FakeMiniDawPreview** fake = nullptr) {
    auto preview = std::make_unique<FakeMiniDawPreview>();
    if (fake) *fake = preview.get();
    return makeEditorState(store, std::move(session), std::unique_ptr<MiniDawPreview>(std::move(preview)));
}

struct AudioEditorRig : GuiFirst {
    explicit AudioEditorRig(MiniDawSession session = MiniDawSession::blank("Mix")) {
        store = &rig.start();
        state = makeEditorState(*store, std::move(session), &preview);
    }

    StoreRig rig;
    AppStore* store = nullptr;
    FakeMiniDawPreview* preview = nullptr;
    std::unique_ptr<audioeditor::MiniDawEditorState> state;
};

} // namespace qv::test
