// End to end, as an operator would: the real main window with the stacks workspace in front, a mouse
// click on GO plays the demo stack's first step on the dummy device's output (measured in its rendered
// frames) and moves the playhead; Space then plays the next one.
#include "StacksTestSupport.h"
#include "engine/AudioEngine.h"
#include "shell/ShellRoot.h"
#include "shell/theme/QVButton.h"
#include "stacks/GoStrip.h"
#include "stacks/StacksParts.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

using namespace qv;
using namespace qv::test;

namespace {

/// Largest absolute sample on channel 0 from `from` seconds after the last capture clear.
float peakAfter(const StoreRig& rig, double from) {
    const auto c = rig.channel(0);
    float peak = 0;
    for (std::size_t i = std::size_t(from * StoreRig::kRate); i < c.size(); ++i)
        peak = std::max(peak, std::fabs(c[i]));
    return peak;
}

TEST_F(StacksFixture, GoInTheMainWindowPlaysTheFirstDemoStepOnTheDevice) {
    const auto pads = buildDemoStack(3);
    ShellParts parts;
    addStacksParts(parts);
    ShellRoot root(store(), parts);
    root.resize(1440, 900);
    root.show();
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    settle();
    auto* ws = root.findChild<stacks::StacksWorkspace*>();
    ASSERT_TRUE(ws);
    ASSERT_TRUE(ws->isVisible());

    rig.hardware->clearCapture();
    rig.advance(0.1);
    EXPECT_LT(peakAfter(rig, 0), 1e-4f); // silence before GO
    QTest::mouseClick(ws->column()->goStrip()->goButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.waitFor([&] { return store().engine().isButtonPlaying(pads[0].id); }));
    rig.advance(0.4);
    settle();
    EXPECT_GT(peakAfter(rig, 0.1), 0.01f);
    EXPECT_EQ(store().stacks().stackPlayhead(), 1);
    EXPECT_EQ(store().stacks().stackFlashStepId(), store().stacks().activeStack()->steps[0].id);
    savePng(root, "stacks_main_window");

    // Space, the show key, plays the next step.
    QTest::keyClick(&root, Qt::Key_Space);
    ASSERT_TRUE(rig.waitFor([&] { return store().engine().isButtonPlaying(pads[1].id); }));
    EXPECT_EQ(store().stacks().stackPlayhead(), 2);
}

} // namespace
