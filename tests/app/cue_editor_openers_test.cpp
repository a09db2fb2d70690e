// Every Cue Editor opener presents the one sheet, built on its pad, in the main window as the program
// builds it: the Tools menu, the pad's menu, the board inspector, the stacks step inspector and the
// Equalizer pill. The sheet is window-modal at its frame; Escape and Cancel close it, and an undo while
// it is open closes it without writing the working copy back.
#include <QDialog>
#include <QMenu>
#include <QTest>

#include <functional>

#include "AppTestSupport.h"
#include "board/grid/PadTileMenu.h"
#include "board/inspector/RightInspector.h"
#include "editors/cue/AudioEffectManager.h"
#include "shell/menus/MenuText.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVMotion.h"
#include "stacks/StepInspector.h"
#include "store/command/ShowCommand.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/EventLoop.h"

namespace qv::test {
namespace {

using Sheet = ShellState::Sheet;

// Starts the full scene rig and gathers the pads the editor is opened on: the sound pads of the
// current page that have a file. They are copies taken at set-up, so a test can compare a button
// in the show with the value it had before any edit.
struct CueEditorOpeners : ::testing::Test {
    void SetUp() override {
        QVMotion::setAnimationsEnabled(true);
        r.start();
        for (const auto& b : store().document().currentPage().buttons)
            if (hasFile(b) && b.kind == ButtonKind::sound) pads.push_back(b);
        // The opener test indexes pads[0] and pads[1]. A fatal failure here keeps GoogleTest from
        // running the test body, so neither index can run past the end.
        ASSERT_GE(pads.size(), 2u);
    }
    AppStore& store() { return r.store(); }
    /// The sheet on screen, or null.
    AudioEffectManager* sheet() {
        // Looked up afresh on each call, because the dialog goes away when the sheet closes and a
        // kept pointer would outlive it.
        QDialog* dialog = r.window().sheet(Sheet::showAEM);
        return dialog ? dialog->findChild<AudioEffectManager*>() : nullptr;
    }

    FullSceneRig r;
    std::vector<SoundButton> pads;
};

// Runs a table of openers, each a press function that does what the operator would, over two pads
// in turn. An opener that ignored its pad and kept showing the same one would pass on the first
// and fail on the second.
TEST_F(CueEditorOpeners, EveryOpenerPresentsTheSheetOnItsPad) {
    ShellRoot& window = r.window();
    window.resize(1440, 900);
    window.show();
    struct Row {
        const char* name;
        std::function<void(const SoundButton&)> press;
    };
    QWidget owner;
    const Row rows[] = {
        {"Tools menu",
         [&](const SoundButton& pad) {
             store().playback().setSelectedButtonId(pad.id);
             QAction* a = nullptr;
             for (QAction* m : window.menuBar()->actions())
                 if (m->menu() && m->text().remove('&') == "Tools") a = menuItem(m->menu(), "Cue Editor\u2026");
             // A failed ASSERT inside one of these functions leaves only that function. The test
             // goes on to the shared checks, where the sheet that never opened ends it.
             ASSERT_TRUE(a);
             a->trigger();
         }},
        {"pad menu",
         [&](const SoundButton& pad) {
             QMenu* menu = buildPadTileMenu(store().playback(), store().document(), store().shell(), store().media(),
                                            store().editing(), store().stacks(), store(), pad, false, &owner, {});
             QAction* a = menuItem(menu, "Cue Editor\u2026");
             ASSERT_TRUE(a);
             a->trigger();
         }},
        {"board inspector",
         [&](const SoundButton& pad) {
             store().view().setWorkspaceMode(WorkspaceMode::board);
             store().playback().setSelectedButtonId(pad.id);
             QCoreApplication::processEvents();
             auto* inspector = window.findChild<RightInspector*>();
             ASSERT_TRUE(inspector);
             inspector->cueEditorButton()->click();
         }},
        {"step inspector",
         [&](const SoundButton& pad) {
             store().view().setWorkspaceMode(WorkspaceMode::stacks);
             store().stacks().appendStep(pad);
             const auto steps = store().stacks().activeStack()->steps;
             store().stacks().setSelectedStackStepId(steps.back().id);
             QCoreApplication::processEvents();
             auto* inspector = window.findChild<stacks::StepInspector*>();
             ASSERT_TRUE(inspector);
             inspector->cueEditorButton()->click();
         }},
        {"Equalizer pill",
         [&](const SoundButton& pad) {
             store().playback().setSelectedButtonId(pad.id);
             store().perform(ShowCommand::togglePill(ModePillID::equalizer));
         }},
    };
    for (const Row& row : rows)
        for (const SoundButton& pad : {pads[0], pads[1]}) {
            SCOPED_TRACE(std::string(row.name) + " on " + pad.title);
            // A sheet left over from the row before would pass for the one this opener presents.
            ASSERT_FALSE(store().shell().isShown(Sheet::showAEM));
            row.press(pad);
            settleEventsAndDeletions();
            ASSERT_TRUE(store().shell().isShown(Sheet::showAEM));
            AudioEffectManager* s = sheet();
            ASSERT_TRUE(s) << "the sheet's content is the Cue Editor";
            EXPECT_EQ(s->model().button().id, pad.id);
            // Opening must select the pad too. The Tools menu row ends with pads[1] selected, so
            // the pad menu's first pass, which selects nothing itself, has to bring the selection
            // back to pads[0].
            EXPECT_EQ(store().playback().selectedButtonId(), pad.id);
            QDialog* dialog = window.sheet(Sheet::showAEM);
            EXPECT_EQ(dialog->windowModality(), Qt::NonModal) << "the board stays live behind the editor";
            EXPECT_EQ(dialog->size(), QSize(1040, 720));
            EXPECT_EQ(dialog->minimumSize(), QSize(960, 640));
            s->control(AudioEffectManager::Control::cancel)->click();
            settleEventsAndDeletions();
            EXPECT_FALSE(store().shell().isShown(Sheet::showAEM));
            EXPECT_EQ(window.sheet(Sheet::showAEM), nullptr);
        }
}

// Opens the editor twice on one pad: the first sheet is closed with Escape, the second by an undo
// while an edit is pending.
TEST_F(CueEditorOpeners, EscapeClosesAndAnUndoWhileOpenDropsTheCopy) {
    ShellRoot& window = r.window();
    window.show();
    const SoundButton pad = pads[0];
    store().shell().openCueEditor(pad.id);
    settleEventsAndDeletions();
    QDialog* dialog = window.sheet(Sheet::showAEM);
    ASSERT_TRUE(dialog && sheet());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(sheet(), Qt::Key_Escape);
    settleEventsAndDeletions();
    EXPECT_FALSE(store().shell().isShown(Sheet::showAEM));
    EXPECT_EQ(window.sheet(Sheet::showAEM), nullptr);

    store().shell().openCueEditor(pad.id);
    settleEventsAndDeletions();
    ASSERT_TRUE(sheet());
    sheet()->model().edit([](SoundButton& b) { b.markIn = 0.25; }, CueEditorModel::Push::none);
    // After the edit, a play and a stop must leave the new mark-in in the document, which gives
    // the undo below a step to take back.
    sheet()->control(AudioEffectManager::Control::play)->click();
    sheet()->control(AudioEffectManager::Control::stop)->click();
    ASSERT_DOUBLE_EQ(store().document().show().button(pad.id)->markIn, 0.25);
    // This edit is not followed by a play, so the title should exist only in the working copy when
    // the undo comes.
    sheet()->model().edit([](SoundButton& b) { b.title = "Not saved"; }, CueEditorModel::Push::none);
    ASSERT_TRUE(store().document().undo());
    settleEventsAndDeletions();
    EXPECT_FALSE(store().shell().isShown(Sheet::showAEM)) << "the sheet closes";
    EXPECT_EQ(window.sheet(Sheet::showAEM), nullptr);
    // Compares the whole button with the copy from set-up: the mark-in of 0.25 must be gone, and
    // so must the title, which would be here if closing wrote the working copy back.
    EXPECT_EQ(*store().document().show().button(pad.id), pad) << "the undo stands";
}

} // namespace
} // namespace qv::test
