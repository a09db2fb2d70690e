#pragma once
// The stage controller as the store's video service over a real store on the dummy backend, offscreen on
// the four screens of four-screens.json (or on screens given by hand), with a fake video engine and the
// identify label's removal kept until the test steps it.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "shell/ShellTestSupport.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/ScreenList.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/outputs/SurfacePushController.h"
#include "stage/video/VideoEngine.h"
#include "stage/video/VideoSurfaceList.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"

namespace qv::test {

/// `count` screens side by side, 1920 × 1080 each, named "Fake 1", "Fake 2" …
struct FakeScreens final : ScreenList {
    explicit FakeScreens(int count) : count(count) {}
    std::vector<Screen> screens() const override {
        std::vector<Screen> list;
        for (int i = 0; i < count; ++i) {
            const QRect frame(i * 1920, 0, 1920, 1080);
            list.push_back({frame, frame, QStringLiteral("Fake %1").arg(i + 1)});
        }
        return list;
    }
    int count;
};

/// Plays by listing; records what it was asked.
struct FakeVideoEngine final : VideoEngine {
    bool play(const VideoCueRequest& request) override {
        std::erase_if(list, [&](const VideoNowPlaying& v) { return v.id == request.buttonId; });
        list.push_back({request.buttonId, request.title, request.surfaceName.value_or("Display")});
        emit nowPlayingChanged();
        return true;
    }
    void stop(const Uuid& id) override {
        stopped.push_back(id);
        std::erase_if(list, [&](const VideoNowPlaying& v) { return v.id == id; });
        emit nowPlayingChanged();
    }
    void stopAll() override {
        ++stopAlls;
        list.clear();
        emit nowPlayingChanged();
    }
    /// Plays a new pad's video titled `title` on `surface`; returns the pad's id.
    Uuid playNew(const std::string& title, const std::string& surface) {
        VideoCueRequest r;
        r.buttonId = Uuid::random();
        r.title = title;
        r.surfaceName = surface;
        play(r);
        return r.buttonId;
    }
    void setSoundtrackMuted(bool on) override { muted = on; }
    bool soundtrackMuted() const override { return muted; }
    const std::vector<VideoNowPlaying>& nowPlaying() const override { return list; }

    std::vector<VideoNowPlaying> list;
    std::vector<Uuid> stopped;
    int stopAlls = 0;
    bool muted = false;
};

struct SurfacesFixture : ShellFixture {
    explicit SurfacesFixture(std::shared_ptr<ScreenList> screenList = ScreenList::system())
        : screens(std::move(screenList)), controller(std::make_shared<SurfacePushController>(show, host, screens)) {
        controller->setScheduler([this](int, QObject*, std::function<void()> run) { delayed.push_back(std::move(run)); });
        rig.services.video = controller;
        show->attach(&store());
        settle();
    }
    ~SurfacesFixture() override {
        // The windows go while the store they read is there; the controller outlives the store.
        show->attach(nullptr);
        rig.store->files().waitForDraftWrites();
        rig.store.reset();
    }

    VideoSurfaceList& surfaces() { return controller->surfaceList(); }
    const ShowOptions& options() { return store().document().showOptions(); }
    std::optional<SoundButton> pad(const Uuid& id) { return store().document().show().button(id); }
    /// The demo show's first pad, now naming `surface`.
    Uuid padOn(const std::string& surface) {
        SoundButton b = store().document().show().groups.at(0).pages.at(0).buttons.at(0);
        b.videoSurface = surface;
        store().editing().updateButton(b, false);
        return b.id;
    }
    /// Shows `w` as the active window, so its fields take the keyboard focus.
    static void activate(QWidget& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    DsmHostState host;
    std::shared_ptr<ScreenList> screens;
    std::shared_ptr<StoreStageShow> show = std::make_shared<StoreStageShow>();
    std::shared_ptr<SurfacePushController> controller;
    std::vector<std::function<void()>> delayed;
};

} // namespace qv::test
