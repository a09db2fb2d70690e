#include "editors/EditorsParts.h"

#include "editors/cue/AudioEffectManager.h"
#include "editors/cue/TrimFadesPanel.h"
#include "editors/cue/tabs/DynamicsTab.h"
#include "editors/cue/tabs/FxTab.h"
#include "editors/cue/tabs/ImageTab.h"
#include "editors/cue/tabs/MidiTab.h"
#include "editors/cue/tabs/VideoTab.h"
#include "editors/eq/EQTab.h"
#include "editors/studio/WaveformStudioView.h"
#include "shell/top/StageOutputs.h"
#include "store/AppStore.h"
#include "store/media/MediaOps.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

CueEditorStore cueEditorStore(AppStore& store) {
    return {store.document(), store.shell(), store.editing(), store.playback(), store.view(), store};
}

void installCueEditorPages(AudioEffectManager& sheet, AppStore& store, std::shared_ptr<StageOutputs> stage) {
    CueEditorModel& model = sheet.model();
    EQTab::Hooks hooks;
    hooks.onChange = [&model](const SoundButton& b) {
        model.edit([&b](SoundButton& copy) { copy = b; }, CueEditorModel::Push::none);
    };
    hooks.onLivePush = [&model](const SoundButton&) { model.livePushEffects(); };
    // The studio's closing writes the pad (side A's imaging while A/B is on B).
    hooks.onStudioClose = [&model](const SoundButton& b) {
        model.edit([&b](SoundButton& copy) { copy = b; }, CueEditorModel::Push::none);
        model.setShowFullEQ(false);
        model.writeToShow();
    };
    auto* eq = new EQTab(model.button(), {store.view(), store.playback(), store.live()}, std::move(hooks));
    QObject::connect(&model, &CueEditorModel::changed, eq, [&model, eq] { eq->setButton(model.button()); });
    // Closing the sheet switches the analyser off unless its default keeps it on.
    QObject::connect(&store.shell(), &ShellState::shownChanged, eq, [eq, &shell = store.shell()](ShellState::Sheet s) {
        if (s == ShellState::Sheet::showAEM && !shell.isShown(s)) eq->sheetClosing();
    });
    sheet.setTabPage(AEMRightTab::eq, eq);
    sheet.setTabPage(AEMRightTab::image, new ImageTab(model));
    sheet.setTabPage(AEMRightTab::dynamics, new DynamicsTab(model));
    sheet.setTabPage(AEMRightTab::fx, new FxTab(model));
    sheet.setTabPage(AEMRightTab::midi, new MidiTab(model));
    sheet.setTabPage(AEMRightTab::video, new VideoTab(model, std::move(stage)));
}

void addEditorsParts(ShellParts& parts) {
    // The shell builds the sheet only while the store holds the pad to edit (an empty sheet otherwise).
    // The stage outputs' window comes from the parts added before these (none today: Push DSM does nothing).
    parts.sheets[ShellState::Sheet::showAEM] = [stage = parts.window<StageOutputs>()](AppStore& store,
                                                                                       QWidget* parent) -> QWidget* {
        auto* sheet = new AudioEffectManager(cueEditorStore(store), *store.shell().editingButton(), parent);
        MediaOps* media = &store.media();
        sheet->setTrimPanel(new TrimFadesPanel(
            sheet->model(), [media](const Uuid& padId) { media->openWaveformStudio(padId); }, sheet));
        installCueEditorPages(*sheet, store, stage);
        return sheet;
    };
    parts.sheets[ShellState::Sheet::showWaveformStudio] = [](AppStore& store, QWidget* parent) -> QWidget* {
        const auto& pad = store.shell().waveformStudioButton();
        if (!pad) return new QWidget(parent);
        return new WaveformStudioView(cueEditorStore(store), *pad, parent);
    };
}

} // namespace qv
