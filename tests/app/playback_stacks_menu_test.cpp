// The Playback and Stacks menus on the dummy device's manual clock: what their commands do to what the
// device plays, not only to the store's flags.
#include <QMainWindow>
#include <QMenuBar>

#include "AppTestSupport.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/PlaybackRig.h"

namespace qv::test {
namespace {

// Triggers real menu commands and listens to the samples the dummy device captured, so a test
// judges the sound as well as the store's state. PlaybackMenuRig starts a store on a manual clock,
// fills a window's menu bar from it and finds commands by their visible text. A test caches pads,
// fires them or queues them as steps, then calls advance() to make sound and peak() to measure it.
// Clearing the capture restarts peak()'s time at zero.
struct PlaybackMenuRig : GuiApp {
    PlaybackMenuRig() {
        s = &rig.begin();
        services = shell::menuServices(*s, ShellParts{});
        shell::fillMenuBar(window.menuBar(), services);
    }
    QAction* command(const QString& menu, const QString& title) {
        // A menu's text may carry an & for its keyboard mnemonic, so it is stripped from a copy
        // before comparing: "&Stacks" matches "Stacks". An unknown menu gives null.
        for (QAction* a : window.menuBar()->actions())
            if (a->menu() && a->text().remove('&') == menu) return shell::findCommand(a->menu(), title);
        return nullptr;
    }
    // Largest absolute sample of channel 0 between two times in seconds, counted from the start of
    // the capture. The end is clipped to what was captured, and an empty range gives 0.
    float peak(double from, double to) const {
        const auto c = rig.channel(0);
        float p = 0;
        for (auto i = std::size_t(from * StoreRig::kRate); i < std::min(c.size(), std::size_t(to * StoreRig::kRate));
             ++i)
            p = std::max(p, std::fabs(c[i]));
        return p;
    }
    PlaybackRig rig;
    AppStore* s = nullptr;
    shell::MenuServices services;
    QMainWindow window;
};

TEST(PlaybackMenu, StopAllSilencesTheDeviceAtOnceAndSaysSo) {
    PlaybackMenuRig m;
    const auto pad = m.rig.cachedPad(0, "Anthem", 0.5f, 4);
    m.s->playback().fire(pad);
    m.rig.advance(0.2);
    ASSERT_GT(m.peak(0.1, 0.2), 0.45f);
    m.command("Playback", "Stop All")->trigger();
    EXPECT_EQ(m.s->shell().statusMessage(), "Stop All");
    m.rig.hardware->clearCapture();
    m.rig.advance(0.3);
    // At most the block already handed to the device still sounds.
    EXPECT_EQ(m.peak(0.05, 0.3), 0.0f);
}

// Release withdraws the waiting step first, so nothing starts during the fade, and the stack stops.
TEST(StacksMenu, ReleaseWithdrawsAPendingPreWaitThenFadesWhatSounds) {
    PlaybackMenuRig m;
    const auto bed = m.rig.cachedPad(0, "Bed", 0.25f, 6);
    const auto hit = m.rig.cachedPad(1, "Hit", 0.9f, 2);
    // The levels tell the sounds apart: the bed plays at about 0.25 and the hit at about 0.9, so a
    // later peak under 0.3 shows that the hit stayed silent.
    m.rig.addStep(hit, StackContinueMode::stop, 0.5);
    m.s->playback().fire(bed);
    m.rig.advance(0.2);
    m.s->stacks().stackGo();
    ASSERT_TRUE(m.s->stacks().stackRunning());
    m.rig.hardware->clearCapture();
    m.command("Stacks", "Release")->trigger();
    EXPECT_FALSE(m.s->stacks().stackRunning());
    EXPECT_EQ(m.s->shell().statusMessage(), "Release");
    m.rig.advance(2.0);
    EXPECT_LT(m.peak(0, 2.0), 0.3f) << "the pre-waited step must not fire";
    EXPECT_GT(m.peak(0, 0.1), 0.1f) << "a fade, not a cut";
    EXPECT_EQ(m.peak(1.5, 2.0), 0.0f) << "faded out";
}

TEST(StacksMenu, GoFiresTheStepAndTheStandbyCommandsMoveThePlayhead) {
    PlaybackMenuRig m;
    const auto a = m.rig.cachedPad(0, "Alpha", 0.5f, 2);
    const auto b = m.rig.cachedPad(1, "Beta", 0.5f, 2);
    m.rig.addStep(a);
    m.rig.addStep(b);
    m.command("Stacks", "Next Standby")->trigger();
    EXPECT_EQ(m.s->stacks().stackPlayhead(), 1);
    m.command("Stacks", "Previous Standby")->trigger();
    EXPECT_EQ(m.s->stacks().stackPlayhead(), 0);
    // GO plays the step at playhead 0 and moves the playhead on to 1, which gives Reset something
    // to undo.
    m.command("Stacks", "GO")->trigger();
    m.rig.advance(0.2);
    EXPECT_GT(m.peak(0.05, 0.2), 0.45f);
    EXPECT_EQ(m.s->stacks().stackPlayhead(), 1);
    m.command("Stacks", "Reset Playhead")->trigger();
    EXPECT_EQ(m.s->stacks().stackPlayhead(), 0);
}

} // namespace
} // namespace qv::test
