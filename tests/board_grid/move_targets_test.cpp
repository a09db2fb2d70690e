// Where a dragged pad lands: the smallest tile frame under the pointer in the grid's own coordinates,
// never the pad being moved, and a drop on no tile that leaves the move armed.
#include <gtest/gtest.h>

#include "board/grid/PadMoveTargets.h"
#include "shell/ShellTestSupport.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/PlaybackRig.h"

namespace qv::test {
namespace {

TEST(PadMoveTargets, HoverAndDropHitTheSmallestFrameButNeverTheSource) {
    GuiAppFirst gui;
    PlaybackRig rig;
    AppStore* s = &rig.begin();
    const auto a = rig.editPad(0, [](SoundButton& p) {
        p.title = "Anthem";
        p.filePath = "/m/anthem.wav";
    });
    const auto b = rig.editPad(1, [](SoundButton& p) { p.title = "Bell"; });
    // Tiles 100 x 50 in a row; a larger frame under tile 1 to check that the smallest wins.
    PadMoveTargets targets;
    targets.setFrames({{a.id, QRectF(0, 0, 100, 50)},
                       {b.id, QRectF(100, 0, 100, 50)},
                       {rig.pad(2).id, QRectF(200, 0, 100, 50)},
                       {rig.pad(3).id, QRectF(90, 0, 300, 200)}});

    s->playback().boardMove().beginBoardMoveMode(a.id, false);
    targets.hover(QPointF(150, 10), a.id);
    EXPECT_EQ(targets.hoverTargetId(), b.id) << "tile 1, not the larger frame behind it";
    targets.hover(QPointF(10, 10), a.id);
    EXPECT_FALSE(targets.hoverTargetId());
    s->playback().boardMove().completeBoardMoveDrag(a.id, targets.drop(QPointF(10, 10), a.id));
    EXPECT_EQ(s->shell().statusMessage(), "Move still armed · drag onto another pad, or long-press again to cancel");
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), a.id);
    EXPECT_EQ(targets.padAt(QPointF(100, 0), std::nullopt), b.id) << "left and top edges belong to the frame";
    EXPECT_EQ(targets.padAt(QPointF(99.9, 49.9), std::nullopt), a.id);
}

} // namespace
} // namespace qv::test
