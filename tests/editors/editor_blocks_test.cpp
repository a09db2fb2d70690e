// The Cue Editor's building blocks: the step arithmetic, and each block showing its binding quietly and
// writing user edits into it.
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "editors/cue/EditorBlocks.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVMotion.h"
#include "shell/widgets/ProfessionalFader.h"
#include "support/GuiApp.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

/// A value with a count of the writes that reached it.
template <class T> struct Bound {
    // Tests set this field directly to play the part of a change from outside the block. Such a
    // change skips the setter, so `writes` counts only what came through the binding.
    T value{};
    int writes = 0;
    // Both lambdas hold `this`, so the Bound must stay where it is while a block may still call
    // them. A copy would not help, because its binding would still read and write the original.
    Binding<T> binding() {
        return {[this] { return value; },
                [this](T v) {
                    value = v;
                    ++writes;
                }};
    }
};

TEST(FineTuneSteps, ClampThenRoundToHundredths) {
    struct Case {
        double value, step, max;
        bool up;
        double expect;
    } cases[] = {
        {12.3, 1.0, 12.347, true, 12.35}, // clamped to max, then rounded past it
        {0.004, 0.01, 99, false, 0.0},    // held at 0
        {5, 1.0, 99, false, 4.0},
        {0.0, 0.01, 99, true, 0.01},
        {2.0, 0.1, 2.0, true, 2.0},       // at max already
        {0.05, 0.1, 99, false, 0.0},
        {59.99, 0.01, 120, true, 60.0},
    };
    for (const Case& c : cases) {
        // Only the upward step takes a limit. Downward the floor is 0, as in 0.05 - 0.1 giving
        // 0.0.
        const double got = c.up ? fineTuneUp(c.value, c.step, c.max) : fineTuneDown(c.value, c.step);
        EXPECT_NEAR(got, c.expect, 1e-9) << c.value << (c.up ? " up " : " down ") << c.step;
        // Scaling by 100 also scales the rounding error, so this tolerance is looser than the one
        // above.
        EXPECT_NEAR(got * 100, std::round(got * 100), 1e-6) << "whole hundredths";
    }
}

TEST(FadeSteps, ArrowsHoldTheRangeAndTypingOnlyTheFloor) {
    EXPECT_NEAR(fadeStepped(1.0, true), 1.1, 1e-12);
    EXPECT_NEAR(fadeStepped(0.05, false), 0.0, 1e-12);
    EXPECT_NEAR(fadeStepped(29.95, true), 30.0, 1e-12);
    EXPECT_NEAR(fadeStepped(45, false), 30.0, 1e-12) << "an arrow brings a typed value back into range";
    EXPECT_EQ(typedFadeTime(45), 45);
    EXPECT_EQ(typedFadeTime(-2.5), 0);
    // NaN compares unequal to everything, itself included, so this passes only if NaN is really
    // replaced by 0.
    EXPECT_EQ(typedFadeTime(std::nan("")), 0);
}

struct BlocksTest : ::testing::Test {
    void SetUp() override {
        // Qt needs its application object before the first widget is constructed, so this has to
        // run ahead of every test body.
        test::guiApp();
        QVMotion::setAnimationsEnabled(true);
    }
};

TEST_F(BlocksTest, FineTuneBlockWritesOncePerPressAndShowsTheValueQuietly) {
    Bound<double> v{12.3};
    double max = 12.347;
    // The limit is passed as a callable that reads `max`, not as a fixed number.
    FineTuneBlock block("Mark In", v.binding(), [&] { return max; }, EditorColors::on);
    EXPECT_EQ(block.valueText(), "12.30");
    // The press is limited to 12.347, which then rounds to 12.35, so the stored value may end
    // slightly above the limit.
    block.arrow(0, true)->click();
    EXPECT_NEAR(v.value, 12.35, 1e-9);
    EXPECT_EQ(v.writes, 1);
    EXPECT_EQ(block.valueText(), "12.35");
    // Arrow index 2 is the 0.01 step: 12.35 goes down to 12.34.
    block.arrow(2, false)->click();
    EXPECT_NEAR(v.value, 12.34, 1e-9);
    // 75.5 seconds is 1 minute and 15.5 seconds, which checks the form of the text from one minute
    // up. The write count stays at the 2 presses.
    v.value = 75.5;
    block.refresh();
    EXPECT_EQ(block.valueText(), "1:15.50");
    EXPECT_EQ(v.writes, 2) << "a refresh never writes back";
}

TEST_F(BlocksTest, FadeStepperStoresATypedValueAsTypedButNeverBelowZero) {
    Bound<double> v{1.26};
    FadeStepper stepper("Fade In", v.binding());
    stepper.show();
    EXPECT_EQ(stepper.field()->text(), QLocale().toString(1.3, 'f', 1));
    EXPECT_DOUBLE_EQ(v.value, 1.26) << "the field shows one decimal, the value keeps its precision";
    // Selecting everything first makes the typed keys replace the old text instead of adding to
    // it, and Return commits the entry.
    const auto type = [&](const QString& text) {
        stepper.field()->setFocus();
        stepper.field()->selectAll();
        QTest::keyClicks(stepper.field(), text);
        QTest::keyClick(stepper.field(), Qt::Key_Return);
    };
    type("45");
    EXPECT_DOUBLE_EQ(v.value, 45) << "beyond the arrows' range";
    type("-3");
    EXPECT_DOUBLE_EQ(v.value, 0) << "a negative fade is held at 0";
    const int writes = v.writes;
    type("abc");
    EXPECT_EQ(v.writes, writes) << "not a number: nothing written";
    // 29.95 lies less than one 0.1 step below the arrows' limit, so the press up lands on 30.0 and
    // not 30.05. The press down then gives 29.9.
    v.value = 29.95;
    stepper.refresh();
    stepper.stepButton(true)->click();
    EXPECT_NEAR(v.value, 30.0, 1e-12);
    stepper.stepButton(false)->click();
    EXPECT_NEAR(v.value, 29.9, 1e-12);
}

TEST_F(BlocksTest, EffectFaderWritesEveryStepAndDimsWhileOff) {
    Bound<double> v{1.0};
    Bound<bool> on{false};
    EffectFader fader("Volume", [&] { return QString::asprintf("%.0f%%", v.value * 100); }, v.binding(), 0, 2,
                      on.binding());
    fader.resize(90, 200);
    fader.show();
    EXPECT_DOUBLE_EQ(fader.faderOpacity(), 0.45);
    EXPECT_EQ(fader.stateWord(), "OFF");
    EXPECT_EQ(fader.stateColor(), toQColor(QVColor::muted));
    EXPECT_EQ(fader.displayText(), "100%");

    ProfessionalFader* f = fader.fader();
    const FaderTrack track = f->track();
    // Qt takes both the button that caused an event and the buttons held after it. A move is
    // caused by no button, and after a release none is held. The y values are in the fader's own
    // coordinates, and sendEvent delivers before it returns, so the event can live on the stack.
    const auto mouse = [f](QEvent::Type type, double y) {
        const QPointF at(f->width() / 2.0, y);
        QMouseEvent e(type, at, f->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QApplication::sendEvent(f, &e);
    };
    mouse(QEvent::MouseButtonPress, track.minY);
    // Halfway along the track is halfway through the range 0 to 2, so the drag should end near
    // 1.0.
    mouse(QEvent::MouseMove, (track.minY + track.maxY) / 2);
    mouse(QEvent::MouseButtonRelease, (track.minY + track.maxY) / 2);
    EXPECT_NEAR(v.value, 1.0, 0.05) << "off, the fader still moves the value";
    // The value also started at 1.0, so the check on it alone would pass if the fader ignored the
    // mouse. The write count shows that the events arrived.
    EXPECT_GE(v.writes, 3) << "press, move and release each write";
    EXPECT_FALSE(on.value);

    fader.toggle()->click();
    EXPECT_TRUE(on.value);
    EXPECT_EQ(on.writes, 1);
    // No event loop runs between the click and this line, so the opacity must read 1.0 at once,
    // even with animations enabled.
    EXPECT_DOUBLE_EQ(fader.faderOpacity(), 1.0);
    EXPECT_EQ(fader.stateWord(), "ON");
    EXPECT_EQ(fader.stateColor(), EditorColors::on);
    const int writes = v.writes;
    // The switch is turned off behind the block's back. The refresh must uncheck the toggle
    // without that change coming back as a second write to `on`.
    on.value = false;
    fader.refresh();
    EXPECT_FALSE(fader.toggle()->isChecked());
    EXPECT_EQ(on.writes, 1);
    EXPECT_EQ(v.writes, writes) << "a refresh writes neither binding";
}

TEST_F(BlocksTest, TransportIconIsBlackOnlyOnThePauseAmber) {
    EXPECT_EQ(TransportButton::iconColorFor(toQColor(QVColor::btnPause)), QColor(Qt::black));
    EXPECT_EQ(TransportButton::iconColorFor(toQColor(QVColor::btnStop)), QColor(Qt::white));
    EXPECT_EQ(TransportButton::iconColorFor(toQColor(QVColor::playlist)), QColor(Qt::white));
    EXPECT_EQ(TransportButton::iconColorFor(toQColor(QVColor::timerElapsed)), QColor(Qt::black))
        << "equal colours compare equal whatever their name";
    int presses = 0;
    // The button is created without a parent, so the unique_ptr owns and deletes it.
    std::unique_ptr<TransportButton> play(transportBtn(toQColor(QVColor::playlist), [&] { ++presses; }, "play.fill"));
    QTest::mouseClick(play.get(), Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(play->size(), QSize(48, 30));
}

TEST_F(BlocksTest, LabeledSliderWritesUserMovesOnly) {
    Bound<double> v{-40};
    LabeledSlider row("Threshold", v.binding(), -80, 0, [&] { return QString::asprintf("%.0f dB", v.value); });
    row.resize(300, 24);
    row.show();
    // -40 is (-40 + 80) / 80 = 1/2 of the way from -80 to 0. After the change to -20 it is 60 / 80
    // = 3/4.
    EXPECT_EQ(row.slider()->value(), LabeledSlider::kSteps / 2);
    EXPECT_EQ(row.displayText(), "-40 dB");
    v.value = -20;
    row.refresh();
    EXPECT_EQ(row.slider()->value(), LabeledSlider::kSteps * 3 / 4);
    EXPECT_EQ(v.writes, 0);
    // triggerAction moves the slider the way a user action does, so this one must reach the
    // binding, unlike the refresh above.
    row.slider()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_DOUBLE_EQ(v.value, 0);
    EXPECT_EQ(v.writes, 1);
}

TEST_F(BlocksTest, BlocksRenderTogether) {
    QWidget host;
    QPalette ground = host.palette();
    ground.setColor(QPalette::Window, toQColor(QVColor::appBg));
    host.setPalette(ground);
    // Without this flag a plain child-style widget does not fill itself from the palette, so the
    // ground colour is asked for explicitly.
    host.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&host);
    Bound<double> mark{12.3}, fade{0.5}, volume{0.8};
    Bound<bool> on{true};
    auto* box = groupBox("Trim \u00b7 Fades", nullptr, &host);
    auto* row = new QHBoxLayout;
    // These widgets start without a parent. Adding them to layouts that belong to the box gives
    // them one, so they are freed along with `host`.
    row->addWidget(transportBtn(toQColor(QVColor::playlist), {}, "play.fill"));
    row->addWidget(transportBtn(toQColor(QVColor::btnStop), {}, "stop.fill"));
    row->addWidget(transportBtn(toQColor(QVColor::btnPause), {}, "pause.fill"));
    row->addWidget(markBadge("Mark In", "12.30", EditorColors::on));
    row->addWidget(timeStat("Elapsed", "0.00", EditorColors::amber));
    box->content()->addLayout(row);
    box->content()->addWidget(fineTuneBlock("Mark In", mark.binding(), [] { return 20.0; }, EditorColors::on));
    box->content()->addWidget(fadeStepper("Fade In", fade.binding()));
    box->content()->addWidget(effectFader("Volume", [] { return QString("80%"); }, volume.binding(), 0, 2,
                                          on.binding()));
    // This slider shares the `volume` binding with the fader above. Nothing is operated in this
    // test, so neither moves the other.
    box->content()->addWidget(labeledSlider("Ratio", volume.binding(), 0, 2, [] { return QString("0.8"); }));
    EXPECT_EQ(box->title(), "Trim \u00b7 Fades");
    column->addWidget(box);
    host.resize(420, 560);
    host.show();
    // Only a non-null image is required. The pixels are not compared with a reference, so a change
    // in appearance does not fail the test.
    const QImage image = test::savePng(host, "editor_blocks");
    EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace qv
