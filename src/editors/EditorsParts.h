#pragma once
#include <memory>

// The editors folder's pieces of the main window: the Cue Editor sheet (shown while the store's showAEM
// flag is up, on its editingButton). Also what the editors reach of the store, taken from the AppStore
// where the window is put together.
#include "editors/cue/CueEditorModel.h"
#include "shell/ShellParts.h"

namespace qv {

void addEditorsParts(ShellParts& parts);

class AudioEffectManager;
class StageOutputs;
/// The six tab pages of a Cue Editor sheet, wired to its model (the EQ tab through its hooks).
void installCueEditorPages(AudioEffectManager& sheet, AppStore& store, std::shared_ptr<StageOutputs> stage);

/// The groups and services of `store` that the Cue Editor and its pages use.
CueEditorStore cueEditorStore(AppStore& store);

} // namespace qv
