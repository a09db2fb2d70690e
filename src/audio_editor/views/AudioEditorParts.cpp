#include "audio_editor/views/AudioEditorParts.h"

#include "audio_editor/views/MiniDawWindow.h"
#include "store/AppStore.h"
#include "store/editing/MiniDawPreview.h"

namespace qv {

namespace audioeditor {

QWidget* makeMiniDawWindow(AppStore& store, const MiniDawWindowParts& parts, QWidget* parent) {
    MiniDawEditorState::Store groups{store.document(), store.files(), store.editing(), store.shell(), store};
    return new MiniDawWindow(groups, store.makeMiniDawPreview(), parts, parent);
}

} // namespace audioeditor

void addAudioEditorParts(ShellParts& parts, audioeditor::MiniDawWindowParts window) {
    parts.sheets[ShellState::Sheet::showMiniDaw] = [window](AppStore& store, QWidget* parent) -> QWidget* {
        return audioeditor::makeMiniDawWindow(store, window, parent);
    };
}

} // namespace qv
