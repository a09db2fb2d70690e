// The cue light strip and the stage message card: a segment sets the host's light and redraws once, the
// lit one does nothing; Send puts the draft on stage exactly as typed and leaves the flashes; Clear takes
// the message, the draft and both flashes down in one press; the pills follow the host's flags with
// their colours by title.
#include <QLineEdit>

#include "EditorFixture.h"
#include "shell/theme/QVButton.h"
#include "shell/widgets/SegmentedPicker.h"
#include "stage/dsm/DsmSurfaceView.h"

namespace qv {
namespace {

// These tests press the editor's controls with real clicks and keys, then compare the host's flags
// and message, the draft in the editor state and the number of redraws. Reading refreshes() also
// resets it, so the constructor's call drops the redraws of opening the editor, and a test must
// read it after one press to count the next one alone. Controls are looked up by name at each use.
struct MessageCardsTest : test::EditorFixture {
    MessageCardsTest() : view(openEditor()) { refreshes(); }

    QLineEdit* field() { return control<QLineEdit>(view, "messageDraftField"); }
    QVButton* pill(const char* name) { return control<QVButton>(view, name); }
    /// Replaces the field's text as the operator does.
    void type(const QString& text) {
        // Select all and Backspace empty the field first, because keyClicks sends nothing for an
        // empty text: type("") after "   " would otherwise leave the spaces.
        field()->setFocus();
        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Backspace);
        QTest::keyClicks(field(), text);
    }

    DsmEditorView& view;
};

TEST_F(MessageCardsTest, ASegmentSetsTheCueLightAndRedrawsOnceTheLitOneDoesNothing) {
    auto* picker = control<SegmentedPicker>(view, "cueLightPicker");
    ASSERT_EQ(picker->count(), 4);
    // Auto comes last because a fresh host already lights it; clicked first, it would do nothing
    // and the expected single redraw would fail.
    const struct {
        int segment;
        const char* label;
        DsmCueLight light;
    } rows[] = {{1, "Standby", DsmCueLight::standby},
                {2, "Go", DsmCueLight::go},
                {3, "Off", DsmCueLight::off},
                {0, "Auto", DsmCueLight::automatic}};
    EXPECT_EQ(picker->current(), 0) << "a fresh host lights Auto";
    for (const auto& row : rows) {
        QAbstractButton* segment = picker->option(row.segment);
        EXPECT_EQ(segment->text(), row.label);
        click(segment);
        EXPECT_EQ(host.cueLight(), row.light) << row.label;
        EXPECT_EQ(refreshes(), 1) << row.label;
        click(segment);
        EXPECT_EQ(host.cueLight(), row.light) << row.label;
        EXPECT_EQ(refreshes(), 0) << "the lit segment again: " << row.label;
        EXPECT_EQ(picker->current(), row.segment);
    }
    // Changed elsewhere, the strip follows without redrawing anything itself.
    host.setCueLight(DsmCueLight::go);
    // The loop ended on Auto, segment 0, so 2 can only come from the host's change.
    EXPECT_EQ(picker->current(), 2);
    EXPECT_EQ(refreshes(), 0);
}

TEST_F(MessageCardsTest, SendPutsTheDraftOnStageExactlyAsTypedAndLeavesTheFlashes) {
    // One flash on and the other off, so the checks below notice Send clearing either flag as well
    // as setting it.
    host.setMessageFlash(true);
    // The repeated draft shows that an unchanged message still redraws, the spaces that nothing is
    // trimmed, and the empty one that Send can blank the stage.
    const QString drafts[] = {"Wrap in 2", "Wrap in 2", "   ", ""};
    for (const QString& draft : drafts) {
        type(draft);
        // No Return has been pressed yet, so the state must follow the typing itself.
        EXPECT_EQ(view.state().messageDraft, draft);
        click(control(view, "sendMessageButton"));
        EXPECT_EQ(host.stageMessage(), draft) << "'" << draft.toStdString() << "'";
        EXPECT_EQ(refreshes(), 1) << "each press redraws, the same message too";
        EXPECT_EQ(view.state().messageDraft, draft) << "the draft stays";
        EXPECT_TRUE(host.messageFlash());
        EXPECT_FALSE(host.messageFlashRed());
    }
    // Return only ends the typing.
    type("Not yet");
    QTest::keyClick(field(), Qt::Key_Return);
    settle();
    // The loop's last draft was empty, so any text here would mean that Return had sent it.
    EXPECT_EQ(host.stageMessage(), "");
    EXPECT_EQ(view.state().messageDraft, "Not yet");
    EXPECT_EQ(view.preview()->sceneInput().previewDraft, "Not yet") << "the preview shows the unsent draft";
}

TEST_F(MessageCardsTest, ClearTakesMessageDraftAndBothFlashesDownInOnePress) {
    type("Hold");
    click(control(view, "sendMessageButton"));
    click(pill("flashPill"));
    click(pill("flashRedPill"));
    // Both flags must be on first, or finding them off after Clear would prove nothing.
    ASSERT_TRUE(host.messageFlash() && host.messageFlashRed());
    // Drops the redraws of Send and the two pills, so the count below belongs to Clear alone.
    refreshes();
    // A copy, not a reference: a reference would compare the options with themselves afterwards.
    const ShowOptions before = options();

    click(control(view, "clearMessageButton"));
    EXPECT_EQ(host.stageMessage(), "");
    EXPECT_FALSE(host.messageFlash());
    EXPECT_FALSE(host.messageFlashRed());
    EXPECT_EQ(view.state().messageDraft, "");
    EXPECT_EQ(field()->text(), "");
    EXPECT_EQ(refreshes(), 1);
    // Only on or off matters here, so the expected fill comes from flashPillFill; the literal
    // colours are checked in the tests below.
    EXPECT_EQ(pill("flashPill")->look().background, flashPillFill("Flash", false)) << "the pills show it";
    EXPECT_EQ(pill("flashRedPill")->look().background, flashPillFill("Flash Red", false));
    EXPECT_EQ(options(), before) << "cue notes, custom text and the show options stay";
    EXPECT_FALSE(store().document().isDirty()) << "nothing of the show changes";
}

TEST_F(MessageCardsTest, TheFlashPillsToggleIndependentlyWithoutAMessage) {
    ASSERT_EQ(host.stageMessage(), "");
    click(pill("flashPill"));
    EXPECT_TRUE(host.messageFlash());
    EXPECT_EQ(refreshes(), 1);
    click(pill("flashRedPill"));
    EXPECT_TRUE(host.messageFlashRed());
    EXPECT_TRUE(host.messageFlash()) << "both at once";
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(pill("flashPill")->look().background, QColor(46, 107, 255));
    EXPECT_EQ(pill("flashRedPill")->look().background, QColor(196, 54, 44));
    EXPECT_EQ(pill("flashPill")->look().foreground, QColor(Qt::white));
    click(pill("flashPill"));
    EXPECT_FALSE(host.messageFlash());
    EXPECT_TRUE(host.messageFlashRed());
    EXPECT_EQ(pill("flashPill")->look().background, QColor(28, 36, 51));
    EXPECT_EQ(pill("flashPill")->look().foreground, QColor(197, 205, 216));
}

TEST_F(MessageCardsTest, APillTakesItsColoursFromItsExactTitle) {
    // The match is case-sensitive: only "Flash Red" gets the red fill, while "flash red" falls
    // back to the blue one. Switched off, both titles share the dark fill and a fainter outline.
    const struct {
        const char* title;
        bool on;
        QColor fill;
        double outline;
    } rows[] = {
        {"Flash Red", true, {196, 54, 44}, 0.2},  {"flash red", true, {46, 107, 255}, 0.2},
        {"FLASH RED", true, {46, 107, 255}, 0.2}, {"Flash", true, {46, 107, 255}, 0.2},
        {"Flash Red", false, {28, 36, 51}, 0.14}, {"Flash", false, {28, 36, 51}, 0.14},
    };
    for (const auto& row : rows) {
        int pressed = 0;
        QVButton* made = flashPill(row.title, row.on, [&pressed] { ++pressed; }, &view);
        EXPECT_EQ(made->look().background, row.fill) << row.title << row.on;
        // QColor keeps alpha as an integer, so 0.14 comes back only approximately.
        EXPECT_NEAR(made->look().border.alphaF(), row.outline, 0.01) << row.title << row.on;
        EXPECT_LT(made->look().radius, 0) << "a capsule";
        EXPECT_EQ(flashPillFill(row.title, row.on), row.fill);
        made->click();
        EXPECT_EQ(pressed, 1);
        // The view is the parent and would keep the pill, whose callback refers to this pass's
        // local counter.
        delete made;
    }
}

} // namespace
} // namespace qv
