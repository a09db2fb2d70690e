// The Cue Editor's EQ tab on a real store and engine on the dummy backend, with a stand-in for the sheet
// that keeps the working copy, pushes live through the store and writes the pad when the studio closes.
#include <QAbstractButton>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "editors/eq/EQBandArea.h"
#include "editors/eq/EQBands.h"
#include "editors/eq/EQStudioView.h"
#include "editors/EditorsParts.h"
#include "editors/cue/CueEditorModel.h"
#include "editors/eq/EQTab.h"
#include "engine/AudioEngine.h"
#include "engine/dsp/ChannelDSP.h"
#include "model/ImagingPreset.h"
#include "store/shell/ShellState.h"
#include "platform/audio/ParametricEQ.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVMotion.h"
#include "shell/widgets/ProfessionalFader.h"
#include "store/core/LiveSound.h"
#include "store/edits/ShowEditing.h"
#include "store/view/ViewPrefs.h"
#include "EQEditsHeard.h"
#include "support/FaderPointer.h"
#include "support/PlaybackRig.h"
#include "support/ViewImages.h"

namespace qv {
namespace eq_tab_test {

/// The sheet as far as the tab needs it: it writes the pad when the studio closes.
struct Sheet : test::EQEditsHeard {
    // Counts the hand-backs separately from the edits, so a test can tell one write at closing
    // from several.
    int studioWrites = 0;

    Sheet(AppStore& s, const SoundButton& pad) : EQEditsHeard{s, pad} {}

    // The first two callbacks only record and push. The third is the one that changes the show,
    // with an undo step, and the callbacks point to this Sheet.
    EQTab::Hooks hooks() {
        return {onChange(), onLivePush(), [this](const SoundButton& b) {
                    ++studioWrites;
                    store.editing().updateButton(b, true);
                }};
    }
};

struct EQTabTest : ::testing::Test {
    test::StyledGuiFirst gui;
    test::PlaybackRig rig;
    AppStore* s = nullptr;

    EQTabTest() { s = &rig.begin(); }
    // Undoes the animation setting that the looping tests leave switched off.
    ~EQTabTest() override { QVMotion::setAnimationsEnabled(true); }

    // Puts the given number of equal bands on pad 0 with the EQ off and returns the pad as stored.
    // Calling it again replaces the pad's list, which the test over several lengths relies on.
    SoundButton padWithBands(std::size_t bands, float gain) {
        rig.cachedPad(0, "Tone", 0.25f, 8.0);
        return rig.editPad(0, [&](SoundButton& b) {
            b.effects.eq.assign(bands, EQBand{gain});
            b.effects.eqEnabled = false;
        });
    }
};

TEST_F(EQTabTest, StoredListsOfAnyLengthShowFifteenBandsAndTheShowKeepsItsOwn) {
    struct Case {
        std::size_t stored;
    } cases[] = {{10}, {14}, {15}, {20}};
    // Lists shorter than 15 are filled up with 0 dB, 20 is cut and 15 stays as it is. The first,
    // second and fourth case therefore report one change when the tab is built, and 15 reports
    // none.
    for (const Case& c : cases) {
        const SoundButton pad = padWithBands(c.stored, 3.0f);
        Sheet sheet{*s, pad};
        // The tab is never shown here: the copy and the readouts are right as soon as it is built.
        EQTab tab(pad, {s->view(), s->playback(), s->live()}, sheet.hooks());
        EXPECT_EQ(tab.button().effects.eq.size(), kEQBands) << c.stored;
        EXPECT_EQ(sheet.changes, c.stored == kEQBands ? 0 : 1) << c.stored;
        // Fitting the list to 15 bands doesn't alter the sound, so it counts as a change to the
        // copy but isn't pushed.
        EXPECT_EQ(sheet.pushes, 0);
        for (std::size_t i = 0; i < kEQBands; ++i) {
            EQBandColumn& column = tab.bandArea().column(i);
            EXPECT_EQ(column.readoutText(), i < c.stored ? "+3" : "+0") << c.stored << " bands, band " << i;
            EXPECT_EQ(column.readoutHighlighted(), i < c.stored) << c.stored << " bands, band " << i;
        }
        EXPECT_EQ(rig.pad(0).effects.eq.size(), c.stored) << "the show keeps its list until the pad is written";
    }
}

TEST_F(EQTabTest, FadersPresetsAndTheSwitchPushEachEdit) {
    // Fourteen bands, so opening the tab already reports one change. That one is part of the total
    // checked further down.
    const SoundButton pad = padWithBands(14, 0.0f);
    s->playback().fire(pad);
    rig.advance(0.05);
    for (bool animations : {true, false}) {
        QVMotion::setAnimationsEnabled(animations);
        Sheet sheet{*s, pad};
        EQTab tab(pad, {s->view(), s->playback(), s->live()}, sheet.hooks());
        // A width for the tab and the height it asks for, so that the faders have a track to point
        // at.
        tab.resize(560, tab.sizeHint().height());
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));

        ProfessionalFader& fader = tab.bandArea().column(3).fader();
        const FaderTrack t = fader.track();
        test::faderPointer(fader, QEvent::MouseButtonPress, t.minY + t.height * 0.5);
        test::faderPointer(fader, QEvent::MouseMove, t.minY + t.height * 0.25);
        // Released at the same y as the move before it. The value doesn't change, yet the release
        // is still heard.
        test::faderPointer(fader, QEvent::MouseButtonRelease, t.minY + t.height * 0.25);
        EXPECT_EQ(sheet.pushes, 3) << "press, move and release each heard";
        EXPECT_TRUE(sheet.copy.effects.eqEnabled) << "touching a band switches the EQ on";
        EXPECT_TRUE(tab.eqSwitch().isChecked());
        // A quarter of the way down a track from +12 to -12 is 12 - 0.25 * 24 = 6 dB.
        EXPECT_EQ(sheet.copy.effects.eq[3].gainDB, 6.0f);
        EXPECT_EQ(tab.bandArea().column(3).readoutText(), "+6");

        const auto press = [&](const char* name) { QTest::mouseClick(tab.presetButton(name), Qt::LeftButton); };
        press("Bass+");
        press("Voice");
        // Three from the drag and one from each of the two presets.
        EXPECT_EQ(sheet.pushes, 5) << "a preset press pushes once";
        EXPECT_EQ(sheet.copy.effects.eq[0].gainDB, -3.0f) << "Voice replaces Bass+, no sum";
        // The dragged band was at +6 dB. A preset sets the bands it doesn't shape to 0, so nothing
        // of the drag is left.
        EXPECT_EQ(sheet.copy.effects.eq[3].gainDB, 0.0f);
        EXPECT_EQ(sheet.copy.effects.eq[14].gainDB, -2.0f);
        press("Flat");
        EXPECT_FALSE(sheet.copy.effects.eqEnabled);
        EXPECT_FALSE(tab.eqSwitch().isChecked());
        // The switch can turn the EQ on with each band at 0 dB; a flat curve doesn't hold it off.
        tab.eqSwitch().click();
        EXPECT_TRUE(sheet.copy.effects.eqEnabled);
        // Flat and the switch add one push each to the five before.
        EXPECT_EQ(sheet.pushes, 7);
        EXPECT_EQ(sheet.changes, 8) << "the opening's 15 bands, then one per edit";
        EXPECT_EQ(rig.pad(0).effects, pad.effects) << "the tab writes nothing into the show";
        // From here on the tab is only prepared for its picture. The counts were checked before,
        // because this edit would raise them.
        tab.applyPreset("Voice");
        tab.rtaSwitch().click();
        // A third of a second of sound with the meters flushed after each step, so that the bars
        // have levels to draw.
        for (int i = 0; i < 10; ++i) {
            rig.advance(1.0 / 30);
            s->engine().flushMeters();
        }
        QTest::qWait(20);
        test::savePng(tab, animations ? "eq_tab" : "eq_tab_still");
        // Tells the tab that its sheet goes away, as the sheet would, before the next pass builds
        // a new one on the same store.
        tab.sheetClosing();
    }
}

TEST_F(EQTabTest, AnalyserFollowsTheStoredDefaultAndTheSheetClosing) {
    const SoundButton pad = padWithBands(15, 0.0f);
    for (bool defaultOn : {false, true}) {
        SCOPED_TRACE(defaultOn ? "default on" : "default off");
        s->view().setRtaDefaultOn(defaultOn);
        // Set against the default, so that the checks below fail if the tab leaves the analyser as
        // it found it.
        s->playback().setAnalyserOn(!defaultOn);
        Sheet sheet{*s, pad};
        EQTab tab(pad, {s->view(), s->playback(), s->live()}, sheet.hooks());
        // A child counts as visible only when its parents are shown, so the bars can't be checked
        // on a hidden tab. Showing is enough; no pixels are read.
        tab.show();
        EXPECT_EQ(tab.rtaSwitch().isChecked(), defaultOn);
        EXPECT_EQ(s->live().analyserOn(), defaultOn);
        EXPECT_EQ(tab.bandArea().bars().isVisible(), defaultOn);
        if (!defaultOn) {
            tab.rtaSwitch().click();
            EXPECT_TRUE(s->live().analyserOn());
            EXPECT_TRUE(tab.bandArea().bars().isVisible());
            EXPECT_EQ(sheet.pushes, 0) << "the analyser is not an edit";
        }
        // With the default off, the click above has turned the analyser on, so this call has to
        // turn it off. With the default on, the same call must leave it running.
        tab.sheetClosing();
        EXPECT_EQ(s->live().analyserOn(), defaultOn) << "off unless the default keeps it running";
    }
}

TEST_F(EQTabTest, FullEQOpensTheStudioOnTheSameCopyAndClosingWritesThePad) {
    const SoundButton pad = padWithBands(15, 0.0f);
    s->view().setRtaDefaultOn(false);
    QWidget sheetWindow;
    Sheet sheet{*s, pad};
    // The window is the tab's parent and deletes it, so the test never does.
    auto* tab = new EQTab(pad, {s->view(), s->playback(), s->live()}, sheet.hooks(), &sheetWindow);
    sheetWindow.resize(600, 260);
    tab->resize(560, tab->sizeHint().height());
    sheetWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheetWindow));

    // The tab's analyser on, then "Full EQ…" with the default off: the studio opens with it off.
    tab->rtaSwitch().click();
    EXPECT_TRUE(s->live().analyserOn());
    QTest::mouseClick(&tab->fullEQButton(), Qt::LeftButton);
    // The tab keeps track of its studio. This pointer is good until the posted delete is carried
    // out further down and must not be used after that.
    EQStudioView* studio = tab->studio();
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(studio->parentWidget(), &sheetWindow) << "over the sheet's window";
    EXPECT_TRUE(studio->isVisible());
    EXPECT_FALSE(studio->rtaSwitch().isChecked());
    // Opening the studio also resets the tab's own switch, so that the two switches and the
    // running analyser agree.
    EXPECT_FALSE(tab->rtaSwitch().isChecked());
    EXPECT_FALSE(s->live().analyserOn());

    // A studio edit shows in the tab at once.
    QTest::mouseClick(studio->presetButton("Bright"), Qt::LeftButton);
    // The tab is never touched here; its fader text follows because the studio's edit passes
    // through the copy they share.
    EXPECT_EQ(tab->bandArea().column(14).readoutText(), "+4");
    EXPECT_TRUE(tab->eqSwitch().isChecked());
    EXPECT_EQ(sheet.copy.effects.eq[12].gainDB, 5.0f);
    studio->rtaSwitch().click();
    // The reverse also matters: a switch left behind in the tab would be wrong once the studio is
    // gone.
    EXPECT_TRUE(tab->rtaSwitch().isChecked()) << "the tab shows the studio's switch";

    // Escape closes like Done: the pad is written at once with an undo step, the analyser goes off.
    QTest::keyClick(studio, Qt::Key_Escape);
    EXPECT_EQ(sheet.studioWrites, 1);
    EXPECT_EQ(rig.pad(0).effects.eq[12].gainDB, 5.0f);
    EXPECT_TRUE(rig.pad(0).effects.eqEnabled);
    EXPECT_TRUE(s->document().canUndo());
    EXPECT_FALSE(s->live().analyserOn());
    EXPECT_FALSE(tab->rtaSwitch().isChecked());
    // The closed studio is deleted through a posted event, which a plain test without an event
    // loop wouldn't deliver. Sending it here makes the tab's pointer null at a known moment.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tab->studio(), nullptr);
    // The next "Full EQ…" opens a fresh studio on the copy as it stands.
    tab->openFullEQ();
    ASSERT_NE(tab->studio(), nullptr);
    // Compares the whole button, so the first studio's edit has to be in the copy that the second
    // one starts from.
    EXPECT_EQ(tab->studio()->button(), tab->button());
    tab->studio()->accept();
    // The second studio changed nothing, but closing it still hands back the copy and writes the
    // pad.
    EXPECT_EQ(sheet.studioWrites, 2);
}

// The tab on the Cue Editor's model, wired as the sheet wires it: the model keeps the working copy and
// pushes it live; when the studio closes while the imaging A/B is on B, the pad is written with side A's
// imaging, not the flat B side, and with the studio's EQ.
TEST_F(EQTabTest, OnTheCueEditorModelTheStudioClosingWritesSideA) {
    SoundButton pad = padWithBands(15, 0.0f);
    // Gives side A imaging values that differ from flat. With a flat side A the test couldn't tell
    // which side was written.
    pad = rig.editPad(0, [](SoundButton& b) {
        b.effects.pan = 0.4f;
        b.effects.limiterOn = true;
        b.effects.gateOn = true;
    });
    // The model is built from the shell's editing button, so the editor has to be opened first.
    s->shell().openCueEditor(pad.id);
    CueEditorModel model(cueEditorStore(*s), *s->shell().editingButton());
    // A/B to B: side A kept, the copy's imaging flat.
    const ImagingPreset sideA = ChannelDSP::imagingSlice(model.button().effects);
    model.setAbSnapshot(sideA);
    model.edit(
        [](SoundButton& b) {
            ImagingPreset flat = ChannelDSP::imagingSlice(CueEffects::flat());
            // Goes through the imaging fields in pairs and copies each from the preset. The EQ
            // isn't among them, so the bands stay as they are.
            forEachImagingField([](const char*, auto& to, const auto& from) { to = from; }, b.effects, flat);
        },
        CueEditorModel::Push::live);
    model.setAbEngaged(true);

    EQTab::Hooks hooks;
    hooks.onChange = [&model](const SoundButton& b) {
        // Takes over the button without pushing, because the live push arrives through its own
        // callback. Pushing here too would send each edit twice.
        model.edit([&b](SoundButton& copy) { copy = b; }, CueEditorModel::Push::none);
    };
    // Ignores the button it is given and pushes the model's copy, so the model must already have
    // taken the same edit through onChange.
    hooks.onLivePush = [&model](const SoundButton&) { model.livePushEffects(); };
    hooks.onStudioClose = [&](const SoundButton& b) {
        model.setShowFullEQ(false);
        // Works on its own button, so putting side A back for the write leaves the model on B.
        SoundButton toWrite = b;
        // Without an engaged B side, or without a kept side A, the studio's button is written as
        // it is.
        if (model.abEngaged() && model.abSnapshot()) {
            ImagingPreset a = *model.abSnapshot();
            // Lays side A's imaging over the studio's button. Pan goes from 0 back to 0.4, while
            // the new EQ bands stay.
            forEachImagingField([](const char*, auto& to, const auto& from) { to = from; }, toWrite.effects, a);
        }
        s->editing().updateButton(toWrite, true);
    };
    QWidget sheetWindow;
    auto* tab = new EQTab(model.button(), {s->view(), s->playback(), s->live()}, std::move(hooks), &sheetWindow);
    // Changes in the model flow back into the tab, including those that came from the studio. With
    // the tab as context, the connection ends when the tab is deleted.
    QObject::connect(&model, &CueEditorModel::changed, tab, [&model, tab] { tab->setButton(model.button()); });
    sheetWindow.show();

    model.setShowFullEQ(true);
    tab->openFullEQ();
    ASSERT_NE(tab->studio(), nullptr);
    QTest::mouseClick(tab->studio()->presetButton("Bass+"), Qt::LeftButton);
    EXPECT_EQ(model.button().effects.eq[0].gainDB, 6.0f) << "the model holds the studio's edit at once";
    EXPECT_EQ(model.button().effects.pan, 0.0f) << "still on B while the studio is up";
    tab->studio()->doneButton().click();

    const SoundButton stored = rig.pad(0);
    EXPECT_EQ(stored.effects.eq[0].gainDB, 6.0f);
    EXPECT_TRUE(stored.effects.eqEnabled);
    // The whole imaging slice is compared, so the limiter and the gate must come back as well as
    // the pan.
    EXPECT_EQ(ChannelDSP::imagingSlice(stored.effects), sideA) << "side A's imaging is written";
    EXPECT_FALSE(model.showFullEQ());
    EXPECT_TRUE(model.abEngaged()) << "the sheet stays on B on screen";
    // The pad now stores a pan of 0.4 while the model still holds 0: the write didn't pass through
    // the working copy.
    EXPECT_EQ(model.button().effects.pan, 0.0f);
}

} // namespace eq_tab_test
} // namespace qv
