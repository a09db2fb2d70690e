#pragma once
// A store on the dummy backend with the two services the Video and Media Library panes drive: the stage
// controller (attached to the store as its video service, with a fake video engine) and a media library
// service over the rig's folders with its poll and start-up scan off. Panes are shown at the hub's detail
// width with animations on, clicked as the pointer does, and rendered to PNG.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/waveform/WaveformAnalyzer.h"
#include "library/MediaLibraryService.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "stage_surfaces/SurfacesFixture.h"
#include "support/TestFiles.h"

namespace qv::test {

struct PaneServicesRig : ShellFixture {
    PaneServicesRig() : controller(std::make_shared<SurfacePushController>(host, ScreenList::system())) {
        ShellStyle::applyToApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVMotion::setAnimationsEnabled(true);
        library::MediaLibraryOptions o;
        o.duration = WaveformAnalyzer::quickDuration;
        o.snapshotFile = rig.folder.path() / "support" / "media-library.json";
        o.pollIntervalMs = 0;
        o.startupScan = false;
        library = std::make_shared<library::MediaLibraryService>(std::move(o));
        rig.services.library = library;
        rig.services.video = controller;
        controller->setVideoEngine(&engine);
        controller->attach(&store());
        settle();
    }
    ~PaneServicesRig() override {
        pane.reset();
        controller->attach(nullptr);
        library->waitForWrites();
        rig.store->files().waitForDraftWrites();
        rig.store.reset();
    }

    const ShowOptions& options() { return store().document().showOptions(); }

    template <class P> P& showPane(P* built, int width = 700) {
        pane.reset(built);
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->resize(width, 100);
        pane->show();
        fit();
        return *built;
    }
    void fit() {
        QApplication::processEvents();
        const int width = pane->width();
        pane->resize(width, pane->hasHeightForWidth() ? pane->heightForWidth(width) : pane->sizeHint().height());
        QApplication::processEvents();
    }
    template <class W = QWidget> W* control(const QString& name) const {
        W* found = pane->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void click(const QString& name) {
        fit();
        auto* b = control<QAbstractButton>(name);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QApplication::processEvents();
    }
    QImage savePng(const QString& name, int width = 700) {
        pane->resize(width, pane->height());
        fit();
        QDir().mkpath(QV_VIEW_IMAGE_DIR);
        QImage image(pane->size(), QImage::Format_ARGB32);
        image.fill(QColor(12, 15, 22)); // the hub's detail background
        pane->render(&image, {}, {}, QWidget::DrawChildren);
        image.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/") + name + ".png");
        return image;
    }
    /// Runs the event loop until `ready` holds (a hang guard of 30 s gives up).
    template <class Pred> static bool spinUntil(Pred ready) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ready()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    /// A folder under the rig's with `files` short WAVs in it.
    std::filesystem::path audioFolder(const std::string& name, int files) {
        const auto dir = rig.folder.path() / name;
        std::filesystem::create_directories(dir);
        for (int i = 0; i < files; ++i)
            writeWav(dir / (name + "-" + std::to_string(i) + ".wav"), {std::vector<float>(4000, 0.25f)}, 8000, 16);
        return dir;
    }

    DsmHostState host;
    std::shared_ptr<SurfacePushController> controller;
    FakeVideoEngine engine;
    std::shared_ptr<library::MediaLibraryService> library;
    std::unique_ptr<QWidget> pane;
};

} // namespace qv::test
