#pragma once
// The stage-output windows as a part of the program: the one SurfacePushController among the windows
// beside the main one, where the Stage menus, the Cue Editor's video tab and the application reach it as
// StageOutputs. The stage folder's views plug their contents into it (setContent()); the stage display
// window shows the stage display over the controller's live state, the video desk the controller's
// surfaces and video engine. The application also gives the controller to its store as the video
// service.
#include <memory>

#include "shell/ShellParts.h"

namespace qv {

class DsmHostState;
class PlayerVideoEngine;
class SurfacePushController;
struct DsmLiveValues;
struct DsmVideoPicture;

/// What the stage display shows of the live state.
DsmLiveValues liveValuesOf(const DsmHostState& host);
/// The stage video's picture now; asking for it is the video's first drawing, which starts its fade-in.
DsmVideoPicture videoPictureOf(DsmHostState& host);
/// The video engine over real players, playing into `outputs`' stage display on its screens, with its
/// surfaces.
std::unique_ptr<PlayerVideoEngine> makeVideoEngine(SurfacePushController& outputs);

/// The content of the stage display editor's window over `outputs` (which outlives its windows).
ShellParts::Factory dsmEditorContent(SurfacePushController& outputs);

/// Adds the controller to `parts` unless one is there, and returns it. Call it before the parts that
/// capture the stage windows when they are added (the Cue Editor's).
std::shared_ptr<SurfacePushController> addStageOutputs(ShellParts& parts);

} // namespace qv
