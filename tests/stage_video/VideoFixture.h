#pragma once
// The video engine over the stage outputs' controller and a real store on the dummy backend, offscreen
// on the four screens of four-screens.json, with the main show window on the second screen. The store
// fires its video cues into the engine; the surfaces are the test's own list.
#include <QApplication>
#include <QWidget>

#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "shell/ShellTestSupport.h"
#include "shell/frame/AppWindowPlacement.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/ScreenList.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/outputs/SurfacePushController.h"
#include "stage/video/PlayerVideoEngine.h"
#include "stage/video/VideoWindow.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"
#include "support/ShowOptionsEdit.h"
#include "support/TestFiles.h"

namespace qv::test {

/// The store's video service handing cues to the engine under test.
class EngineVideo final : public PlaybackVideo {
public:
    PlayerVideoEngine* engine = nullptr;
    SurfacePushController* outputs = nullptr;
    bool play(const VideoCueRequest& r) override { return engine && engine->play(r); }
    void stopAll() override {
        if (engine) engine->stopAll();
    }
    bool dsmWindowVisible() const override { return outputs && outputs->dsmVisible(); }
    bool videoDeskVisible() const override { return false; }
    void openVideoDesk() override {}
    void closeVideoDesk() override {}
};

struct VideoFixture : ShellFixture {
    explicit VideoFixture(PlayerVideoEngine::PlayerFactory factory = {}) {
        rig.services.video = service;
        main.setWindowTitle("Show \u2014 Quorvales");
        main.resize(1200, 900);
        main.move(1960, 40);
        main.show();
        AppWindowPlacement::rememberShowWindow(&main);
        show->attach(&store());
        engine = std::make_unique<PlayerVideoEngine>(controller, ScreenList::system(), std::move(factory));
        engine->setSurfaces({[this] { return surfaces; }, [this] { return defaultSurface; }});
        controller.setVideoEngine(engine.get());
        service->engine = engine.get();
        service->outputs = &controller;
        clip = media / "clip.ogv";
        std::ofstream(clip) << "a clip";
        settle();
    }
    ~VideoFixture() override {
        engine.reset();
        host.clearVideo();
    }

    /// Queued calls, then the objects let go later.
    void settle() {
        ShellFixture::settle();
        settleDeletions();
    }
    std::string status() { return store().shell().statusMessage(); }
    void editOptions(const std::function<void(ShowOptions&)>& edit) { test::seedShowOptions(store().document(), edit); }
    /// A request for pad `id` titled `title` on surface `surface`.
    VideoCueRequest cue(const Uuid& id, std::string title, std::optional<std::string> surface = "Main Display") {
        VideoCueRequest r;
        r.path = clip.string();
        r.buttonId = id;
        r.title = std::move(title);
        r.fullscreen = false;
        r.surfaceName = std::move(surface);
        return r;
    }
    std::vector<Uuid> listed() const {
        std::vector<Uuid> ids;
        for (const auto& e : engine->nowPlaying())
            ids.push_back(e.id);
        return ids;
    }
    static QRect screenArea(int index) { return AppWindowPlacement::screenAreas().at(std::size_t(index)); }

    std::shared_ptr<EngineVideo> service = std::make_shared<EngineVideo>();
    QWidget main; // the main show window
    DsmHostState host;
    std::shared_ptr<StoreStageShow> show = std::make_shared<StoreStageShow>();
    SurfacePushController controller{show, host, ScreenList::system()};
    std::unique_ptr<PlayerVideoEngine> engine;
    std::vector<VideoSurface> surfaces{{Uuid::random(), "Main Display", 0},
                                       {Uuid::random(), "DSM", 1},
                                       {Uuid::random(), "Side", 2},
                                       {Uuid::random(), "Gone", 7}};
    std::optional<Uuid> defaultSurface;
    TempFolder media;
    std::filesystem::path clip;
};

} // namespace qv::test
