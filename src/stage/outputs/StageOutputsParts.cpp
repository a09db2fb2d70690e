/*
 * Builds the stage windows' controller and joins it to a show over the store. addStageOutputs()
 * registers the window contents as factories, gives the controller its video engine, then adds the
 * binding that later hands the store to attach(). A factory runs only when content() is asked for
 * a window while a store is bound. The stage display's view pulls its values and picture from the
 * host through callbacks, and the host's signals tell it when to pull again.
 */
#include "stage/outputs/StageOutputsParts.h"

#include "platform/settings/Settings.h"
#include "shell/top/GameClockPopOut.h"
#include "stage/dsm/DsmSurfaceView.h"
#include "stage/editor/DsmEditorView.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/ScreenList.h"
#include "stage/outputs/SurfacePushController.h"
#include "stage/scoreboard/ScoreboardDeskView.h"
#include "stage/scoreboard/ScoreboardSurfaceView.h"
#include "stage/video/PlayerVideoEngine.h"
#include "stage/video/QtMediaPlayer.h"
#include "stage/video/VideoSurfaceList.h"
#include "stage/videodesk/VideoDeskView.h"
#include "store/AppStore.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"

namespace qv {

void StoreStageShow::attach(AppStore* store) {
    if (store == store_) {
        requestSurfacesRefresh();
        return;
    }
    // Without this, the old store's later destruction would emit rebound() and drop windows
    // already built over the new one.
    disconnect(storeGone_);
    store_ = store;
    // QPointer is cleared before destroyed() is emitted, so whoever handles this rebound() already
    // finds no show.
    if (store) storeGone_ = connect(store, &QObject::destroyed, this, [this] { emit rebound(); });
    emit rebound();
}

void StoreStageShow::setContent(StageSurface surface, ShellParts::Factory content) {
    contents_[std::size_t(surface)] = std::move(content);
}

// The pointer leads into the bound store's document: ask again after a rebound instead of keeping
// it.
const ShowOptions* StoreStageShow::showOptions() const { return store_ ? &store_->document().showOptions() : nullptr; }

// Any surface other than dsm is recorded as the scoreboard, so pass only these two.
void StoreStageShow::recordPushed(StageSurface output, bool pushed) {
    if (!store_) return;
    store_->clocks().recordStageWindowPushed(
        output == StageSurface::dsm ? Clocks::StageWindow::dsm : Clocks::StageWindow::scoreboard, pushed);
}

void StoreStageShow::setStatus(const std::string& text) {
    if (store_) store_->shell().setStatusMessage(text);
}

void StoreStageShow::requestSurfacesRefresh() {
    if (store_) emit store_->clocks().surfacesRefreshRequested();
}

GameClockPopOut* StoreStageShow::gameClock() const {
    if (!store_) return nullptr;
    return &GameClockPopOut::of(store_->clocks(), store_->document(), store_->playback(), store_->shell());
}

// Null without a store, and also for a surface with no factory; addStageOutputs() sets none for
// the game clock, whose window comes from gameClock().
QWidget* StoreStageShow::content(StageSurface surface, QWidget* parent) {
    const ShellParts::Factory& build = contents_[std::size_t(surface)];
    return store_ && build ? build(*store_, parent) : nullptr;
}

DsmLiveValues liveValuesOf(const DsmHostState& host) {
    // Filled by position: the order must follow the members of DsmLiveValues, and two neighbouring
    // flags swapped here would still compile.
    return {host.stageMessage(), host.messageFlash(), host.messageFlashRed(), host.cueLight(),
            host.blackout(),     host.videoActive(),  host.videoTitle()};
}

DsmVideoPicture videoPictureOf(DsmHostState& host) {
    DsmHostVideo* video = host.video();
    // With no video the picture is null and the opacity 1, but the fit is still the host's.
    if (!video) return {{}, host.gravity(), 1};
    // The first drawing of a video starts its fade-in.
    video->presented();
    return {video->picture(), host.gravity(), video->opacity()};
}

std::unique_ptr<PlayerVideoEngine> makeVideoEngine(SurfacePushController& outputs) {
    // Before anything of Qt Multimedia is made.
    QtMediaPlayer::pinBackend();
    auto engine = std::make_unique<PlayerVideoEngine>(outputs, outputs.screens());
    // The machine's surfaces as the controller keeps them.
    engine->setSurfaces({[&outputs] { return outputs.surfaceList().surfaces(); },
                         [&outputs] { return outputs.surfaceList().defaultSurfaceId(); }});
    return engine;
}

ShellParts::Factory dsmEditorContent(SurfacePushController& outputs) {
    SurfacePushController* controller = &outputs;
    return [controller](AppStore& store, QWidget* parent) -> QWidget* {
        return new DsmEditorView(DsmSurfaceSources::of(store), store.document(), store.clocks(), store.settings(),
                                 controller->host(), *controller, parent);
    };
}

std::shared_ptr<SurfacePushController> addStageOutputs(ShellParts& parts) {
    if (auto existing = parts.window<SurfacePushController>()) return existing;
    auto show = std::make_shared<StoreStageShow>();
    auto controller = std::make_shared<SurfacePushController>(show);
    // The factories take raw pointers on purpose: the controller holds the show and the show holds
    // the factories, so a shared_ptr back to the controller would form a cycle that is never
    // freed.
    DsmHostState* host = &controller->host();
    show->setContent(StageSurface::dsm, [host](AppStore& store, QWidget* parent) -> QWidget* {
        auto* view = new DsmSurfaceView(DsmSurfaceSources::of(store), false, parent);
        view->setLiveSource([host] { return liveValuesOf(*host); });
        view->setVideoSource([host] { return videoPictureOf(*host); });
        // The live state publishes on its own, not through the store.
        QObject::connect(host, &DsmHostState::changed, view, &DsmSurfaceView::refresh);
        // New frames and fade steps arrive by this signal, published fields by changed(). With the
        // view as receiver, both connections end when its window goes, while the host lives on.
        QObject::connect(host, &DsmHostState::videoPictureChanged, view, &DsmSurfaceView::refresh);
        return view;
    });
    show->setContent(StageSurface::scoreboard, [](AppStore& store, QWidget* parent) -> QWidget* {
        return new ScoreboardSurfaceView(store.clocks(), store.document(), parent);
    });
    // The desk pushes and closes the scoreboard through the controller, which outlives its windows.
    SurfacePushController* outputs = controller.get();
    show->setContent(StageSurface::scoreboardDesk, [outputs](AppStore& store, QWidget* parent) -> QWidget* {
        return new ScoreboardDeskView(store.clocks(), store.document(), outputs, parent);
    });
    show->setContent(StageSurface::dsmEditor, dsmEditorContent(*controller));
    show->setContent(StageSurface::videoDesk, [outputs](AppStore& store, QWidget* parent) -> QWidget* {
        return new VideoDeskView(store.document(), store.clocks(), *outputs, parent);
    });
    // The controller's child: it lives as long as the windows it plays into.
    PlayerVideoEngine* engine = makeVideoEngine(*controller).release();
    // Ownership passes from the released unique_ptr to the Qt parent, which deletes the engine
    // with its children.
    engine->setParent(controller.get());
    controller->setVideoEngine(engine);
    parts.windows.push_back(controller);
    parts.storeBindings.emplace_back([show](AppStore* store) { show->attach(store); });
    return controller;
}

} // namespace qv
