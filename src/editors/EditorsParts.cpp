#include "editors/EditorsParts.h"

#include "editors/cue/AudioEffectManager.h"
#include "editors/cue/TrimFadesPanel.h"
#include "editors/studio/WaveformStudioView.h"
#include "store/AppStore.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"

namespace qv {

CueEditorStore cueEditorStore(AppStore& store) {
    return {store.document(), store.shell(), store.editing(), store.playback(), store.view(), store};
}

void addEditorsParts(ShellParts& parts) {
    // The shell builds the sheet only while the store holds the pad to edit (an empty sheet otherwise).
    parts.sheets[ShellState::Sheet::showAEM] = [](AppStore& store, QWidget* parent) -> QWidget* {
        auto* sheet = new AudioEffectManager(cueEditorStore(store), *store.shell().editingButton(), parent);
        MediaOps* media = &store.media();
        sheet->setTrimPanel(new TrimFadesPanel(
            sheet->model(), [media](const Uuid& padId) { media->openWaveformStudio(padId); }, sheet));
        return sheet;
    };
    parts.sheets[ShellState::Sheet::showWaveformStudio] = [](AppStore& store, QWidget* parent) -> QWidget* {
        const auto& pad = store.shell().waveformStudioButton();
        if (!pad) return new QWidget(parent);
        return new WaveformStudioView(cueEditorStore(store), *pad, parent);
    };
}

} // namespace qv
