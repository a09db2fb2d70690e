// The Cue Editor's trim and fades panel: its rules on the working copy (fade times rebuild the envelope,
// the envelope tools, the marks held apart) and the panel on a real store and engine (dummy device):
// the fine tuners, the heading, Custom Trim, the readouts and the hand-over to the waveform studio.
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "editors/EditorsParts.h"
#include "editors/cue/CueEditorModel.h"
#include "editors/cue/EditorBlocks.h"
#include "editors/cue/TrimFadesPanel.h"
#include "shell/widgets/SegmentedPicker.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "support/CutTexts.h"
#include "support/GuiApp.h"
#include "support/PlaybackRig.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

using Mode = TrimEditorCore::EditMode;

// A markOut of std::nullopt means the pad plays to the end of its file, so 12 s with no mark out
// is bounded at 12. Fields not set here keep their defaults.
SoundButton padWith(double duration, double markIn, std::optional<double> markOut) {
    SoundButton pad;
    pad.duration = duration;
    pad.markIn = markIn;
    pad.markOut = markOut;
    return pad;
}

// Drops the point ids, which are random, so an envelope can be compared with a literal list. A
// missing envelope and one without points both give an empty list, so tests that care about the
// difference check volumeEnvelope itself.
std::vector<std::pair<double, double>> timesAndLevelsOf(const SoundButton& pad) {
    std::vector<std::pair<double, double>> out;
    if (pad.effects.volumeEnvelope)
        for (const EnvelopePoint& p : *pad.effects.volumeEnvelope)
            out.emplace_back(p.time, p.level);
    return out;
}

TEST(TrimPanelRules, FadeToolsAndFadeTimesRebuildTheEnvelopeBetweenTheMarks) {
    SoundButton pad = padWith(10, 0, 10.0);
    trim_panel::halfSecondFades(pad);
    EXPECT_EQ(pad.effects.fadeIn, 0.5);
    EXPECT_EQ(pad.effects.fadeOut, 0.5);
    // With marks at 0 and 10 and fades of 0.5 s, the knees fall at 0 + 0.5 = 0.5 and 10 - 0.5 =
    // 9.5, and level 0 sits on the marks themselves.
    const std::vector<std::pair<double, double>> half{{0, 0}, {0.5, 1}, {9.5, 1}, {10, 0}};
    EXPECT_EQ(timesAndLevelsOf(pad), half);
    EXPECT_TRUE(trim_panel::fadesActive(pad));
    EXPECT_EQ(trim_panel::envelopePointCount(pad), 4);

    trim_panel::clearFades(pad);
    EXPECT_FALSE(pad.effects.volumeEnvelope);
    EXPECT_FALSE(trim_panel::fadesActive(pad));
    EXPECT_FALSE(trim_panel::envelopePointCount(pad));

    // A hand-drawn envelope gives way to the plain one of the fade times, even at 0 s each.
    pad.effects.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 1},   {Uuid::random(), 2, 0.3},
                                                            {Uuid::random(), 4, 0.8}, {Uuid::random(), 6, 0.2},
                                                            {Uuid::random(), 10, 1}};
    trim_panel::writeFadeTime(pad, true, 0);
    trim_panel::writeFadeTime(pad, false, 0);
    // A fade of 0 s has no ramp, so its knee goes and its mark gets level 1 instead of 0. Only the
    // two end points remain of the five drawn ones.
    const std::vector<std::pair<double, double>> flat{{0, 1}, {10, 1}};
    EXPECT_EQ(timesAndLevelsOf(pad), flat);
    EXPECT_TRUE(trim_panel::fadesActive(pad)) << "two points still count as an envelope";
    // The count stays empty for a plain two-point envelope although fadesActive is true, so the
    // two answers must not be derived from each other.
    EXPECT_FALSE(trim_panel::envelopePointCount(pad));

    // A typed fade is kept as typed above the stepper's range, but never negative.
    trim_panel::writeFadeTime(pad, true, 45);
    EXPECT_EQ(pad.effects.fadeIn, 45);
    trim_panel::writeFadeTime(pad, true, -2);
    EXPECT_EQ(pad.effects.fadeIn, 0);
}

TEST(TrimPanelRules, TheMarksAreHeldAHundredthApartAndWithinTheFileAndTheFadesFollowThem) {
    // One request to move a mark: markIn picks which mark is moved, value is the time asked for
    // and held is the time the rule allows.
    struct Case {
        const char* what;
        SoundButton pad;
        bool markIn;
        double value;
        double held;
    };
    // The gap is 0.01 s: a mark out asked for 4.0 with the mark in at 4.5 gives 4.51, and a mark
    // in asked for 10.5 with the mark out at 10 gives 9.99. On the 0.005 s file the gap would push
    // the mark in to -0.005, so it is held at 0.
    const Case cases[] = {
        {"mark out lowered onto the mark in", padWith(12, 4.5, 5.0), false, 4.0, 4.51},
        {"mark out raised past the file", padWith(12, 1, 5.0), false, 13, 12},
        {"mark in raised past the mark out", padWith(12, 9.5, 10.0), true, 10.5, 9.99},
        {"mark in raised past an unset mark out (the file's end)", padWith(12, 11.5, std::nullopt), true, 12.5, 11.99},
        {"mark in within the span", padWith(12, 1, 10.0), true, 2.5, 2.5},
        {"mark in on a file too short for a span", padWith(0.005, 0, std::nullopt), true, 0.004, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.markIn ? trim_panel::heldMarkIn(c.pad, c.value) : trim_panel::heldMarkOut(c.pad, c.value), c.held,
                    1e-9)
            << c.what;

    // A tuner's write takes the fades along by the trim editor's rule: the pad sounds to its new mark out.
    SoundButton pad = padWith(12, 1, 6.0);
    // The fades come before the move, so an envelope ending at 6.0 already exists and writeMark
    // has something to carry to 7.5.
    trim_panel::writeFadeTime(pad, true, 0.5);
    trim_panel::writeFadeTime(pad, false, 0.5);
    trim_panel::writeMark(pad, false, 7.5);
    ASSERT_TRUE(pad.effects.volumeEnvelope);
    EXPECT_NEAR(pad.effects.volumeEnvelope->back().time, 7.5, 1e-9);
    EXPECT_NEAR(pad.effects.fadeOut, 0.5, 1e-9);
    // 6.5 s lies past the old mark out and before the new fade out, which starts at 7.5 - 0.5 =
    // 7.0, so the level must be full. A fade left at its old place would have reached 0 by 6.0.
    EXPECT_NEAR(CueEffects::gain(6.5, pad.effects.resolvedEnvelope(pad.markIn, pad.outPoint())), 1.0, 1e-9);
}

// Base classes are constructed before members, so GuiFirst has run by the time the rig and the
// widgets below are made.
struct TrimPanelTest : ::testing::Test, test::GuiFirst {
    void SetUp() override { s = &rig.begin(); }

    // Builds a model and panel for the pad and replaces those of an earlier call, so a reference
    // returned before is dead after the next call.
    TrimFadesPanel& open(const SoundButton& pad) {
        // Comes first because the model is built from editingButton(), which is dereferenced on
        // the next line.
        s->shell().openCueEditor(pad.id);
        model = std::make_unique<CueEditorModel>(cueEditorStore(*s), *s->shell().editingButton());
        panel = std::make_unique<TrimFadesPanel>(*model, [this](const Uuid& id) {
            opened.push_back(id);
            s->media().openWaveformStudio(id);
        });
        // Lets show() give the panel its visible state and layout without putting a window on the
        // desktop. It has to be set before show().
        panel->setAttribute(Qt::WA_DontShowOnScreen);
        // The slate of the box the sheet puts it in.
        QPalette ground = panel->palette();
        ground.setColor(QPalette::Window, EditorColors::boxGround);
        panel->setPalette(ground);
        panel->setAutoFillBackground(true);
        panel->resize(500, panel->sizeHint().height());
        panel->show();
        return *panel;
    }
    const SoundButton& copy() const { return model->button(); }

    test::PlaybackRig rig;
    AppStore* s = nullptr;
    std::unique_ptr<CueEditorModel> model;
    // Declared after the model it refers to, so it is destroyed first.
    std::unique_ptr<TrimFadesPanel> panel;
    std::vector<Uuid> opened;
};

TEST_F(TrimPanelTest, TheTunersToolsAndModeEditOnlyTheWorkingCopy) {
    const SoundButton stored = rig.editPad(0, [&](SoundButton& b) {
        b = rig.cachedPad(0, "Tone", 0.5f, 12.0);
        // The marks are only 0.5 s apart, so that one click on a tuner arrow runs into the other
        // mark and the hold shows.
        b.markIn = 9.5;
        b.markOut = 10.0;
    });
    TrimFadesPanel& p = open(stored);
    // Read before the first click, so the comparison at the end covers every edit in between.
    const int depth = s->document().undoDepth();
    EXPECT_EQ(p.markInReadout()->value(), "9.50");
    EXPECT_EQ(p.markOutReadout()->value(), "10.00");
    EXPECT_EQ(p.totalReadout()->value(), "12.00");
    EXPECT_EQ(p.elapsedReadout()->value(), "0.00");
    // Remaining time is counted between the marks, 10.00 - 9.50, not to the end of the 12 s file.
    EXPECT_EQ(p.remainReadout()->value(), "0.50");

    QTest::mouseClick(p.markInBlock()->arrow(0, true), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(copy().markIn, 9.99) << "held before the mark out, so the pad still plays";
    QTest::mouseClick(p.markOutBlock()->arrow(0, false), Qt::LeftButton);
    // The mark in now stands at 9.99, and 9.99 + 0.01 is 10.0, so the mark out cannot move down at
    // all.
    EXPECT_DOUBLE_EQ(*copy().markOut, 10.0) << "held after the mark in";
    EXPECT_EQ(p.markInReadout()->value(), "9.99");

    EXPECT_EQ(p.headingText().toStdString(), "Fade times");
    // The clicks above left a span of 0.01 s, too short for two half-second fades with separate
    // knees. Moving the mark in to 0 makes room for four points.
    model->edit([](SoundButton& b) { b.markIn = 0; }, CueEditorModel::Push::none);
    QTest::mouseClick(p.halfSecondButton(), Qt::LeftButton);
    EXPECT_EQ(p.headingText().toStdString(), "Fade times · active · 4 pts");
    EXPECT_EQ(model->trimMode(), Mode::fades);
    EXPECT_EQ(p.modePicker()->current(), 1);
    EXPECT_TRUE(p.hintLabel()->fullText().contains("Alt+click deletes"));
    // The hint never loses its end silently: shown whole, or cut with "…" and whole on hover.
    EXPECT_TRUE(test::shownWholeOrMarked(*p.hintLabel()));
    QTest::mouseClick(p.clearButton(), Qt::LeftButton);
    EXPECT_EQ(p.headingText().toStdString(), "Fade times");
    EXPECT_EQ(model->trimMode(), Mode::fades) << "Clear leaves the mode";

    // Goes back to marks first, since Clear left the mode at fades and the Draw button's own
    // switch would not show otherwise.
    QTest::mouseClick(p.modePicker()->option(0), Qt::LeftButton);
    EXPECT_EQ(model->trimMode(), Mode::marks);
    QTest::mouseClick(p.drawButton(), Qt::LeftButton);
    EXPECT_EQ(model->trimMode(), Mode::fades);

    // A fade typed into the field rebuilds the envelope from the fades.
    QLineEdit* field = p.fadeOutStepper()->field();
    field->setFocus();
    // Selecting the old text makes the typed digits replace it, and Return then commits the value.
    field->selectAll();
    QTest::keyClicks(field, "0.2");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(copy().effects.fadeOut, 0.2);
    ASSERT_TRUE(copy().effects.volumeEnvelope);
    // A fade out longer than 0 ends the envelope at level 0, where a fade of 0 s would end it at
    // 1.
    EXPECT_EQ(copy().effects.volumeEnvelope->back().level, 0);

    EXPECT_EQ(s->document().show().button(stored.id), stored) << "nothing reaches the show";
    EXPECT_EQ(s->document().undoDepth(), depth);
    test::savePng(p, "trim-panel");
}

TEST_F(TrimPanelTest, CustomTrimOffDimsTheEditorAndLetsNoPointerThrough) {
    TrimFadesPanel& p = open(rig.cachedPad(0, "Tone", 0.5f, 4.0));
    auto* editor = new QWidget;
    int syncs = 0;
    p.setEditor(editor, [&syncs] { ++syncs; });
    // The panel has to call the callback during setEditor itself, as nothing else has happened
    // yet.
    EXPECT_GT(syncs, 0);
    EXPECT_FALSE(editor->testAttribute(Qt::WA_TransparentForMouseEvents));

    QTest::mouseClick(p.customTrimToggle(), Qt::LeftButton);
    EXPECT_FALSE(model->customTrim());
    EXPECT_TRUE(editor->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The cast gives null if there is no effect or one of another kind, so the assertion must
    // precede the opacity check.
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(editor->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.55);

    QTest::mouseClick(p.customTrimToggle(), Qt::LeftButton);
    EXPECT_TRUE(model->customTrim());
    EXPECT_FALSE(editor->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The effect is taken off altogether, not merely set to full opacity.
    EXPECT_FALSE(editor->graphicsEffect());
}

TEST_F(TrimPanelTest, TheHandOverIsOneEditPadStepAndOpensTheStudioOrSaysThereIsNoAudio) {
    const SoundButton pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    TrimFadesPanel& p = open(pad);
    const int depth = s->document().undoDepth();
    // Makes the working copy differ from the stored pad, so the hand-over has an edit to write.
    QTest::mouseClick(p.halfSecondButton(), Qt::LeftButton);
    QTest::mouseClick(p.fullscreenButton(), Qt::LeftButton);
    EXPECT_EQ(*s->document().show().button(pad.id), copy()) << "the studio opens on what the panel shows";
    // The fades click adds no undo step of its own; the single step comes from the hand-over.
    EXPECT_EQ(s->document().undoDepth(), depth + 1);
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Edit pad");
    EXPECT_EQ(opened, std::vector<Uuid>{pad.id});
    EXPECT_TRUE(s->shell().isShown(ShellState::Sheet::showWaveformStudio));

    // A double-click on the editor's area in the marks mode hands over too.
    model->setTrimMode(Mode::marks);
    QTest::mouseDClick(p.editorArea(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2u);

    // Closes the studio from the first half, otherwise the last check would see the old sheet
    // still open.
    s->shell().setShown(ShellState::Sheet::showWaveformStudio, false);
    const SoundButton silent = rig.editPad(1, [](SoundButton& b) { b.title = "No file"; });
    open(silent);
    // Goes through the member, because p refers to the panel that open() has just replaced.
    QTest::mouseClick(panel->fullscreenButton(), Qt::LeftButton);
    EXPECT_EQ(s->shell().statusMessage(), "No audio on this pad");
    EXPECT_FALSE(s->shell().isShown(ShellState::Sheet::showWaveformStudio));
}

TEST_F(TrimPanelTest, WhileThePadSoundsThePlayheadTimelineRunsAndTheTimesMove) {
    const SoundButton pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    TrimFadesPanel& p = open(pad);
    EXPECT_FALSE(p.followingPlayhead());
    s->playback().fire(pad);
    // Delivers events queued by the start of the voice before the panel's state is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.followingPlayhead());
    rig.advance(0.5);
    // Waits in a running event loop, so the panel's timeline can tick and refresh the readouts
    // after the rig has moved on.
    QTest::qWait(120);
    // Checks only that the time has moved, since the exact value depends on when the last tick
    // fell.
    EXPECT_NE(p.elapsedReadout()->value(), "0.00");
    s->playback().hardStopVoices();
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.followingPlayhead());
    EXPECT_EQ(p.elapsedReadout()->value(), "0.00");
}

} // namespace
} // namespace qv
