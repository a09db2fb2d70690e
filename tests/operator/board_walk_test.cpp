// The board as an operator plays it, animations on: pads clicked, every button of the transport dock,
// the right inspector and the top bar pressed again and again with each press's animation over before the
// next (the presses that used to kill the program), a few pressed again mid-animation, and after each
// press the store holds what the press should have changed.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "OperatorRig.h"
#include "board/inspector/RightInspector.h"
#include "engine/AudioEngine.h"
#include "shell/dock/TransportDock.h"
#include "shell/theme/QVButton.h"
#include "shell/top/ShellMenuBar.h"
#include "shell/top/TopChromeBar.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/view/ViewPrefs.h"

namespace qv::test {
namespace {

struct BoardWalk : ::testing::Test {
    OperatorRig rig;

    void SetUp() override {
        ASSERT_TRUE(rig.started());
        ASSERT_EQ(rig.store().view().workspaceMode(), WorkspaceMode::board);
        pads = rig.padsWithAudio();
        ASSERT_GE(pads.size(), 6u) << "the demo show's first page has pads with audio";
    }
    AppStore& store() { return rig.store(); }
    TransportDock* dock() { return rig.find<TransportDock>(); }
    RightInspector* inspector() { return rig.find<RightInspector>(); }
    TopChromeBar* top() { return rig.find<TopChromeBar>(); }

    /// Clicks the pad's tile on the grid; with Instant on (the default) it sounds.
    void clickPad(const SoundButton& pad) {
        PadGridView* grid = rig.grid();
        ASSERT_TRUE(grid);
        const int index = grid->indexOf(pad.id);
        ASSERT_GE(index, 0);
        ASSERT_TRUE(rig.click(grid, grid->tileRect(index).center().toPoint()));
        EXPECT_EQ(store().playback().selectedButtonId(), pad.id);
    }
    void playPad(const SoundButton& pad) {
        clickPad(pad);
        ASSERT_TRUE(rig.waitPlaying(pad.id)) << pad.title;
    }

    std::vector<SoundButton> pads;
};

TEST_F(BoardWalk, PadsStopAndPauseOfTheDockPressedAgainAndAgain) {
    // Pads: each click fires its pad, with the tile's press animation over before the next.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        playPad(pads[std::size_t(i)]);
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }
    rig.png("board_playing");

    // Stop: a second and third press, each after the first press's animation has ended, with the show
    // sounding again before each.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        playPad(pads[std::size_t(i)]);
        rig.settle();
        ASSERT_TRUE(rig.click(dock()->stopButton()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.anythingPlaying(); }, 2000));
        EXPECT_EQ(store().shell().statusMessage(), "Stop All");
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }
    // Stop with nothing sounding, twice more, and once more mid-animation.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(rig.click(dock()->stopButton()));
        rig.settle();
    }
    ASSERT_TRUE(rig.click(dock()->stopButton()));
    rig.midway();
    ASSERT_TRUE(rig.click(dock()->stopButton()));
    rig.settle();
    EXPECT_FALSE(rig.anythingPlaying());
    ASSERT_TRUE(rig.alive());

    // Pause, then Resume, four times over, with a pad sounding.
    playPad(pads[0]);
    rig.settle();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const bool pausing = i % 2 == 0;
        ASSERT_TRUE(rig.click(dock()->pauseButton()));
        EXPECT_EQ(store().engine().isPaused(), pausing);
        EXPECT_EQ(dock()->pauseButton()->text(), pausing ? "Resume" : "Pause");
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }
    // Pause and Resume mid-animation.
    ASSERT_TRUE(rig.click(dock()->pauseButton()));
    rig.midway();
    ASSERT_TRUE(rig.click(dock()->pauseButton()));
    rig.settle();
    EXPECT_FALSE(store().engine().isPaused());
    ASSERT_TRUE(rig.click(dock()->stopButton()));
    rig.settle();
    ASSERT_TRUE(rig.alive());
}

TEST_F(BoardWalk, EveryChipOfTheDockPressedFourTimes) {
    using Chip = TransportDock::Chip;
    struct ChipCase {
        const char* name;
        Chip chip;
        std::function<bool(AppStore&)> lit;
    };
    const ChipCase chips[] = {
        {"Multi", Chip::multi, [](AppStore& s) { return s.playback().modes().multiPlay(); }},
        {"Quantize", Chip::quantize, [](AppStore& s) { return s.playback().modes().quantizeStack(); }},
        {"Instant", Chip::instant, [](AppStore& s) { return s.playback().modes().instantPlay(); }},
        {"Monitor", Chip::monitor, [](AppStore& s) { return s.playback().modes().monitorMode(); }},
        {"MIDI Learn", Chip::midiLearn, [](AppStore& s) { return s.playback().midiLearn().midiLearnWaiting(); }},
    };
    for (const auto& c : chips) {
        SCOPED_TRACE(c.name);
        const bool start = c.lit(store());
        for (int i = 1; i <= 4; ++i) {
            ASSERT_TRUE(rig.click(dock()->chip(c.chip)));
            EXPECT_EQ(c.lit(store()), i % 2 == 1 ? !start : start) << "press " << i;
            rig.settle();
            ASSERT_TRUE(rig.alive());
        }
        // Twice more, the second mid-animation: back where it was.
        ASSERT_TRUE(rig.click(dock()->chip(c.chip)));
        rig.midway();
        ASSERT_TRUE(rig.click(dock()->chip(c.chip)));
        rig.settle();
        EXPECT_EQ(c.lit(store()), start);
    }

    // MIDI Map opens its sheet; the sheet is closed before the next press.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(dock()->chip(Chip::midiMap)));
        EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showMidiMap));
        rig.settle();
        rig.closeSheets();
        EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::showMidiMap));
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }

    // The dock's menu button shows only while Stop or Pause is hidden; it brings them back.
    ASSERT_TRUE(rig.menu({"View", "Transport Dock Pieces"}, "Stop"));
    rig.settle();
    EXPECT_FALSE(store().view().viewChrome().showDockStop);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(dock()->visibilityButton()));
        QMenu* menu = OperatorRig::popup();
        ASSERT_TRUE(menu);
        if (i < 2) {
            rig.closePopups();
        } else {
            QAction* show = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == "Show Stop") show = a;
            ASSERT_TRUE(show);
            ASSERT_TRUE(rig.click(menu, menu->actionGeometry(show).center()));
        }
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }
    EXPECT_TRUE(store().view().viewChrome().showDockStop);
    EXPECT_TRUE(dock()->stopButton()->isVisible());
    rig.png("board_dock_after_chips");
}

TEST_F(BoardWalk, TheInspectorsButtonsPressedAgainAndAgain) {
    RightInspector* ins = inspector();
    ASSERT_TRUE(ins);
    playPad(pads[0]);
    ASSERT_TRUE(rig.click(dock()->stopButton()));
    rig.settle();
    EXPECT_FALSE(ins->showsHint());

    // Fire: each press after the last one's sound started and its animation ended.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(ins->fireButton()));
        EXPECT_TRUE(rig.waitPlaying(pads[0].id));
        rig.settle();
        EXPECT_EQ(ins->statusWord()->text(), "Playing");
        ASSERT_TRUE(rig.alive());
    }
    // A fast double press.
    ASSERT_TRUE(rig.click(ins->fireButton()));
    rig.midway(20);
    ASSERT_TRUE(rig.click(ins->fireButton()));
    rig.settle();
    EXPECT_TRUE(rig.waitPlaying(pads[0].id));
    ASSERT_TRUE(rig.click(dock()->stopButton()));
    rig.settle();

    // Rename opens and closes the fields, cross-fading the inspector each time.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(ins->renameButton()));
        EXPECT_EQ(ins->renameOpen(), i % 2 == 0);
        rig.settle();
        EXPECT_EQ(ins->titleField()->isVisible(), i % 2 == 0);
        ASSERT_TRUE(rig.alive());
    }
    // Open, typed into, closed mid-fade.
    ASSERT_TRUE(rig.click(ins->renameButton()));
    rig.settle();
    ASSERT_TRUE(rig.click(ins->titleField()));
    QTest::keyClicks(ins->titleField(), " Live");
    EXPECT_EQ(store().document().show().button(pads[0].id)->title, pads[0].title + " Live");
    ASSERT_TRUE(rig.click(ins->renameButton()));
    rig.midway();
    ASSERT_TRUE(rig.click(ins->renameButton()));
    rig.midway();
    ASSERT_TRUE(rig.click(ins->renameButton()));
    rig.settle();
    EXPECT_FALSE(ins->renameOpen());
    rig.png("board_inspector_renamed");

    // Cue Editor opens its sheet each time.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(ins->cueEditorButton()));
        EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showAEM));
        ASSERT_TRUE(store().shell().editingButton());
        EXPECT_EQ(store().shell().editingButton()->id, pads[0].id);
        rig.settle();
        rig.closeSheets();
        EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::showAEM));
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }

    // Clear pad on three pads in turn: the inspector cross-fades to the empty pad.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        clickPad(pads[std::size_t(i)]);
        rig.settle();
        ASSERT_TRUE(rig.click(dock()->stopButton()));
        rig.settle();
        ASSERT_TRUE(rig.click(ins->clearButton()));
        EXPECT_FALSE(store().document().show().button(pads[std::size_t(i)].id)->filePath);
        rig.settle();
        EXPECT_EQ(ins->statusWord()->text(), "Empty");
        ASSERT_TRUE(rig.alive());
    }
    rig.png("board_inspector_cleared");
}

TEST_F(BoardWalk, TheTopBarsButtonsPressedAgainAndAgain) {
    TopChromeBar* bar = top();
    ASSERT_TRUE(bar);

    // Themes: the menu opens; twice closed, then each theme in turn chosen from it, the board
    // cross-fading to it.
    std::string lastTheme = store().document().show().themeId;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(bar->themesButton()));
        QMenu* menu = OperatorRig::popup();
        ASSERT_TRUE(menu);
        if (i < 2) {
            rig.closePopups();
        } else {
            // A theme other than the show's (only the show's carries the check mark).
            QList<QAction*> others;
            for (QAction* a : menu->actions())
                if (a->icon().isNull()) others << a;
            ASSERT_GE(others.size(), 3);
            QAction* next = others[i - 2];
            ASSERT_TRUE(rig.click(menu, menu->actionGeometry(next).center()));
            EXPECT_NE(store().document().show().themeId, lastTheme);
            lastTheme = store().document().show().themeId;
        }
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }
    rig.png("board_theme_changed");

    // Settings and Help open their sheets; each is closed before the next press.
    struct SheetButton {
        const char* name;
        QVButton* button;
        ShellState::Sheet sheet;
    };
    for (const SheetButton& b : {SheetButton{"Settings", bar->settingsButton(), ShellState::Sheet::showSetup},
                                 SheetButton{"Help", bar->helpButton(), ShellState::Sheet::showHelp}}) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(b.name) + " " + std::to_string(i));
            ASSERT_TRUE(rig.click(b.button));
            EXPECT_TRUE(store().shell().isShown(b.sheet));
            rig.settle();
            rig.closeSheets();
            EXPECT_FALSE(store().shell().isShown(b.sheet));
            rig.settle();
            ASSERT_TRUE(rig.alive());
        }
    }
    EXPECT_EQ(store().shell().helpArticleId(), "home");

    // Each in-window menu opened three times and closed with Escape.
    for (QVButton* title : bar->menuBar()->titles()) {
        SCOPED_TRACE(title->text().toStdString());
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(rig.click(title));
            ASSERT_TRUE(QTest::qWaitFor([] { return OperatorRig::popup() != nullptr; }, 1000));
            rig.closePopups();
            rig.settle();
        }
        ASSERT_TRUE(rig.alive());
    }

    // The search: typed into, cleared by its button (the board cross-fades back), three times.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(bar->searchField()));
        QTest::keyClicks(bar->searchField(), QString::fromStdString(pads[std::size_t(i)].title.substr(0, 3)));
        EXPECT_FALSE(store().shell().searchText().empty());
        rig.settle();
        ASSERT_TRUE(rig.click(bar->clearSearch()));
        EXPECT_TRUE(store().shell().searchText().empty());
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }
    rig.png("board_after_top_bar");
}

} // namespace
} // namespace qv::test
