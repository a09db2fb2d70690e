// As an operator would, on the demo show: a mouse click on a pad puts that pad's sound on the device's
// output, a second click takes the pad's second-press action, and the pad's key fires it — measured on
// the frames the dummy device rendered.
#include <QTest>

#include <cmath>

#include "GridTestSupport.h"
#include "engine/AudioEngine.h"
#include "shell/BoardShellBody.h"
#include "shell/ShellRoot.h"
#include "shell/ShowKeymap.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "support/BoardViews.h"
#include "support/EventLoop.h"

namespace qv::test {
namespace {

struct DemoBoard : ::testing::Test {
    GuiAppFirst gui;
    StoreRig rig;
    AppStore* s = nullptr;
    std::unique_ptr<PadGridView> grid;

    void SetUp() override {
        rig.services.focus = ShowKeymap::focusService();
        s = &rig.start();
        ASSERT_EQ(s->document().show().name, "Game Day");
        s->playback().modes().setInstantPlay(true);
        grid = std::make_unique<PadGridView>(s->playback(), s->document(), s->shell(), s->view(), s->media(),
                                             s->editing(), s->stacks(), *s);
        grid->resize(1180, 620);
        grid->show();
        settle();
    }
    void TearDown() override {
        ShowKeymap::uninstallForTesting();
        grid.reset();
    }
    void settle() {
        settle0();
        grid->refresh();
    }
    void settle0() {
        rig.settle();
        settleEvents();
    }
    /// The first demo pad of the page with a readable sound file (and a hotkey when asked).
    int demoPad(bool withHotkey) const {
        for (int i = 0; i < grid->tileCount(); ++i) {
            const auto& pad = grid->padAt(i);
            if (pad.kind == ButtonKind::sound && hasFile(pad) && std::filesystem::exists(*pad.filePath) &&
                (!withHotkey || pad.hotkey))
                return i;
        }
        return -1;
    }
    /// RMS of channel 0 over [from, to) seconds of the capture.
    double rms(double from, double to) const {
        const auto c = rig.channel(0);
        const auto a = std::min(c.size(), std::size_t(from * StoreRig::kRate));
        const auto b = std::min(c.size(), std::size_t(to * StoreRig::kRate));
        double sum = 0;
        for (auto i = a; i < b; ++i)
            sum += double(c[i]) * c[i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
    /// Renders until the pad's voice has started (its file decodes on the cache queue first).
    void untilSounding(const Uuid& id) {
        ASSERT_TRUE(rig.waitFor([&] {
            rig.advance(0.02);
            return s->engine().isButtonPlaying(id);
        }));
    }
};

TEST_F(DemoBoard, AClickPutsThePadOnTheOutputAndASecondClickStopsIt) {
    const int i = demoPad(false);
    ASSERT_GE(i, 0);
    const auto pad = grid->padAt(i);
    s->playback().modes().setPadSecondPress(PadSecondPressAction::stop);
    rig.advance(0.2);
    rig.hardware->clearCapture();
    rig.advance(0.2);
    EXPECT_LT(rms(0, 0.2), 1e-6) << "silence before the click";

    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->tileRect(i).center().toPoint());
    untilSounding(pad.id);
    const double clickedAt = double(rig.channel(0).size()) / StoreRig::kRate;
    rig.advance(0.5);
    const double playingLevel = rms(clickedAt, clickedAt + 0.5);
    EXPECT_GT(playingLevel, 0.005) << "the pad's sound on the device";
    settle();
    EXPECT_TRUE(grid->lookAt(i).playing);
    savePng(*grid, "demo_playing");

    // The second click: the stop rule fades the pad out.
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->tileRect(i).center().toPoint());
    rig.advance(s->engine().fadeOutDefault() + 0.3);
    const double after = double(rig.channel(0).size()) / StoreRig::kRate;
    rig.advance(0.3);
    EXPECT_LT(rms(after, after + 0.3), playingLevel / 100) << "silent after the second press";
    EXPECT_FALSE(s->engine().isButtonPlaying(pad.id));
}

TEST_F(DemoBoard, ASecondClickStacksASecondVoiceByDefault) {
    const int i = demoPad(false);
    ASSERT_GE(i, 0);
    const auto pad = grid->padAt(i);
    ASSERT_EQ(s->playback().modes().padSecondPress(), PadSecondPressAction::stack);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->tileRect(i).center().toPoint());
    untilSounding(pad.id);
    rig.advance(0.1);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->tileRect(i).center().toPoint());
    ASSERT_TRUE(rig.waitFor([&] {
        rig.advance(0.02);
        return std::count_if(s->engine().voices().begin(), s->engine().voices().end(),
                             [&](const auto& v) { return v.buttonId == pad.id; }) == 2;
    })) << "a second voice of the pad on top of the first";
}

TEST_F(DemoBoard, APadsKeyFiresIt) {
    const int i = demoPad(true);
    ASSERT_GE(i, 0) << "the demo page has pads with keys";
    const auto pad = grid->padAt(i);
    ShowKeymap::uninstallForTesting();
    ShowKeymap::install(s->playback(), s->shell());
    QApplication::setActiveWindow(grid.get());
    grid->setFocus();
    rig.hardware->clearCapture();
    const QString key = QString::fromStdString(*pad.hotkey);
    QTest::keyClick(grid.get(), key.at(0).toLatin1());
    untilSounding(pad.id);
    rig.advance(0.5);
    EXPECT_GT(rms(0, double(rig.channel(0).size()) / StoreRig::kRate), 0.003) << "the key's pad on the device";
    settle();
    EXPECT_TRUE(grid->lookAt(i).playing);
}

TEST_F(DemoBoard, InTheMainWindowAClickThroughTheWindowSoundsThePad) {
    // The main window's shell with the grid as its board's centre, at the default window size; the
    // click goes to the window, which hands it to the tile under it.
    grid.reset();
    ShellParts parts;
    parts.workspaces.push_back(BoardShellBody::workspace({test::padGrid, {}}));
    ShellRoot root(*s, parts);
    root.resize(1440, 900);
    root.show();
    settle0();
    auto* shown = root.findChild<PadGridView*>();
    ASSERT_TRUE(shown);
    shown->refresh();
    int i = -1;
    for (int k = 0; k < shown->tileCount() && i < 0; ++k)
        if (hasFile(shown->padAt(k)) && std::filesystem::exists(*shown->padAt(k).filePath)) i = k;
    ASSERT_GE(i, 0);
    const auto pad = shown->padAt(i);
    rig.hardware->clearCapture();
    const QPoint at = shown->mapTo(&root, shown->tileRect(i).center().toPoint());
    QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, at);
    untilSounding(pad.id);
    rig.advance(0.5);
    EXPECT_GT(rms(0, double(rig.channel(0).size()) / StoreRig::kRate), 0.003) << "the pad's sound on the device";
    // The grid takes the click's window point into its own coordinates and finds the pad under it.
    EXPECT_EQ(shown->moveTargets().padAt(QPointF(shown->mapFrom(&root, at)), std::nullopt), pad.id);
    settle0();
    shown->refresh();
    savePng(root, "main_window_board");
}

TEST_F(DemoBoard, TheDemoPageRendered) {
    // The full demo page at the board's size, one pad playing and one selected, for looking at.
    const int i = demoPad(false);
    ASSERT_GE(i, 0);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->tileRect(i).center().toPoint());
    untilSounding(grid->padAt(i).id);
    rig.advance(0.8);
    settle();
    const QImage image = savePng(*grid, "demo_page");
    EXPECT_EQ(image.size(), grid->size() * image.devicePixelRatio());
}

} // namespace
} // namespace qv::test
