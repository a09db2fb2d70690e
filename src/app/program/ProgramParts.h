#pragma once
// What the program puts in its windows, in one place for the executable and the tests that must see the
// program as it is (its menus, its sheets): the board with its pad grid, the stacks workspace, the stage
// outputs, the Cue Editor, the import's sheets, the media library's browser and Media Sync sheet, the
// Audio Editor, the Audio Recorder, the Audio Patch window, the MIDI map with its learn banner, the help
// window, the game clock pop-out, the settings hub, the grid's tile in the board proof and the workspace
// import.
#include "app/QuorvaleApp.h"

namespace qv::app {

/// Adds the program's parts, service parts, board proof tile, workspace importer and the sweep of its
/// cache's partial copies to `options`.
void addProgramParts(SceneOptions& options);

} // namespace qv::app
