// The header bar: the mix name and its focus, the status line, undo, history and close, each pressed
// twice.
#include "BarsKit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "audio_editor/views/MiniDawHeaderBar.h"
#include "shell/theme/ElidedLabel.h"
#include "store/shell/Sheet.h"

namespace qv::barstest {
namespace {

using audioeditor::MiniDawHeaderBar;

// Each test gets its own editor state and store from EditorRig, with one header bar built over
// that state. The bar is a member of the derived class, so it is destroyed before the state it was
// given.
class AudioEditorHeaderBar : public ::testing::Test, public EditorRig {
protected:
    AudioEditorHeaderBar() {
        bar = std::make_unique<MiniDawHeaderBar>(*state);
        bar->resize(1100, bar->sizeHint().height());
        bar->show();
        // Qt gives keyboard focus only within the active window, so the hasFocus checks depend on
        // this.
        bar->activateWindow();
        settle();
    }
    // Settles after the press so that the checks which follow see its effects. A disabled button
    // ignores the press.
    void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    std::unique_ptr<MiniDawHeaderBar> bar;
};

// Focus runs both ways here: the field sets the two state flags, always opposite to each other,
// and changing the flags takes focus from the field.
TEST_F(AudioEditorHeaderBar, TheMixNameIsTheSessionsAndTypingTakesTheKeysFromTheTransport) {
    EXPECT_EQ(bar->mixNameField()->text(), "Night Mix");
    bar->mixNameField()->setFocus();
    settle();
    EXPECT_TRUE(state->mixNameFocused);
    EXPECT_FALSE(state->transportKeyboardActive);
    // With the old name selected, typing replaces it; otherwise the letters would be added to
    // "Night Mix".
    bar->mixNameField()->selectAll();
    QTest::keyClicks(bar->mixNameField(), "Encore");
    settle();
    EXPECT_EQ(state->session().name, "Encore");
    QTest::keyClick(bar->mixNameField(), Qt::Key_Return); // Return ends typing
    settle();
    EXPECT_FALSE(bar->mixNameField()->hasFocus());
    EXPECT_FALSE(state->mixNameFocused);
    EXPECT_TRUE(state->transportKeyboardActive);

    // Space on the timeline ends typing through the state; an undo puts back an older name.
    bar->mixNameField()->setFocus();
    settle();
    state->mixNameFocused = false;
    state->transportKeyboardActive = true;
    // The flags were written directly, so touch() must follow before the bar is expected to react.
    state->touch();
    settle();
    EXPECT_FALSE(bar->mixNameField()->hasFocus());
    // No undo runs here: editSession swaps in a renamed session, and the field must go from
    // "Encore" to "Restored" without typing.
    editSession([](MiniDawSession& s) { s.name = "Restored"; });
    EXPECT_EQ(bar->mixNameField()->text(), "Restored");
}

// The sandbox text shows until statusLocal is set, which then takes its place.
TEST_F(AudioEditorHeaderBar, TheStatusLineFollowsTheEditor) {
    EXPECT_EQ(bar->statusLabel()->fullText().toStdString(), MiniDawEditorState::kSandboxStatus);
    state->statusLocal = "Fit · 12.50 px/s";
    state->touch();
    settle();
    EXPECT_EQ(bar->statusLabel()->fullText(), "Fit · 12.50 px/s");
}

TEST_F(AudioEditorHeaderBar, UndoIsTheStoresAndDisabledWithNothingToUndo) {
    EXPECT_FALSE(bar->undoButton()->isEnabled());
    // Opens the undo step before the change, so undoing returns to the name the rig began with,
    // "Night Mix".
    state->beginEdit("Audio Editor · place clip");
    editSession([](MiniDawSession& s) { s.name = "After"; });
    settle();
    EXPECT_TRUE(bar->undoButton()->isEnabled());
    EXPECT_EQ(bar->undoButton()->text().toStdString(), store->document().undoMenuTitle());
    // A bare "Undo" would mean that the title doesn't describe the edit.
    EXPECT_NE(bar->undoButton()->text(), "Undo");
    click(bar->undoButton());
    click(bar->undoButton()); // disabled now: nothing more happens
    EXPECT_EQ(state->session().name, "Night Mix");
    EXPECT_EQ(state->statusLocal, "Undo/redo applied · mix restored");
    EXPECT_FALSE(bar->undoButton()->isEnabled());
}

TEST_F(AudioEditorHeaderBar, HistoryOpensTheStoresSheet) {
    // The second press must leave the sheet open, not toggle it shut.
    for (int i = 0; i < 2; ++i) {
        click(bar->historyButton());
        EXPECT_TRUE(store->shell().isShown(ShellState::Sheet::showUndoHistory));
    }
}

TEST_F(AudioEditorHeaderBar, CloseStoresTheMixInTheShowAndClosesTheEditor) {
    // Marked as shown first, or the check after the press would pass even if close did nothing.
    store->shell().setShown(ShellState::Sheet::showMiniDaw, true);
    editSession([](MiniDawSession& s) { s.name = "Kept"; });
    for (int i = 0; i < 2; ++i) {
        click(bar->closeButton());
        EXPECT_FALSE(store->shell().isShown(ShellState::Sheet::showMiniDaw));
        // Reads the show document's copy, not the editor state's; the second press must leave it
        // intact.
        EXPECT_EQ(store->document().miniDawSession().name, "Kept");
    }
}

TEST_F(AudioEditorHeaderBar, Renders) {
    state->beginEdit("Audio Editor · import 3 files");
    state->statusLocal = "Placed 3 · media warming…";
    state->touch();
    settle();
    // Only a non-null image is required; the look itself isn't compared with anything.
    const QImage image = test::savePng(*bar, "header-bar");
    EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace qv::barstest
