// The Cue Editor sheet on a real store and engine (dummy device), with animations on as operators run
// it: its buttons and keys reach the model's operations, the header follows the working copy, the tab
// areas stay built, and the sheet renders at its frame size.
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "CueEditorTest.h"
#include "editors/cue/AudioEffectManager.h"
#include "editors/cue/EditorBlocks.h"
#include "editors/eq/EQTab.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVMotion.h"
#include "shell/widgets/HorizontalVU.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "support/SaveAndWait.h"
#include "support/TestFiles.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

using Sheet = ShellState::Sheet;
using Control = AudioEffectManager::Control;

// Adds to CueEditorTest what a test of the whole sheet needs. The tests drive the sheet's buttons
// and fields, then compare three places: sheet->model() for the working copy, stored(pad) for the
// pad in the show, and the engine for what sounds.
struct CueSheetTest : test::CueEditorTest {
    void SetUp() override {
        // Turned on before the base set-up runs, so anything built there already starts with
        // animations on.
        QVMotion::setAnimationsEnabled(true); // as operators run it
        CueEditorTest::SetUp();
    }

    /// The sheet as the main window builds it (with its trim and fades panel).
    std::unique_ptr<AudioEffectManager> open(const SoundButton& pad) {
        // The factory below receives only the store and a parent, so the pad to edit has to be
        // named through the shell before the sheet is built.
        s->shell().openCueEditor(pad.id);
        ShellParts parts;
        addEditorsParts(parts);
        // The sheet gets no Qt parent, which leaves the unique_ptr as its only owner; it is
        // deleted when the test's scope ends.
        std::unique_ptr<AudioEffectManager> sheet(
            qobject_cast<AudioEffectManager*>(parts.sheets.at(Sheet::showAEM)(*s, nullptr)));
        // The picture tests expect exactly this size back, so a change here has to be made there
        // too.
        sheet->resize(1040, 720);
        // The sheet has to be shown because the tests ask isVisible(), which is false for every
        // child of a window that is not shown.
        sheet->show();
        return sheet;
    }
    // Sends a real press and release to the middle of the button instead of calling click(), so
    // the button's own mouse handling is part of the test.
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    /// Lets the running animations finish on the real event loop.
    static void runAnimations(int ms = 260) { QTest::qWait(ms); }
};

TEST(CueSheetHeader, TheLineNamesTheTitleAndSubtitleOrAnEmptyPad) {
    struct Case {
        const char* title;
        const char* subtitle;
        const char* line;
    } cases[] = {
        {"Intro", "Act 1", "Intro \u2014 Act 1"},
        {"Intro", "", "Intro"},
        {"", "Act 1", "Empty pad"},
        {"", "", "Empty pad"},
    };
    // A pad without a title reads as empty even when it has a subtitle, while a pad without a
    // subtitle only loses the dash and what follows it.
    for (const Case& c : cases) {
        SoundButton pad;
        pad.title = c.title;
        pad.subtitle = c.subtitle;
        // The expected lines hold a dash outside ASCII, hence fromUtf8. Title and subtitle are
        // both printed because two rows expect the same line.
        EXPECT_EQ(AudioEffectManager::headerLine(pad), QString::fromUtf8(c.line)) << c.title << "|" << c.subtitle;
    }
}

// Follows one undo step through the sheet: the first Play stores the edited copy, the later
// presses add nothing, and the edit made after them is dropped by Cancel.
TEST_F(CueSheetTest, PlayThenCancelLeavesOneEditPadStep) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto sheet = open(pad);
    // Read after the pad exists and the sheet is open, so the steps that made the pad are not
    // counted.
    const int depth = s->document().undoDepth();
    // Push::none changes the working copy alone. It is the click on Play that brings the 1.0 into
    // the show.
    sheet->model().edit([](SoundButton& b) { b.markIn = 1.0; }, CueEditorModel::Push::none);
    click(sheet->control(Control::play));
    EXPECT_TRUE(s->engine().isButtonPlaying(pad.id));
    click(sheet->control(Control::stop));
    EXPECT_FALSE(s->engine().isButtonPlaying(pad.id));
    // The copy has not changed since the first Play, so this one must not add a second undo step;
    // the depth + 1 at the end checks that.
    click(sheet->control(Control::play));
    click(sheet->control(Control::pause));
    EXPECT_TRUE(s->engine().isPaused());
    // The same button pauses and resumes, so the second press has to clear the engine's pause.
    click(sheet->control(Control::pause));
    EXPECT_FALSE(s->engine().isPaused());
    sheet->model().edit([](SoundButton& b) { b.markIn = 2.0; }, CueEditorModel::Push::none);
    // The answer is lined up before the click because the question is asked and answered while the
    // click is being handled.
    rig.prompter->alertAnswers = {"Don’t Save"};
    click(sheet->control(Control::cancel));
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 1u) << "Cancel asks about the edit not stored";
    EXPECT_FALSE(s->shell().isShown(Sheet::showAEM));
    // 1.0 is what Play stored; the 2.0 existed only in the working copy and went with the sheet.
    EXPECT_DOUBLE_EQ(stored(pad).markIn, 1.0);
    EXPECT_EQ(s->document().undoDepth(), depth + 1);
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Edit pad");
}

// Two sheets are opened on the same pad, each in its own block, so the first is destroyed before
// the second is built.
TEST_F(CueSheetTest, ReturnSavesWhatIsTypedAndEscapeCancels) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    {
        auto sheet = open(pad);
        sheet->activateWindow();
        // Keyboard focus takes effect only in the active window, so the typing below depends on
        // this wait having succeeded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        click(sheet->control(Control::rename));
        ASSERT_TRUE(sheet->model().renamingCue());
        sheet->titleField()->setFocus();
        // Selecting the old title makes the typing replace it; otherwise the field would end up as
        // "Tone" with the new letters added.
        sheet->titleField()->selectAll();
        QTest::keyClicks(sheet->titleField(), "Escape");
        EXPECT_EQ(sheet->model().button().title, "Escape") << "typing edits the copy";
        EXPECT_EQ(stored(pad).title, "Tone") << "and only the copy";
        // Escape asks before the typed title goes: Cancel keeps editing, Don't Save closes.
        rig.prompter->alertAnswers = {"Cancel", "Don’t Save"};
        // The answers are used in order: this Escape gets "Cancel" and leaves the typed title in
        // place, and the next one gets "Don't Save" and closes the sheet.
        QTest::keyClick(sheet->titleField(), Qt::Key_Escape);
        EXPECT_TRUE(s->shell().isShown(Sheet::showAEM));
        EXPECT_EQ(sheet->model().button().title, "Escape");
        QTest::keyClick(sheet->titleField(), Qt::Key_Escape);
        EXPECT_EQ(rig.prompter->alertsAsked.size(), 2u);
        EXPECT_FALSE(s->shell().isShown(Sheet::showAEM));
        EXPECT_EQ(stored(pad).title, "Tone");
    }
    {
        auto sheet = open(pad);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        click(sheet->control(Control::rename));
        sheet->subtitleField()->setFocus();
        // Nothing is selected first because the subtitle starts out blank, so the typed text
        // becomes the whole field.
        QTest::keyClicks(sheet->subtitleField(), "Act 2");
        // Return in the field does the work of Save: it stores the copy and closes the sheet
        // without asking anything.
        QTest::keyClick(sheet->subtitleField(), Qt::Key_Return);
        EXPECT_FALSE(s->shell().isShown(Sheet::showAEM));
        EXPECT_EQ(stored(pad).subtitle, "Act 2");
        EXPECT_EQ(s->shell().statusMessage(), "Saved cue edits \u2014 Tone");
    }
}

TEST_F(CueSheetTest, ResetCueThenSaveAndTheLoopChips) {
    auto pad = rig.cachedPad(0, "Tone", 0.5f, 10.02);
    // The variable takes the edited record, since the checks below compare the stored pad with it
    // as a whole. Mark in at 10 on a 10.02 s file leaves only 0.02 s, and with no mark out Loop
    // End has to supply one.
    pad = rig.editPad(0, [](SoundButton& b) {
        b.markIn = 10;
        b.markOut.reset();
        b.effects.reverbOn = true;
    });
    auto sheet = open(pad);
    QAbstractButton* selection = sheet->control(Control::loopSelection);
    // Loop End puts the mark out at the file's end, 10.02, and turns the loop on as well, which is
    // why the next check looks at the Loop Selection chip.
    click(sheet->control(Control::loopEnd));
    EXPECT_EQ(sheet->model().button().markOut, 10.02);
    EXPECT_TRUE(selection->isChecked()) << "the loop is on, so Loop Selection lights";
    EXPECT_FALSE(sheet->control(Control::loopEnd)->isChecked()) << "never lit";
    click(selection);
    EXPECT_FALSE(sheet->model().button().loop);
    EXPECT_FALSE(selection->isChecked());
    // Turns the loop on again, so the check after Save can tell that Reset Cue switched it off.
    click(sheet->control(Control::loopStart));
    EXPECT_TRUE(sheet->model().button().loop);
    EXPECT_EQ(stored(pad), pad) << "the loop chips write nothing";

    // Reset works on the copy, so the stored pad still equals the old one until Save is pressed.
    click(sheet->control(Control::resetCue));
    EXPECT_EQ(stored(pad), pad);
    click(sheet->control(Control::save));
    EXPECT_EQ(stored(pad).effects, CueEffects::flat());
    EXPECT_DOUBLE_EQ(stored(pad).markIn, 0);
    // After a reset the mark out is the full length of the file, not unset as it was at the start.
    EXPECT_EQ(stored(pad).markOut, 10.02);
    EXPECT_FALSE(stored(pad).loop);
}

TEST_F(CueSheetTest, APadWithoutUsableAudioOpensWithoutWriting) {
    const auto empty = rig.tone("empty.wav", 0.5f, 0.0);
    // Three ways for a pad to have no usable audio: a path with no file behind it, a file of zero
    // length, and no path at all.
    const std::string paths[] = {(rig.media / "gone.wav").string(), empty, ""};
    for (const auto& path : paths) {
        const auto pad = rig.editPad(0, [&](SoundButton& b) {
            b.title = "Broken";
            b.filePath = path.empty() ? std::nullopt : std::optional<std::string>(path);
            // A mark out of 5.0 against a duration of 0 looks inconsistent on purpose: opening
            // must neither pull the mark back to 0 nor write a new duration.
            b.duration = 0;
            b.markOut = 5.0;
        });
        const int depth = s->document().undoDepth();
        auto sheet = open(pad);
        // Lets pending work finish first, so that a write arriving late would still be caught by
        // the checks.
        rig.settle();
        EXPECT_EQ(sheet->model().button().markOut, 5.0) << path;
        EXPECT_DOUBLE_EQ(sheet->model().button().duration, 0) << path;
        EXPECT_EQ(sheet->model().peaks(), nullptr) << path;
        EXPECT_EQ(stored(pad), pad) << path;
        EXPECT_EQ(s->document().undoDepth(), depth) << path;
        // Closes this round's sheet before the next one opens. No answer is lined up because the
        // copy was not edited.
        click(sheet->control(Control::cancel));
    }
}

TEST_F(CueSheetTest, TabAreasStayBuiltAndSwitchWithoutAnimation) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto sheet = open(pad);
    // Indexed by the tab's enum value, so the values have to stay within 0 to 5.
    std::array<QLineEdit*, 6> pages{};
    for (const AEMRightTab tab : kAEMRightTabs) {
        // Plain line edits serve as pages because their text is a state of their own, which shows
        // later whether a page was kept or rebuilt.
        pages[std::size_t(tab)] = new QLineEdit;
        sheet->setTabPage(tab, pages[std::size_t(tab)]);
        EXPECT_EQ(sheet->tabPage(tab), pages[std::size_t(tab)]);
    }
    pages[std::size_t(AEMRightTab::dynamics)]->setText("kept");
    // Checked before any tab is pressed: a newly opened sheet starts on the EQ tab.
    EXPECT_TRUE(pages[std::size_t(AEMRightTab::eq)]->isVisible());
    for (const AEMRightTab tab : kAEMRightTabs) {
        click(sheet->tabButton(tab));
        EXPECT_EQ(sheet->model().rightTab(), tab);
        // There is no runAnimations() between the click and this check, so the switch has to be
        // complete when the click returns, although animations are on.
        EXPECT_TRUE(pages[std::size_t(tab)]->isVisible()) << rawValue(tab) << ": shown at once";
        EXPECT_TRUE(sheet->tabButton(tab)->isChecked());
        for (const AEMRightTab other : kAEMRightTabs)
            if (other != tab) {
                EXPECT_FALSE(pages[std::size_t(other)]->isVisible());
            }
    }
    click(sheet->tabButton(AEMRightTab::fx));
    click(sheet->tabButton(AEMRightTab::fx));
    EXPECT_TRUE(sheet->tabButton(AEMRightTab::fx)->isChecked()) << "a second click keeps the tab";
    EXPECT_EQ(pages[std::size_t(AEMRightTab::dynamics)]->text(), "kept") << "every page keeps its state";
    // The boxed tabs are framed under their titles; FX brings its own boxes.
    const auto boxTitle = [&](AEMRightTab tab) {
        // A page whose parent is not an EditorGroupBox gives a blank title, and that is what the
        // FX tab is expected to give.
        auto* box = qobject_cast<EditorGroupBox*>(sheet->tabPage(tab)->parentWidget());
        return box ? box->title() : QString();
    };
    EXPECT_EQ(boxTitle(AEMRightTab::image), "Channel \u00b7 Imaging");
    EXPECT_EQ(boxTitle(AEMRightTab::dynamics), "Dynamics \u00b7 Cleanup");
    EXPECT_EQ(boxTitle(AEMRightTab::midi), "MIDI");
    EXPECT_EQ(boxTitle(AEMRightTab::video), "Video surface");
    EXPECT_EQ(boxTitle(AEMRightTab::eq), "Equalizer \u00b7 15-band");
    EXPECT_EQ(boxTitle(AEMRightTab::fx), "");
}

TEST_F(CueSheetTest, RenameFlipsTheHeaderBothWaysAndTheMeterFollowsTheEngine) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto sheet = open(pad);
    // The second round shows that hiding the fields leaves the header in a state from which it can
    // open again.
    for (int round = 0; round < 2; ++round) {
        click(sheet->control(Control::rename));
        // The header changes over by animation, so its text and the field's visibility are read
        // only after real time has passed.
        runAnimations();
        EXPECT_EQ(sheet->control(Control::rename)->text(), "Done");
        EXPECT_EQ(sheet->control(Control::rename)->toolTip(), "Hide rename fields");
        EXPECT_TRUE(sheet->titleField()->isVisible());
        EXPECT_EQ(sheet->titleField()->text(), "Tone");
        click(sheet->control(Control::rename));
        runAnimations();
        EXPECT_EQ(sheet->control(Control::rename)->text(), "Rename");
        EXPECT_EQ(sheet->control(Control::rename)->toolTip(), "Edit pad title and subtitle");
        EXPECT_FALSE(sheet->titleField()->isVisible());
        EXPECT_EQ(sheet->headerText(), "Tone");
    }
    s->playback().fire(pad);
    // 0.3 s covers two redraw intervals of 0.15 s, so the meter is read after it has been
    // refreshed with the pad playing.
    rig.advance(0.3); // the engine's meters and the sheet's 0.15 s redraw run on the store's clock
    rig.settle();
    EXPECT_GT(sheet->meter()->levelL(), 0.5f);
    EXPECT_EQ(sheet->meter()->segments(), 24);
}

TEST_F(CueSheetTest, TheSheetRendersAtItsFrame) {
    auto pad = rig.cachedPad(0, "Opening Fanfare", 0.5f, 4.0);
    pad = rig.editPad(0, [](SoundButton& b) { b.subtitle = "Act 1"; });
    auto sheet = open(pad);
    s->playback().fire(pad);
    rig.advance(0.3);
    rig.settle();
    // rig.advance() moves the store's clock only; the widget animations run on real time and need
    // their own wait before the picture is taken.
    runAnimations();
    const QImage image = test::savePng(*sheet, "cue_editor_sheet");
    // The picture is in device pixels. At a ratio of 2 it is 2080 by 1440, and the division brings
    // it back to 1040 by 720.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(1040, 720));
    click(sheet->control(Control::rename));
    runAnimations();
    test::savePng(*sheet, "cue_editor_sheet_renaming");
}

TEST_F(CueSheetTest, EditsOfASoundingPadAreHeardSavedWrittenShortAndUndoneInOneStep) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto sheet = open(pad);
    s->playback().fire(pad);
    const float before = levelNow();
    // With a silent voice the comparison below would hold for any volume, since both sides would
    // be about 0.
    ASSERT_GT(before, 0.1f);
    const int depth = s->document().undoDepth();

    // The volume as the FX tab writes it, heard at once; a curve from the EQ tab, pressed like the operator.
    sheet->model().edit([](SoundButton& b) { b.effects.volume = 0.35f; }, CueEditorModel::Push::live);
    // The level should scale with the ratio of the volumes. For a pad at volume 1 measured at 0.5,
    // the new level is 0.5 * 0.35 = 0.175, give or take 0.01.
    EXPECT_NEAR(levelNow(), before * 0.35f / pad.effects.volume, 0.01f) << "the sounding voice follows the fader";
    click(sheet->tabButton(AEMRightTab::eq));
    auto* eq = qobject_cast<EQTab*>(sheet->tabPage(AEMRightTab::eq));
    ASSERT_TRUE(eq);
    click(eq->presetButton("Bass+"));
    // Taken as a copy, so the bands can still be compared with the stored pad after Save has
    // closed the sheet.
    const std::vector<EQBand> bands = sheet->model().button().effects.eq;
    ASSERT_EQ(bands.size(), 15u);
    EXPECT_GT(bands.front().gainDB, 0.0f);
    EXPECT_EQ(stored(pad).effects.volume, pad.effects.volume) << "nothing in the show before Save";

    click(sheet->control(Control::save));
    EXPECT_EQ(stored(pad).effects.volume, 0.35f);
    EXPECT_EQ(stored(pad).effects.eq, bands);
    // The volume and the EQ preset were separate edits of the copy, yet Save stores them as a
    // single step.
    EXPECT_EQ(s->document().undoDepth(), depth + 1);
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Edit pad");

    // The saved show holds the pad's values, single-precision fields written short.
    test::TempFolder folder;
    const auto file = folder / "Edited.quorvale";
    ASSERT_TRUE(test::saveAsAndWait(s->files(), file, false));
    std::ifstream in(file);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("0.35"), std::string::npos);
    EXPECT_EQ(text.find("0.3499"), std::string::npos) << "a float written through double reads 0.34999999";

    ASSERT_TRUE(s->document().undo());
    EXPECT_EQ(stored(pad), pad) << "one step takes the old pad back";
}

TEST_F(CueSheetTest, EveryTabRendersAtTheSheetsFrame) {
    auto pad = rig.cachedPad(0, "Opening Fanfare", 0.5f, 4.0);
    auto sheet = open(pad);
    for (const AEMRightTab tab : kAEMRightTabs) {
        click(sheet->tabButton(tab));
        runAnimations();
        // The tab's name is converted by its data and size, so it does not have to end in a zero
        // byte.
        const QImage image =
            test::savePng(*sheet, QStringLiteral("cue_editor_tab_%1").arg(QString::fromUtf8(rawValue(tab).data(),
                                                                                          qsizetype(rawValue(tab).size()))));
        // A page that needs more room than the sheet has would stretch the window, and the picture
        // would no longer have this size.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(1040, 720));
        EXPECT_EQ(sheet->model().rightTab(), tab);
    }
    // The sheet's smallest frame.
    sheet->resize(960, 640);
    for (const AEMRightTab tab : {AEMRightTab::eq, AEMRightTab::image, AEMRightTab::fx}) {
        click(sheet->tabButton(tab));
        runAnimations();
        test::savePng(*sheet, QStringLiteral("cue_editor_min_%1").arg(QString::fromUtf8(rawValue(tab).data(),
                                                                                     qsizetype(rawValue(tab).size()))));
    }
}

TEST_F(CueSheetTest, EveryControlOfEveryTabPressedTwiceWithAnimationsOnWhileThePadSounds) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto sheet = open(pad);
    s->playback().fire(pad);
    // Closing and hand-over buttons end the walk's sheet; they have tests of their own.
    const QStringList leave{"Save", "Cancel", "Full EQ\u2026", "Fullscreen"};
    int pressed = 0;
    for (int round = 0; round < 2; ++round)
        for (const AEMRightTab tab : kAEMRightTabs) {
            click(sheet->tabButton(tab));
            runAnimations(40);
            // The list is made once per tab, so no press may delete a button still to come.
            // Visibility is tested at each button's turn, which leaves out the ones hidden by an
            // earlier press.
            for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>()) {
                if (!b->isVisible() || !b->isEnabled() || leave.contains(b->text())) continue;
                // Picks out buttons of this window that lie outside the shown tab area and are not
                // the current tab's own button. The area is asked for again each time because
                // pressing another tab's button changes it.
                if (!sheet->shownTabArea()->isAncestorOf(b) && sheet->shownTabArea() != b &&
                    b->window() == sheet.get() && sheet->tabButton(tab) != b) {
                    // The left column and the header: pressed once per round, on the EQ tab's turn.
                    if (tab != AEMRightTab::eq) continue;
                }
                // Pressed twice, so that a toggle returns to the state it had.
                click(b);
                click(b);
                ++pressed;
                rig.advance(0.02);
                rig.settle();
            }
            runAnimations(40);
        }
    // Guards the walk itself: if the filter skipped nearly everything, the checks after it would
    // pass without having tested much.
    EXPECT_GT(pressed, 40);
    EXPECT_TRUE(s->shell().isShown(Sheet::showAEM)) << "no control closed the sheet";
    EXPECT_EQ(sheet->model().button().id, pad.id);
}

} // namespace
} // namespace qv
