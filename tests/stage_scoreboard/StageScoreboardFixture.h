#pragma once
// A store on the dummy backend's manual clock with a GUI application, for the scoreboard, its desk and the
// game clock pop-out; the clocks are switched on with short lengths, and minutes of clock time pass
// without rendering sound.
#include <QTest>

#include "model/ShowOptions.h"
#include "shell/ShellTestSupport.h"
#include "shell/top/StageOutputs.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "support/QStringPrint.h"
#include "support/ShowOptionsEdit.h"

namespace qv::test {

/// The stage windows as the desk sees them: the scoreboard's visibility, and the calls it makes.
class FakeStageOutputs final : public StageOutputs {
public:
    bool scoreboardShown = false;
    int opens = 0, closes = 0;
    bool dsmVisible() const override { return false; }
    bool scoreboardVisible() const override { return scoreboardShown; }
    bool gameClockVisible() const override { return false; }
    void openDsm() override {}
    void closeDsm() override {}
    void openDsmEditor() override {}
    void identifyDisplay(int) override {}
    void openScoreboard() override {
        ++opens;
        scoreboardShown = true;
        test::editShowOptions(*document, [](ShowOptions& o) { o.scoreboardEnabled = true; });
        shell->setStatusMessage("Scoreboard pushed");
    }
    void closeScoreboard() override {
        ++closes;
        scoreboardShown = false;
        test::editShowOptions(*document, [](ShowOptions& o) { o.scoreboardEnabled = false; });
        shell->setStatusMessage("Scoreboard closed");
    }
    void openScoreboardDesk() override {}
    void openGameClockWindow() override {}
    void closeGameClockWindow() override {}
    void openVideoDesk() override {}
    void refreshSurfaces() override {}
    ShowDocument* document = nullptr;
    ShellState* shell = nullptr;
};

struct StageScoreboardFixture : ShellFixture {
    Clocks& clocks() { return store().clocks(); }
    ShowDocument& document() { return store().document(); }
    const ShowOptions& options() { return store().document().showOptions(); }
    std::string status() { return store().shell().statusMessage(); }

    /// Both clocks on: a count-down game clock of `gameSec` and a 24 s shot clock, reset and held.
    void enableClocks(double gameSec = 600, GameClockDirection direction = GameClockDirection::countDown) {
        editOptions([&](ShowOptions& o) {
            o.gameClockEnabled = o.shotClockEnabled = true;
            o.gameClockDirection = direction;
            o.gameClockDurationSec = gameSec;
            o.shotClockDurationSec = 24;
        });
        clocks().syncGameClockFromOptions();
        clocks().stopGameClock(true);
        clocks().resetShotClock(Clocks::ShotClockResetMode::fullReset);
    }
    void editOptions(const std::function<void(ShowOptions&)>& edit) { test::seedShowOptions(document(), edit); }
    /// The store's clock moves on; its ticks run.
    void tick(double seconds) {
        rig.clock->advance(seconds);
        settle();
    }
    void clean() { document().setIsDirty(false); }
    template <class W> void click(W* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled());
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
};

} // namespace qv::test
