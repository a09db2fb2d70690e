// The right inspector edits the selected pad through the store: rename, live volume and pan, clear;
// it draws the selected pad's own waveform and reads its summary rows from the pad.
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cmath>

#include "BoardTestSupport.h"
#include "board/inspector/RightInspector.h"
#include "engine/AudioEngine.h"
#include "engine/views/RealWaveformView.h"
#include "shell/InterfaceFrames.h"
#include "shell/theme/QVButton.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowRestores.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {
namespace {

// Drives a RightInspector against the fixture's store in both directions: widget input has to land
// in the show document, and changes of document or selection have to appear in the labels, summary
// rows and waveform. Each test builds its own inspector, selects a pad by id through playback,
// then works the widgets or changes the pad through editPad. Pads are held as copies, so a test
// reads the pad again from the document to see an edit and uses the older copy as the value from
// before. Waveform peaks arrive through queued work, so waitForPeaks keeps the event loop turning
// until they are there.
struct InspectorTest : test::BoardFixture {
    /// Runs queued work until the waveform has peaks or a generous deadline passes.
    bool waitForPeaks(RightInspector& inspector) {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            settle();
            // Peaks are looked for after settle and before the blocking wait, so peaks that are
            // already there return at once instead of waiting for one more event.
            if (inspector.waveform()->peaks()) return true;
            QCoreApplication::eventDispatcher()->processEvents(QEventLoop::WaitForMoreEvents);
        }
        return false;
    }
    // Copies the pad out of the show, lets the caller change the copy, then writes the whole copy
    // back in one editShow. The id must belong to a pad in the show, because the lookup is
    // dereferenced unchecked. The returned pad is the edited copy, not a fresh read.
    SoundButton editPad(const Uuid& id, const std::function<void(SoundButton&)>& edit) {
        SoundButton pad = *store().document().show().button(id);
        edit(pad);
        store().document().editShow([&](ShowSet& s) { s.updateButton(pad); });
        return pad;
    }
};

TEST_F(InspectorTest, WithoutASelectedPadOnlyTheHintShows) {
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    inspector.resize(280, 700);
    inspector.show();
    store().playback().setSelectedButtonId(std::nullopt);
    EXPECT_TRUE(inspector.showsHint());
    store().playback().setSelectedButtonId(Uuid::random());
    EXPECT_TRUE(inspector.showsHint()) << "an id no pad has is no selection";
    test::savePng(inspector, "inspector_hint");
}

TEST_F(InspectorTest, TheSelectedPadsStateTitleAndSummaryAreShown) {
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    inspector.resize(280, 760);
    inspector.show();
    const auto pad = padsWithAudio()[0];
    store().playback().setSelectedButtonId(pad.id);
    ASSERT_FALSE(inspector.showsHint());
    EXPECT_EQ(inspector.statusWord()->text(), "Ready");
    EXPECT_EQ(inspector.titleLabel()->text().toStdString(), pad.title.empty() ? "Empty pad" : pad.title);
    EXPECT_TRUE(inspector.clearButton()->isVisible());
    EXPECT_TRUE(inspector.waveform()->isVisible());

    // Marks and duration are in seconds; the three strings are the texts expected in the Length,
    // Mark In and Mark Out rows.
    struct Case {
        double markIn;
        std::optional<double> markOut;
        double duration;
        const char *length, *in, *out;
    };
    // Without a mark out the duration is the end: 10 - 2 gives 00:08. A mark in at or past the end
    // gives zero, never a negative length: 10 - 12 and 3 - 5 both read 00:00, while the marks
    // themselves are shown as stored. Length is in whole seconds, so 75.5 reads 01:16, but Mark
    // Out keeps the hundredths as 1:15.50.
    const std::vector<Case> cases{
        {2, std::nullopt, 10, "00:08", "2.00", "10.00"},
        {12, std::nullopt, 10, "00:00", "12.00", "10.00"},
        {5, 3.0, 10, "00:00", "5.00", "3.00"},
        {0, std::nullopt, 75.5, "01:16", "0.00", "1:15.50"},
    };
    for (const auto& c : cases) {
        // The pad stays selected and is not selected again, so the rows have to follow the
        // document edit itself.
        editPad(pad.id, [&](SoundButton& p) {
            p.markIn = c.markIn;
            p.markOut = c.markOut;
            p.duration = c.duration;
        });
        EXPECT_EQ(inspector.summaryValue("Length"), c.length) << c.markIn << " " << c.duration;
        EXPECT_EQ(inspector.summaryValue("Mark In"), c.in);
        EXPECT_EQ(inspector.summaryValue("Mark Out"), c.out);
    }
    editPad(pad.id, [](SoundButton& p) {
        // A missing hotkey shows a dash, unlike the reverb row further down, which becomes an
        // empty text.
        p.hotkey.reset();
        p.effects.outputBus = CueOutputBus::aux2;
        p.effects.channelMode = ChannelMode::monoLeft;
        p.effects.reverbOn = true;
        // 0.999 is 99.9 percent and has to read 99%, so the percentage is cut down and not rounded
        // up to 100%.
        p.effects.reverb = 0.999f;
        p.effects.reverbType = ReverbType::plate;
    });
    EXPECT_EQ(inspector.summaryValue("Hotkey"), "—");
    EXPECT_EQ(inspector.summaryValue("Bus"), "Aux 2");
    EXPECT_EQ(inspector.summaryValue("Channel"), "Mono from L");
    EXPECT_EQ(inspector.summaryValue("Reverb"), "Plate 99%");
    // editPad starts from the pad as it now stands, so reverbOn is still true from the edit
    // before. A level of 0.01 empties the row all the same: the switch alone is not enough to list
    // a reverb.
    editPad(pad.id, [](SoundButton& p) { p.effects.reverb = 0.01f; });
    EXPECT_EQ(inspector.summaryValue("Reverb"), "");
    test::savePng(inspector, "inspector_pad");
}

TEST_F(InspectorTest, LongNamesWrapInsideTheRailInsteadOfWideningIt) {
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    inspector.resize(280, 760);
    inspector.show();
    const auto pad = editPad(padsWithAudio()[0].id, [](SoundButton& p) {
        p.title = "Seventh Inning Stretch For The Whole Crowd";
        p.subtitle = "Organ lead-in while the whole crowd sings along with the band";
    });
    store().playback().setSelectedButtonId(pad.id);
    // Geometry is read below, so the layout has to be brought up to date with the new texts first.
    settle();
    // A label that did not wrap would put its full text width into the minimum size and push the
    // rail past 280.
    EXPECT_LE(inspector.minimumSizeHint().width(), 280);
    EXPECT_LE(inspector.clearButton()->geometry().right(), 280) << "the actions stay inside the rail";
}

TEST_F(InspectorTest, AnEmptyPathCountsAsNoFile) {
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    // isVisible is true only when the parents are shown too, so the checks for visible buttons
    // need the inspector on screen.
    inspector.show();
    const auto pad = padsWithAudio()[0];
    // An empty string and no path at all must look the same. The first pass edits the pad before
    // it is selected, the second while it is already the selection, so both ways to the Empty
    // state are covered.
    for (const std::optional<std::string>& path : {std::optional<std::string>(""), std::optional<std::string>()}) {
        editPad(pad.id, [&](SoundButton& p) { p.filePath = path; });
        store().playback().setSelectedButtonId(pad.id);
        EXPECT_EQ(inspector.statusWord()->text(), "Empty");
        EXPECT_FALSE(inspector.waveform()->isVisible());
        EXPECT_FALSE(inspector.clearButton()->isVisible());
        EXPECT_TRUE(inspector.fireButton()->isVisible());
        EXPECT_TRUE(inspector.cueEditorButton()->isVisible());
    }
}

TEST_F(InspectorTest, VolumeAndPanChangeTheSoundingPadLiveWithoutHistory) {
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    inspector.show();
    const auto pad = padsWithAudio()[0];
    store().playback().setSelectedButtonId(pad.id);
    fireUntilSounding(pad);
    const float loud = renderedPeak(0.2);
    // The later check allows 5% of this peak, for example 0.02 for a peak of 0.4, so the pad must
    // really be audible before the level is pulled down.
    ASSERT_GT(loud, 0.01f);
    // Taken after the pad was fired, so that only the slider move can change the count.
    const int depth = store().document().undoDepth();

    inspector.volumeSlider()->setValue(0);
    EXPECT_FLOAT_EQ(store().document().show().button(pad.id)->effects.volume, 0.0f);
    EXPECT_EQ(inspector.volumeReadout()->text(), "0%");
    rig.advance(0.1); // the level ramps
    EXPECT_LT(renderedPeak(0.2), loud * 0.05f) << "the sounding voice took the new level";
    EXPECT_EQ(store().document().undoDepth(), depth) << "a slider adds no history step";

    // The sliders count in thousandths: 1500 is a volume of 1.5 and reads 150%, a pan of -500 is
    // half left and reads L50, and 250 is a quarter right and reads R25.
    inspector.volumeSlider()->setValue(1500);
    EXPECT_EQ(inspector.volumeReadout()->text(), "150%");
    inspector.panSlider()->setValue(-500);
    EXPECT_EQ(inspector.panReadout()->text(), "L50");
    inspector.panSlider()->setValue(250);
    EXPECT_EQ(inspector.panReadout()->text(), "R25");

    struct Case {
        double value;
        float volume, pan;
    };
    // Volume is held to 0..2 and pan to -1..1, so 5 becomes 2 and 1, and -3 becomes 0 and -1.
    // Not-a-number needs its own case because every ordered comparison with it is false, so a
    // plain clamp would let it through.
    for (const Case& c : std::vector<Case>{{std::nan(""), 0.0f, 0.0f}, {5, 2.0f, 1.0f}, {-3, 0.0f, -1.0f}}) {
        // The setters are called directly because a QSlider carries only integers in its range and
        // could not deliver these values.
        inspector.setSelectedCueVolume(*store().document().show().button(pad.id), c.value);
        inspector.setSelectedCuePan(*store().document().show().button(pad.id), c.value);
        EXPECT_FLOAT_EQ(store().document().show().button(pad.id)->effects.volume, c.volume) << c.value;
        EXPECT_FLOAT_EQ(store().document().show().button(pad.id)->effects.pan, c.pan)
            << c.value << " (not a number: centre)";
    }
}

TEST_F(InspectorTest, RenameWritesTrimmedNamesAsOneStepAndClosesOnAnotherSelection) {
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    inspector.show();
    const auto pads = padsWithAudio();
    store().playback().setSelectedButtonId(pads[0].id);
    click(inspector.renameButton());
    ASSERT_TRUE(inspector.renameOpen());
    EXPECT_EQ(inspector.renameButton()->text(), "Done");
    const int depth = store().document().undoDepth();

    // Qt gives keyboard focus only to a widget in the active window; without this the hasFocus
    // check below would fail.
    QApplication::setActiveWindow(&inspector);
    inspector.titleField()->setFocus();
    ASSERT_TRUE(inspector.titleField()->hasFocus());
    inspector.titleField()->selectAll();
    // The keys arrive one at a time, so the document is edited during the typing. The stored title
    // is trimmed, but the trimmed text must not be written back into the focused field, or a space
    // typed between two words would vanish at once.
    QTest::keyClicks(inspector.titleField(), "  Intro  ");
    EXPECT_EQ(store().document().show().button(pads[0].id)->title, "Intro");
    EXPECT_EQ(inspector.titleField()->text(), "  Intro  ") << "the field being typed in keeps its spaces";
    // Nine keystrokes, counting the spaces, leave a single undo step.
    EXPECT_EQ(store().document().undoDepth(), depth + 1) << "a run of keystrokes is one step";
    EXPECT_EQ(store().document().history().undoStack().back().label, "Edit pad");

    QTest::keyClicks(inspector.subtitleField(), " x");
    // Only the last character is checked, since the text is added to whatever subtitle the pad
    // already had. The title check after it makes sure that writing one field does not disturb the
    // other.
    EXPECT_EQ(store().document().show().button(pads[0].id)->subtitle.back(), 'x');
    EXPECT_EQ(store().document().show().button(pads[0].id)->title, "Intro");

    store().playback().setSelectedButtonId(pads[1].id);
    EXPECT_FALSE(inspector.renameOpen());
    // Going back to the first pad must not reopen its rename; the new title is read from the label
    // instead.
    store().playback().setSelectedButtonId(pads[0].id);
    EXPECT_FALSE(inspector.renameOpen()) << "fields never carry over";
    EXPECT_EQ(inspector.titleLabel()->text(), "Intro");
}

// Restoring a recovery file ends the rename, even when the restored pad has the same id: the field loses
// its focus and shows the restored title.
TEST_F(InspectorTest, NamesTypedForAShowThatIsReplacedAreNotKept) {
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    inspector.show();
    const auto pad = padsWithAudio()[0];
    // The snapshot is taken before any typing, so it holds the old title under the same pad id.
    // The write has to finish before lastRecoveryFile is asked for.
    store().files().writeRecoverySnapshot("manual", 0);
    rig.waitForWrites();
    ASSERT_TRUE(store().files().lastRecoveryFile());
    store().playback().setSelectedButtonId(pad.id);
    click(inspector.renameButton());
    QApplication::setActiveWindow(&inspector);
    inspector.titleField()->setFocus();
    inspector.titleField()->selectAll();
    QTest::keyClicks(inspector.titleField(), "Typed");
    // Proves that the typed title reached the document; otherwise finding the old title after the
    // restore would show nothing.
    ASSERT_EQ(store().document().show().button(pad.id)->title, "Typed");

    store().files().restores().restoreRecoveryFile(*store().files().lastRecoveryFile());
    rig.waitForWrites();
    ASSERT_EQ(store().document().show().button(pad.id)->title, pad.title);
    EXPECT_FALSE(inspector.renameOpen());
    // A focused field keeps its own text, as the rename test shows, so the focus has to go for the
    // restored title to appear.
    EXPECT_FALSE(inspector.titleField()->hasFocus());
    EXPECT_EQ(inspector.titleField()->text().toStdString(), pad.title);
    EXPECT_EQ(inspector.titleLabel()->text().toStdString(), pad.title);
}

TEST_F(InspectorTest, ItDrawsTheSelectedPadsOwnWaveformWhileAnotherPadSounds) {
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    inspector.resize(280, 700);
    inspector.show();
    const auto pads = padsWithAudio();
    // The two files must differ, because the path stored with the peaks is what tells whose
    // waveform is drawn.
    ASSERT_NE(*pads[0].filePath, *pads[1].filePath);
    fireUntilSounding(pads[0]);
    store().playback().setSelectedButtonId(pads[1].id);
    ASSERT_TRUE(waitForPeaks(inspector));
    EXPECT_EQ(inspector.waveform()->peaks()->path, *pads[1].filePath);
    // One interface frame is run by hand while the first pad sounds, so that progress is read
    // after a frame has had its chance to move it.
    InterfaceFrames::of(store()).tick();
    EXPECT_EQ(inspector.waveform()->progress(), 0.0) << "the selected pad is not playing";
}

TEST_F(InspectorTest, ActionsFireEditAndClearTheSelectedPad) {
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    inspector.show();
    const auto pad = padsWithAudio()[0];
    store().playback().setSelectedButtonId(pad.id);
    click(inspector.fireButton());
    // The click returns before the pad is sure to be playing, so the status word is read only once
    // the engine reports it.
    ASSERT_TRUE(rig.waitFor([&] { return store().engine().isButtonPlaying(pad.id); }));
    EXPECT_EQ(inspector.statusWord()->text(), "Playing");

    click(inspector.cueEditorButton());
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showAEM));
    EXPECT_EQ(store().shell().editingButton()->id, pad.id);

    // Counted after firing and opening the cue editor, so the one added step belongs to the clear
    // alone.
    const int depth = store().document().undoDepth();
    click(inspector.clearButton());
    const auto cleared = *store().document().show().button(pad.id);
    EXPECT_FALSE(cleared.filePath);
    EXPECT_TRUE(cleared.title.empty());
    // Clearing removes the file and the title but leaves the hotkey on the pad.
    EXPECT_EQ(cleared.hotkey, pad.hotkey);
    EXPECT_EQ(store().document().undoDepth(), depth + 1);
    EXPECT_EQ(inspector.titleLabel()->text(), "Empty pad");
    EXPECT_TRUE(store().document().isDirty());
    // One undo is enough to bring the file back, which matches the single step counted above; pad
    // is still the copy from before the clear.
    store().document().undo();
    EXPECT_EQ(store().document().show().button(pad.id)->filePath, pad.filePath);
}

} // namespace
} // namespace qv
