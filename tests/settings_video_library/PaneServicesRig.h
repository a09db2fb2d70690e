#pragma once
// A store on the dummy backend with the two services the Video and Media Library panes drive: the stage
// controller (attached to the store as its video service, with a fake video engine) and a media library
// service over the rig's folders with its poll and start-up scan off. Panes are shown at the hub's detail
// width with animations on, clicked as the pointer does, and rendered to PNG (PaneView).
#include <QApplication>
#include <QTest>

#include <memory>

#include "engine/waveform/WaveformAnalyzer.h"
#include "library/MediaLibraryService.h"
#include "settings/PaneView.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "stage_surfaces/SurfacesFixture.h"
#include "support/TestFiles.h"

namespace qv::test {

struct PaneServicesRig : ShellFixture, PaneView {
    PaneServicesRig() : controller(std::make_shared<SurfacePushController>(show, host, ScreenList::system())) {
        ShellStyle::applyToApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVMotion::setAnimationsEnabled(true);
        library::MediaLibraryOptions o;
        o.duration = WaveformAnalyzer::quickDurationOfOpen;
        o.snapshotFile = rig.folder.path() / "support" / "media-library.json";
        o.pollIntervalMs = 0;
        o.startupScan = false;
        library = std::make_shared<library::MediaLibraryService>(std::move(o));
        rig.services.library = library;
        rig.services.video = controller;
        controller->setVideoEngine(&engine);
        show->attach(&store());
        settle();
    }
    ~PaneServicesRig() override {
        pane.reset();
        show->attach(nullptr);
        library->waitForWrites();
        rig.store->files().waitForDraftWrites();
        rig.store.reset();
    }

    const ShowOptions& options() { return store().document().showOptions(); }

    /// A folder under the rig's with `files` short WAVs in it.
    std::filesystem::path audioFolder(const std::string& name, int files) {
        const auto dir = rig.folder.path() / name;
        std::filesystem::create_directories(dir);
        for (int i = 0; i < files; ++i)
            writeWav(dir / (name + "-" + std::to_string(i) + ".wav"), {std::vector<float>(4000, 0.25f)}, 8000, 16);
        return dir;
    }

    DsmHostState host;
    std::shared_ptr<StoreStageShow> show = std::make_shared<StoreStageShow>();
    std::shared_ptr<SurfacePushController> controller;
    FakeVideoEngine engine;
    std::shared_ptr<library::MediaLibraryService> library;
};

} // namespace qv::test
