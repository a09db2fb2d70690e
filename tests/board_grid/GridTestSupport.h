#pragma once
// The pad grid as a window of its own on the offscreen platform, over the playback rig's small show
// (one page of 4 × 3 pads, constant-level WAV files) or the demo show, with mouse helpers that press,
// drag and release on tiles the way the window system delivers them.
#include <QTest>

#include "board/grid/PadGridView.h"
#include "shell/ShellTestSupport.h"
#include "support/EventLoop.h"
#include "support/PlaybackRig.h"

namespace qv::test {

/// A grid over the playback rig's test show.
struct GridFixture : ::testing::Test {
    GuiAppFirst gui;
    PlaybackRig rig;
    AppStore* s = nullptr;
    std::unique_ptr<PadGridView> grid;

    void SetUp() override {
        s = &rig.begin();
        openGrid(QSize(812, 412));
    }
    void TearDown() override { grid.reset(); }

    void openGrid(QSize size) {
        grid = std::make_unique<PadGridView>(s->playback(), s->document(), s->shell(), s->view(), s->media(),
                                             s->editing(), s->stacks(), *s);
        grid->resize(size);
        grid->show();
        settle();
    }
    void settle() {
        rig.settle();
        settleEvents();
        grid->refresh();
    }
    QPoint centre(int index) const { return grid->tileRect(index).center().toPoint(); }

    void press(QPoint at) { QTest::mousePress(grid.get(), Qt::LeftButton, {}, at); }
    void release(QPoint at) { QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, at); }
    /// A move with the left button held (QTest remembers the press).
    void dragTo(QPoint at) { QTest::mouseMove(grid.get(), at); }
    void click(int index) {
        QTest::mouseClick(grid.get(), Qt::LeftButton, {}, centre(index));
        settle();
    }
    /// As the window system delivers it: press, release, double click, release.
    void doubleClick(int index) {
        QTest::mouseClick(grid.get(), Qt::LeftButton, {}, centre(index));
        QTest::mouseDClick(grid.get(), Qt::LeftButton, {}, centre(index));
        QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, centre(index));
        settle();
    }
    /// Holds the tile for `seconds` of the store's clock (the arm timer runs on it).
    void hold(int index, double seconds) {
        press(centre(index));
        rig.advance(seconds);
        settle();
    }
};

} // namespace qv::test
