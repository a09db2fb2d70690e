// The step inspector edits the selected step through its sections (typing, switches, the segmented
// continue picker, sliders, the hotkey rule, the PAD button), keeps what was changed elsewhere, and locks
// in Show mode; the renumber sheet and the recovery browser on the same store.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

#include "StacksTestSupport.h"
#include "engine/AudioEngine.h"
#include "platform/core/AtomicFile.h"
#include "shell/theme/QVButton.h"
#include "stacks/CueNumberField.h"
#include "stacks/RecoveryBrowser.h"
#include "stacks/RenumberSheet.h"
#include "stacks/StepInspector.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowRestores.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/EventLoop.h"

using namespace qv;
using namespace qv::test;
using stacks::StepInspector;

namespace {

class StepInspectorTest : public StacksFixture {
protected:
    StepInspector& inspector() { return *workspace->inspector(); }
    StackStep live(std::size_t i) { return store().stacks().activeStack()->steps[i]; }
};

TEST_F(StepInspectorTest, EditsTheSelectedStepThroughItsSections) {
    buildDemoStack(3);
    auto& ws = show();
    auto& in = inspector();
    store().stacks().setSelectedStackStepId(std::nullopt);
    settle();
    EXPECT_TRUE(in.isEmptyShown());
    EXPECT_FALSE(in.resetButton()->isVisible());

    const Uuid id = live(1).id;
    store().stacks().setSelectedStackStepId(id);
    settle();
    ASSERT_FALSE(in.isEmptyShown());
    EXPECT_TRUE(in.resetButton()->isVisible());
    EXPECT_EQ(in.titleField()->text().toStdString(), live(1).title);

    // BASICS: typing renames at every key, one undo step for the burst.
    in.titleField()->setFocus();
    in.titleField()->selectAll();
    QTest::keyClicks(in.titleField(), "Horn  ");
    EXPECT_EQ(live(1).title, "Horn  ");
    EXPECT_EQ(in.titleField()->text(), "Horn  "); // typed spaces survive the store's echo
    EXPECT_EQ(store().document().undoMenuTitle(), "Undo Edit stack step");
    QTest::mouseClick(in.armedBox(), Qt::LeftButton);
    EXPECT_FALSE(live(1).armed);
    QTest::mouseClick(in.flaggedBox(), Qt::LeftButton);
    EXPECT_TRUE(live(1).flagged);
    EXPECT_FALSE(live(1).armed); // the earlier edit stays

    // TIMING: the picker shows the post-wait block at once; sliders in tenths of a second.
    EXPECT_FALSE(in.postWaitBlock()->isVisible());
    QTest::mouseClick(in.continueSegment(StackContinueMode::afterDelay), Qt::LeftButton);
    EXPECT_EQ(live(1).continueMode, StackContinueMode::afterDelay);
    EXPECT_TRUE(in.postWaitBlock()->isVisible());
    EXPECT_EQ(in.postWaitReadout()->text(), "0.0s");
    in.preWaitSlider()->setFocus();
    QTest::keyClick(in.preWaitSlider(), Qt::Key_PageUp);
    QTest::keyClick(in.preWaitSlider(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(live(1).preWait, 1.1);
    EXPECT_EQ(in.preWaitReadout()->text(), "1.1s");
    QTest::mouseClick(in.continueSegment(StackContinueMode::afterEnd), Qt::LeftButton);
    EXPECT_FALSE(in.postWaitBlock()->isVisible());
    EXPECT_TRUE(in.afterEndNote()->isVisible());

    // TRIGGERS: the hotkey rule, the second trigger.
    in.setExpanded(StepInspector::triggers, true);
    settle();
    in.hotkeyField()->setFocus();
    in.hotkeyField()->selectAll();
    QTest::keyClicks(in.hotkeyField(), " G");
    EXPECT_EQ(live(1).hotkey, "g");
    in.hotkeyField()->selectAll();
    QTest::keyClick(in.hotkeyField(), Qt::Key_Space);
    EXPECT_EQ(live(1).hotkey, std::nullopt);
    in.secondTriggerPicker()->setFocus();
    in.secondTriggerPicker()->activated(3); // what choosing "Stop all" emits
    EXPECT_EQ(live(1).secondTrigger, StackSecondTrigger::panicAll);
    EXPECT_EQ(in.header(StepInspector::triggers)->shownSummary(), "");
    in.setExpanded(StepInspector::triggers, false);
    EXPECT_EQ(in.header(StepInspector::triggers)->shownSummary(), "no hotkey");

    // Collapsed summaries; Reset opens BASICS, TIMING and PAD.
    QTest::mouseClick(in.header(StepInspector::timing), Qt::LeftButton);
    EXPECT_FALSE(in.isExpanded(StepInspector::timing));
    EXPECT_EQ(in.header(StepInspector::timing)->shownSummary(), "pre 1.1s · after end");
    QTest::mouseClick(in.header(StepInspector::stack), Qt::LeftButton);
    EXPECT_TRUE(in.isExpanded(StepInspector::stack));
    QTest::mouseClick(in.resetButton(), Qt::LeftButton);
    for (auto [s, open] : {std::pair{StepInspector::basics, true},
                           {StepInspector::timing, true},
                           {StepInspector::triggers, false},
                           {StepInspector::stack, false},
                           {StepInspector::pad, true}})
        EXPECT_EQ(in.isExpanded(s), open) << s;

    // A change made elsewhere shows at once; the field being typed in keeps its text.
    auto other = live(1);
    other.armed = true;
    store().stacks().updateStackStep(other);
    settle();
    EXPECT_TRUE(in.armedBox()->isChecked());

    // PAD: the linked pad's title and length; Cue Editor opens the effects editor on it.
    EXPECT_FALSE(in.padBrokenNotice()->isVisible());
    const auto pad = store().document().show().button(*live(1).buttonId);
    EXPECT_EQ(in.padTitleValue()->text().toStdString(), pad->title);
    QTest::mouseClick(in.cueEditorButton(), Qt::LeftButton);
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showAEM));
    EXPECT_EQ(store().playback().selectedButtonId(), pad->id);
    savePng(ws, "stacks_inspector");

    // Show mode locks the step controls but not the stack's.
    store().stacks().setStackShowMode(true);
    settle();
    EXPECT_FALSE(in.titleField()->isEnabled());
    EXPECT_FALSE(in.armedBox()->isEnabled());
    EXPECT_FALSE(in.preWaitSlider()->isEnabled());
    EXPECT_FALSE(in.numberField()->isEnabled());
    EXPECT_TRUE(in.defaultContinuePicker()->isEnabled());
    EXPECT_TRUE(in.cueEditorButton()->isEnabled());
}

// A lone "&" in a control's text is a mnemonic: "Fade & stop others" would read "Fade _stop others". Every
// control of the workspace shows its text as written.
TEST_F(StepInspectorTest, NoControlTextHidesAnAmpersandAsAMnemonic) {
    buildDemoStack(3);
    show();
    store().stacks().setSelectedStackStepId(live(0).id);
    settle();
    int read = 0;
    for (auto* button : workspace->findChildren<QAbstractButton*>()) {
        QString text = button->text();
        text.replace(QStringLiteral("&&"), QString());
        EXPECT_FALSE(text.contains(QLatin1Char('&'))) << button->text().toStdString();
        read += !button->text().isEmpty();
    }
    EXPECT_GT(read, 10);
    bool fade = false;
    for (auto* box : workspace->findChildren<QCheckBox*>())
        fade |= box->text() == QStringLiteral("Fade && stop others when starting");
    EXPECT_TRUE(fade);
}

TEST_F(StepInspectorTest, CueNumberFieldCommitsOnReturnAndKeepsARefusedNumber) {
    buildDemoStack(2);
    auto a = live(0);
    a.cueNumber = "5";
    store().stacks().updateStackStep(a);
    show();
    store().stacks().setSelectedStackStepId(live(1).id);
    settle();
    auto* field = inspector().numberField();
    field->setFocus();
    field->setText("5");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "5"); // refused: step 0 holds it
    EXPECT_EQ(store().shell().statusMessage(), "5 is already used in this stack");
    field->setText(" 6 ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(live(1).cueNumber, "6");
    EXPECT_EQ(field->text(), "6");
    // Another step refills the field with its number.
    store().stacks().setSelectedStackStepId(live(0).id);
    settle();
    EXPECT_EQ(field->text(), "5");
}

// Restoring a recovery file clears the focus of the field being typed in, even when the restored step has
// the same id: it shows the restored step, and a Return then saves none of the earlier text.
TEST_F(StepInspectorTest, TextTypedForAShowThatIsReplacedIsNotKept) {
    buildDemoStack(2);
    show();
    auto& in = inspector();
    const StackStep step = live(1);
    store().stacks().setSelectedStackStepId(step.id);
    settle();
    store().files().writeRecoverySnapshot("manual", 0);
    rig.waitForWrites();
    ASSERT_TRUE(store().files().lastRecoveryFile());

    QApplication::setActiveWindow(workspace.get());
    in.titleField()->setFocus();
    in.titleField()->selectAll();
    QTest::keyClicks(in.titleField(), "Typed");
    ASSERT_EQ(live(1).title, "Typed");
    auto* number = workspace->findChild<stacks::CueNumberField*>("cueNumberField");
    ASSERT_NE(number, nullptr);
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, "Q99");
    ASSERT_TRUE(number->hasFocus());

    store().files().restores().restoreRecoveryFile(*store().files().lastRecoveryFile());
    store().files().restores().waitForRecoveryRestore();
    settle();
    ASSERT_EQ(live(1).id, step.id);
    EXPECT_EQ(live(1).title, step.title);
    EXPECT_FALSE(number->hasFocus());
    EXPECT_EQ(in.titleField()->text().toStdString(), step.title);
    EXPECT_EQ(number->text().toStdString(), step.cueNumber.value_or(""));
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(live(1).cueNumber, step.cueNumber) << "nothing typed for the old show is written";
}

TEST_F(StepInspectorTest, RenumberSheetPreviewsAndRenumbers) {
    buildDemoStack(3);
    store().shell().setShown(ShellState::Sheet::stackRenumberSheet, true);
    stacks::RenumberSheet sheet(store().stacks(), store().shell());
    EXPECT_EQ(sheet.previewText(), "Preview  1   2   3");
    sheet.startField()->setText("10");
    sheet.stepField()->setText("10");
    sheet.prefixField()->setText("Q");
    EXPECT_EQ(sheet.previewText(), "Preview  Q10   Q20   Q30");
    sheet.blankBox()->setChecked(true);
    sheet.resize(sheet.sizeHint());
    savePng(sheet, "stacks_renumber");
    sheet.renumber();
    EXPECT_EQ(live(0).cueNumber, "Q10");
    EXPECT_EQ(live(2).cueNumber, "Q30");
    EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::stackRenumberSheet));
}

TEST_F(StepInspectorTest, RecoveryBrowserListsTakesAndRestoresSnapshots) {
    store().shell().setShown(ShellState::Sheet::showRecoveryBrowser, true);
    stacks::RecoveryBrowser browser(store().files(), store().shell(), store().document(), store(), store().settings());
    EXPECT_EQ(browser.emptyText(), "Reading recovery files…") << "the list is read off the main thread";
    rig.waitForWrites();
    EXPECT_TRUE(browser.showsEmptyText());
    EXPECT_EQ(browser.subtitle(), "Dated snapshots (last 10) · working cache is separate & always current");
    EXPECT_EQ(browser.emptyText(), "No recovery snapshots yet — they appear every 5 min while the app runs, and on "
                                   "quit / load / new.");
    const std::string before = store().document().show().name;
    QTest::mouseClick(browser.snapshotButton(), Qt::LeftButton);
    rig.waitForWrites();
    ASSERT_EQ(browser.model()->rowCount(), 1);
    EXPECT_NE(browser.model()->rowAt(0)->entry.label.find("manual"), std::string::npos);
    EXPECT_EQ(store().shell().statusMessage(), "Recovery snapshot saved · keeping last 10");
    savePng(browser, "stacks_recovery");

    // Cancel changes nothing; Restore brings the snapshot back and closes the sheet.
    store().document().editShow([](ShowSet& s) { s.name = "Changed"; });
    rig.prompter->alertAnswers.push_back("Cancel");
    browser.chooseEntry(0);
    EXPECT_EQ(store().document().show().name, "Changed");
    rig.prompter->alertAnswers.push_back("Restore");
    browser.chooseEntry(0);
    rig.waitForWrites();
    EXPECT_EQ(store().document().show().name, before);
    EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::showRecoveryBrowser));
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Restore this recovery file?");

    // While a pad sounds the restore asks one question, the sound's, which says what the restore does.
    const auto pads = buildDemoStack(1);
    for (const std::string answer : {"Keep Playing", "Stop and Restore"}) {
        SCOPED_TRACE(answer);
        store().document().editShow([](ShowSet& s) { s.name = "Changed"; });
        store().shell().setShown(ShellState::Sheet::showRecoveryBrowser, true);
        if (!store().engine().isButtonPlaying(pads[0].id)) store().playback().fire(pads[0]);
        ASSERT_TRUE(rig.waitFor([&] { return store().engine().isButtonPlaying(pads[0].id); }));
        rig.prompter->alertsAsked.clear();
        rig.prompter->alertAnswers = {answer};
        int manual = -1;
        for (int row = 0; row < browser.model()->rowCount(); ++row)
            if (browser.model()->rowAt(row)->entry.label.find("manual") != std::string::npos) manual = row;
        ASSERT_GE(manual, 0);
        browser.chooseEntry(manual);
        rig.waitForWrites();
        ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
        EXPECT_EQ(rig.prompter->alertsAsked[0].title, "1 cue is playing. Stop it and restore this recovery file?");
        EXPECT_EQ(rig.prompter->alertsAsked[0].message.rfind("Current work is snapshotted first.", 0), 0u);
        const bool restored = answer != "Keep Playing";
        EXPECT_EQ(store().document().show().name, restored ? before : "Changed");
        EXPECT_EQ(store().engine().isButtonPlaying(pads[0].id), !restored);
    }

    // A snapshot that cannot be written says so on the status line.
    const auto folder = rig.workingDraftFolder() / "Recovery";
    // A restore's follow-up writes may still make the folder again: the file is put in its place until it
    // stays there.
    ASSERT_TRUE(settleUntil([&] {
        std::filesystem::remove_all(folder);
        return writeFileAtomically(folder, "not a folder") && std::filesystem::is_regular_file(folder);
    }));
    store().document().editShow([](ShowSet& s) { s.name = "Changed again"; });
    QTest::mouseClick(browser.snapshotButton(), Qt::LeftButton);
    rig.waitForWrites();
    EXPECT_EQ(store().shell().statusMessage().rfind("Recovery snapshot failed", 0), 0u)
        << store().shell().statusMessage();
}

} // namespace
