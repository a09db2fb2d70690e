#pragma once
// Inputs for the stage display's scene tables, and reading sizes and places back out of a scene.
#include <gtest/gtest.h>

#include "stage/dsm/DsmScene.h"
#include "support/GuiApp.h"

namespace qv::test {

/// Fonts need a GUI application; nothing is shown.
struct SceneTest : ::testing::Test {
    SceneTest() { guiApp(); }
    static constexpr QSizeF kSize{1000, 500};
    DsmScene build(const DsmSceneInput& in) const { return buildDsmScene(in, kSize); }
};

/// A count-down game clock shown on the stage, with a standby title.
inline DsmSceneInput stageWithClock(double seconds = 300) {
    DsmSceneInput in;
    in.gameClockEnabled = true;
    in.gameClockSeconds = seconds;
    in.countdownText = QStringLiteral("05:00");
    in.standbyTitle = QStringLiteral("Opening");
    return in;
}

/// A font's size in the design's points (logical pixels).
inline double points(const QFont& font) { return font.pointSizeF() * 96.0 / 72.0; }

/// Where a block's centre sits, as fractions of the canvas.
inline QPointF fractionOf(const DsmTextBlock& block, QSizeF size) {
    return {block.centre.x() / size.width(), block.centre.y() / size.height()};
}

} // namespace qv::test
