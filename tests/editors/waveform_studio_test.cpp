// The waveform studio on a real store and engine (dummy device): every edit reaches the show at once as
// one "Edit pad" step per burst; the bindings' clamps, the fade follow-up, the tools and presets, the
// transport, Done and the close box; a pad whose file is missing keeps its length and marks.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "editors/EditorsParts.h"
#include "editors/studio/StudioTools.h"
#include "editors/studio/WaveformStudioModel.h"
#include "editors/studio/WaveformStudioView.h"
#include "editors/trim/TrimEditorView.h"
#include "shell/theme/TimeText.h"
#include "shell/ShellParts.h"
#include "shell/theme/QVMotion.h"
#include "shell/widgets/SegmentedPicker.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/CutTexts.h"
#include "support/GuiApp.h"
#include "support/PlaybackRig.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

using Mode = WaveformStudioModel::Mode;
using Shape = CueEffects::FadeShape;

struct StudioTest : ::testing::Test, test::GuiFirst {
    void SetUp() override { s = &rig.begin(); }

    /// The studio opened by the store on `pad`, through the sheet factory the program registers.
    WaveformStudioView& open(const SoundButton& pad) {
        s->media().openWaveformStudio(pad.id);
        EXPECT_TRUE(s->shell().isShown(ShellState::Sheet::showWaveformStudio));
        ShellParts parts;
        addEditorsParts(parts);
        view.reset(qobject_cast<WaveformStudioView*>(parts.sheets.at(ShellState::Sheet::showWaveformStudio)(*s, nullptr)));
        EXPECT_TRUE(view);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        return *view;
    }
    WaveformStudioModel& model() { return view->model(); }
    SoundButton stored(const Uuid& id) const { return *s->document().show().button(id); }

    test::PlaybackRig rig;
    AppStore* s = nullptr;
    std::unique_ptr<WaveformStudioView> view;
};

TEST_F(StudioTest, TheBindingsClampAndEveryWriteReachesTheShowAsOneStep) {
    const SoundButton pad = rig.editPad(0, [&](SoundButton& b) {
        b = rig.cachedPad(0, "Tone", 0.5f, 8.0);
        b.markIn = 2;
        b.markOut = 4.0;
    });
    open(pad);
    const int depth = s->document().undoDepth();
    struct Case {
        const char* what;
        bool markIn;
        double value;
        double markInAfter;
        double markOutAfter;
    };
    const Case cases[] = {
        {"mark out onto the mark in", false, 0, 2, 2.02},
        {"mark out past the file", false, 10, 2, 8},
        {"mark in past the out point", true, 9, 7.98, 8},
        {"mark in below 0", true, -1, 0, 8},
    };
    for (const Case& c : cases) {
        c.markIn ? model().writeMarkIn(c.value) : model().writeMarkOut(c.value);
        EXPECT_NEAR(stored(pad.id).markIn, c.markInAfter, 1e-9) << c.what;
        EXPECT_NEAR(stored(pad.id).outPoint(), c.markOutAfter, 1e-9) << c.what;
    }
    EXPECT_EQ(s->document().undoDepth(), depth + 1) << "one burst, one step";
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Edit pad");

    // A fade written over a plain envelope gives the plain one; over a shaped one the curve is kept.
    model().writeFadeIn(1);
    ASSERT_TRUE(stored(pad.id).effects.volumeEnvelope);
    EXPECT_EQ(stored(pad.id).effects.volumeEnvelope->size(), 3u);
    model().applyShape(Shape::sCurve);
    const std::size_t shaped = stored(pad.id).effects.volumeEnvelope->size();
    EXPECT_GT(shaped, 4u);
    model().writeFadeOut(-3);
    EXPECT_EQ(stored(pad.id).effects.fadeOut, 0) << "never below 0";
    EXPECT_GT(stored(pad.id).effects.volumeEnvelope->size(), 4u) << "the S-curve rebuilt over the new lengths";
}

TEST_F(StudioTest, ToolsAndPresetsWriteTheCopyAndPushIt) {
    const SoundButton pad = rig.editPad(0, [&](SoundButton& b) {
        b = rig.cachedPad(0, "Tone", 0.5f, 8.0);
        b.markIn = 1;
        b.markOut = 6.0;
    });
    WaveformStudioView& v = open(pad);
    EXPECT_EQ(v.chipTexts(), (QStringList{"IN 0:01.00", "OUT 0:06.00", "SEL 0:05.00"}));

    // Quick marks write directly.
    StudioMarksTools& marks = *v.marksTools();
    model().editAndPush([](SoundButton& b) { b.markIn = 0.005; });
    QTest::mouseClick(marks.quickMark(3), Qt::LeftButton); // Nudge in −10ms
    EXPECT_EQ(stored(pad.id).markIn, 0);
    QTest::mouseClick(marks.quickMark(2), Qt::LeftButton); // Snap out to end
    QTest::mouseClick(marks.quickMark(4), Qt::LeftButton); // Nudge out +10ms stays at the end
    EXPECT_EQ(stored(pad.id).outPoint(), 8);
    // "+0.1" on Mark In with the out point 0.05 s away stops 0.02 s before it.
    model().editAndPush([](SoundButton& b) {
        b.markIn = 5.95;
        b.markOut = 6.0;
    });
    QTest::mouseClick(marks.markIn()->stepButton(3), Qt::LeftButton);
    EXPECT_NEAR(stored(pad.id).markIn, 5.98, 1e-9);
    EXPECT_EQ(marks.markIn()->valueText(), "0:05.98");

    // The fades: "Long 4s" over a 5 s span leaves 48 % of it.
    model().editAndPush([](SoundButton& b) {
        b.markIn = 1;
        b.markOut = 6.0;
    });
    QTest::mouseClick(v.modePicker()->option(1), Qt::LeftButton);
    EXPECT_EQ(model().mode(), Mode::fades);
    StudioFadesTools& fades = *v.fadesTools();
    QTest::mouseClick(fades.presetButton(5), Qt::LeftButton);
    EXPECT_NEAR(stored(pad.id).effects.fadeIn, 2.4, 1e-9);
    EXPECT_NEAR(stored(pad.id).effects.fadeOut, 2.4, 1e-9);
    EXPECT_EQ(v.chipTexts().mid(3), (QStringList{"FI 2.40s", "FO 2.40s"}));
    EXPECT_FALSE(fades.pointCountText().isEmpty());

    QTest::mouseClick(fades.shapeButton(3), Qt::LeftButton); // Ease out
    EXPECT_EQ(model().fadeShape(), Shape::easeOut);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fades.shapeButton(i)->isChecked(), i == 3) << i;

    QTest::mouseClick(fades.presetButton(0), Qt::LeftButton); // Clear
    EXPECT_FALSE(stored(pad.id).effects.volumeEnvelope);
    EXPECT_TRUE(fades.pointCountText().isEmpty());

    // The fade slider reaches 8 s; the binding itself sets no upper limit.
    EXPECT_EQ(fades.fadeIn()->slider()->maximum(), 800);
    model().writeFadeIn(12);
    EXPECT_EQ(stored(pad.id).effects.fadeIn, 12);
    EXPECT_EQ(fades.fadeIn()->valueText(), "12.00s");
    model().writeFadeIn(0.5);
    EXPECT_FALSE(fades.pointCountText().isEmpty()) << stored(pad.id).effects.volumeEnvelope.has_value();
    // The waveform comes from a worker; the layout takes the point count in.
    for (int i = 0; i < 200 && !model().peaks(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(model().peaks());
    QTest::qWait(300); // the waveform fades in
    test::savePng(v, "waveform-studio-fades");
    QTest::mouseClick(v.modePicker()->option(0), Qt::LeftButton);
    test::savePng(v, "waveform-studio-markers");
    v.resize(v.minimumSize()); // the studio's smallest frame
    QCoreApplication::processEvents();
    test::savePng(v, "waveform-studio-markers-min");
    EXPECT_TRUE(test::shownWholeOrMarked(*v.hintLabel()));
    QTest::mouseClick(v.modePicker()->option(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    test::savePng(v, "waveform-studio-fades-min");
    EXPECT_TRUE(test::shownWholeOrMarked(*v.hintLabel()));
}

TEST_F(StudioTest, MovedMarksTakeTheEnvelopeAlongAndThePadSoundsToTheNewMarkOut) {
    const SoundButton pad = rig.editPad(0, [&](SoundButton& b) {
        b = rig.cachedPad(0, "Tone", 0.5f, 10.0);
        b.markIn = 1;
        b.markOut = 6.0;
    });
    WaveformStudioView& v = open(pad);
    v.resize(960, 645);
    QCoreApplication::processEvents();
    model().writeFadeIn(0.5);
    model().writeFadeOut(0.5);
    ASSERT_TRUE(stored(pad.id).effects.volumeEnvelope);

    // Mark Out dragged from 6.0 s to 7.5 s on the waveform, as the operator drags it.
    auto* editor = qobject_cast<TrimEditorView*>(v.editor());
    ASSERT_TRUE(editor);
    const auto at = [&](double seconds) { return QPoint(int(std::lround(editor->core().xFor(seconds))), editor->height() / 2); };
    QTest::mousePress(editor, Qt::LeftButton, {}, at(6.0));
    QTest::mouseMove(editor, at(6.8));
    QTest::mouseMove(editor, at(7.5));
    QTest::mouseRelease(editor, Qt::LeftButton, {}, at(7.5));
    EXPECT_NEAR(stored(pad.id).outPoint(), 7.5, 0.05);
    // Mark In nudged 10 ms earlier from the quick marks.
    QTest::mouseClick(v.marksTools()->quickMark(3), Qt::LeftButton);
    EXPECT_NEAR(stored(pad.id).markIn, 0.99, 1e-9);

    const SoundButton after = stored(pad.id);
    const auto& envelope = *after.effects.volumeEnvelope;
    EXPECT_NEAR(envelope.front().time, after.markIn, 1e-9);
    EXPECT_NEAR(envelope.back().time, after.outPoint(), 1e-9);
    // Both fades kept: the ramps moved with their marks; the readouts say so.
    EXPECT_NEAR(after.effects.fadeIn, 0.5, 1e-6);
    EXPECT_NEAR(after.effects.fadeOut, 0.5, 1e-6);
    EXPECT_EQ(v.chipTexts().mid(0, 2),
              (QStringList{"IN 0:00.99", QStringLiteral("OUT ") + QString::fromStdString(formatTimeMinutes(after.outPoint()))}));

    // What plays: the fade in from the new mark in, the sound at full level past the old mark out, the fade
    // out ending on the new one.
    rig.hardware->clearCapture();
    model().commitAndPlay();
    const double span = after.outPoint() - after.markIn;
    rig.advance(span + 0.3);
    EXPECT_LT(rig.levelAt(0.1), 0.2f) << "fading in";
    EXPECT_NEAR(rig.levelAt(1.0), 0.5f, 1e-3);
    EXPECT_NEAR(rig.levelAt(6.5 - after.markIn), 0.5f, 1e-3) << "sounding past the old mark out";
    EXPECT_NEAR(rig.levelAt(span - 0.25), 0.25f, 0.03) << "halfway through the fade out";
    EXPECT_LT(rig.levelAt(span - 0.02), 0.05f) << "faded out at the mark out";
    EXPECT_NEAR(rig.levelAt(span + 0.1), 0.0f, 1e-6);
}

TEST_F(StudioTest, DoneKeepsARenameTheCloseBoxDropsWhatWasNeverPushed) {
    const SoundButton pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done ? "Done" : "close box");
        WaveformStudioView& v = open(pad);
        QTest::mouseClick(v.renameButton(), Qt::LeftButton);
        EXPECT_TRUE(v.titleField()->isVisible());
        v.titleField()->setFocus();
        v.titleField()->selectAll();
        QTest::keyClicks(v.titleField(), "Renamed");
        EXPECT_EQ(stored(pad.id).title, "Tone") << "typing pushes nothing";
        QTest::mouseClick(done ? v.doneButton() : v.closeButton(), Qt::LeftButton);
        EXPECT_FALSE(s->shell().isShown(ShellState::Sheet::showWaveformStudio));
        EXPECT_EQ(stored(pad.id).title, done ? "Renamed" : "Tone");
        EXPECT_EQ(s->shell().statusMessage(), done ? "Waveform Studio saved \u2014 Renamed" : "Waveform Studio closed");
    }
}

TEST_F(StudioTest, PlayRepairsTheMarksAndStopSilencesEveryPad) {
    const SoundButton other = rig.cachedPad(1, "Other", 0.25f, 4.0);
    const SoundButton pad = rig.editPad(0, [&](SoundButton& b) {
        b = rig.cachedPad(0, "Tone", 0.5f, 4.0);
        b.markIn = 3;
        b.markOut = 2.0;
    });
    WaveformStudioView& v = open(pad);
    s->playback().fire(other);
    QTest::mouseClick(v.playButton(), Qt::LeftButton);
    EXPECT_EQ(stored(pad.id).markOut, 4.0) << "a mark out before the mark in becomes the file's end";
    EXPECT_TRUE(s->live().isButtonPlaying(pad.id));
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.followingPlayhead());
    QTest::mouseClick(v.stopButton(), Qt::LeftButton);
    EXPECT_FALSE(s->live().isButtonPlaying(pad.id));
    EXPECT_FALSE(s->live().isButtonPlaying(other.id)) << "Stop silences every voice";
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.followingPlayhead());
}

TEST_F(StudioTest, APadWhoseFileIsMissingKeepsItsLengthAndMarks) {
    const SoundButton pad = rig.editPad(0, [](SoundButton& b) {
        b.title = "Gone";
        b.filePath = "/nonexistent/qv-missing.wav";
        b.duration = 0;
    });
    s->media().openWaveformStudio(pad.id);
    EXPECT_EQ(stored(pad.id), pad) << "the opener measured 0 s and wrote nothing";
    if (s->shell().isShown(ShellState::Sheet::showWaveformStudio)) {
        WaveformStudioView& v = open(pad);
        EXPECT_EQ(model().button().duration, 0);
        EXPECT_FALSE(model().button().markOut);
        EXPECT_FALSE(model().peaks());
        EXPECT_EQ(v.chipTexts().front(), "IN 0:00.00");
    }
}

TEST_F(StudioTest, EveryControlPressedTwiceInBothModesWithAnimationsOnWhileThePadSounds) {
    QVMotion::setAnimationsEnabled(true);
    const SoundButton pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    WaveformStudioView& v = open(pad);
    s->playback().fire(pad);
    int pressed = 0;
    for (const int mode : {0, 1, 0, 1}) {
        QTest::mouseClick(v.modePicker()->option(mode), Qt::LeftButton);
        for (QAbstractButton* b : v.findChildren<QAbstractButton*>()) {
            // Done and the close box end the studio; they have a test of their own.
            if (!b->isVisible() || !b->isEnabled() || b == v.doneButton() || b == v.closeButton()) continue;
            QTest::mouseClick(b, Qt::LeftButton);
            QTest::mouseClick(b, Qt::LeftButton);
            ++pressed;
            rig.advance(0.02);
            rig.settle();
        }
    }
    EXPECT_GT(pressed, 30);
    EXPECT_TRUE(s->shell().isShown(ShellState::Sheet::showWaveformStudio));
    const SoundButton now = stored(pad.id);
    EXPECT_GE(now.outPoint() - now.markIn, 0.02) << "the marks stay apart";
    EXPECT_LE(now.outPoint(), now.duration);
}

} // namespace
} // namespace qv
