#include "editors/EditorsParts.h"

#include "store/AppStore.h"
#include "store/shell/ShellState.h"

namespace qv {

CueEditorStore cueEditorStore(AppStore& store) {
    return {store.document(), store.shell(), store.editing(), store.playback(), store.view(), store};
}

void addEditorsParts(ShellParts& /*parts*/) {}

} // namespace qv
