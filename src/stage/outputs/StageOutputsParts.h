#pragma once
// The stage-output windows as a part of the program: the one SurfacePushController among the windows
// beside the main one, where the Stage menus, the Cue Editor's video tab and the application reach it as
// StageOutputs, over a StoreStageShow that the application binds its store to (ShellParts::bindStore).
// The stage folder's views plug their contents into that show (setContent()); the stage display window
// shows the stage display over the controller's live state, the video desk the controller's surfaces and
// video engine. The application also gives the controller to its store as the video service.
#include <QPointer>

#include <array>
#include <memory>

#include "shell/ShellParts.h"
#include "stage/outputs/StageShow.h"

namespace qv {

class DsmHostState;
class PlayerVideoEngine;
class SurfacePushController;
struct DsmLiveValues;
struct DsmVideoPicture;

/// The show the stage windows are over, as the program builds it over its store: the store is bound
/// after it is built (it needs the stage windows as its video service first) and held weakly; binding
/// another store (or none), or the store going, rebinds the show.
class StoreStageShow final : public StageShow {
public:
    /// Binds `store` (none: unbinds). The same store again only asks the stage outputs to redraw.
    void attach(AppStore* store);
    /// The content of `surface`'s window, built over the bound store when the window is made. Set it before
    /// the first open.
    void setContent(StageSurface surface, ShellParts::Factory content);

    const ShowOptions* showOptions() const override;
    void recordPushed(StageSurface output, bool pushed) override;
    void setStatus(const std::string& text) override;
    void requestSurfacesRefresh() override;
    GameClockPopOut* gameClock() const override;
    QWidget* content(StageSurface surface, QWidget* parent) override;

private:
    QPointer<AppStore> store_;
    QMetaObject::Connection storeGone_;
    std::array<ShellParts::Factory, kStageSurfaceCount> contents_;
};

/// What the stage display shows of the live state.
DsmLiveValues liveValuesOf(const DsmHostState& host);
/// The stage video's picture now; asking for it is the video's first drawing, which starts its fade-in.
DsmVideoPicture videoPictureOf(DsmHostState& host);
/// The video engine over real players, playing into `outputs`' stage display on its screens, with its
/// surfaces.
std::unique_ptr<PlayerVideoEngine> makeVideoEngine(SurfacePushController& outputs);

/// The content of the stage display editor's window over `outputs` (which outlives its windows).
ShellParts::Factory dsmEditorContent(SurfacePushController& outputs);

/// Adds the controller to `parts` unless one is there, with its show among the store bindings, and returns
/// it. Call it before the parts that capture the stage windows when they are added (the Cue Editor's).
std::shared_ptr<SurfacePushController> addStageOutputs(ShellParts& parts);

} // namespace qv
