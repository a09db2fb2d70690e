// The stage display view over a real store: its input follows the store and the live values, the flash
// pulse and time of day tick on the store's clock while it is shown, and pictures of every layout at
// 960 × 540 (and the 0.7 preview) are written for looking at.
#include <QPainter>

#include <cmath>

#include "DsmSceneSupport.h"
#include "model/ShowOptions.h"
#include "model/ShowSet.h"
#include "shell/ShellTestSupport.h"
#include "shell/theme/QVMotion.h"
#include "stage/dsm/DsmSurfaceView.h"
#include "stage/editor/DsmEditorView.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/ShowOptionsEdit.h"
#include "support/StagePictures.h"

namespace qv::test {
namespace {

// Holds one display view against the store it draws from, comparing its scene, pulse and painted
// pixels with the store's own values and with fixed numbers. Every test gets its view from
// makeView, whose callback returns the fixture's `live` record at the moment of asking, so a write
// to `live` reaches the next scene without further wiring. A copy tells nobody that it changed, so
// tests that need new pixels call refresh or move the clock. dressStage brings the store to a
// known full stage, settle lets pending work finish, and rig.advance moves the time that pulses
// and clocks run on.
struct DsmSurfaceViewTest : ShellFixture {
    std::unique_ptr<DsmSurfaceView> makeView(bool preview = false) {
        auto view = std::make_unique<DsmSurfaceView>(DsmSurfaceSources::of(store()), preview);
        // The callback holds the fixture's address and returns a copy on every call, so the view
        // must go before the fixture does; the tests keep it as a local.
        view->setLiveSource([this] { return live; });
        // A fixed time keeps this text the same in any two pictures, so a pixel comparison sees no
        // difference from it.
        view->setTimeOfDaySource([] { return QTime(20, 15, 7); });
        return view;
    }
    void editOptions(const std::function<void(ShowOptions&)>& edit) { test::editShowOptions(store().document(), edit); }
    /// A stage with every element on, in `layout`, the stacks workspace on the demo show's first stack.
    void dressStage(const std::string& layout) {
        editOptions([&](ShowOptions& o) {
            o.gameClockEnabled = true;
            o.shotClockEnabled = true;
            o.dsmTemplate = layout;
            o.dsmCustomText = "House opens 19:30 · bar closes at the interval";
            // A fresh record replaces whatever extras were stored, so values from an earlier edit
            // do not carry over.
            DsmStageExtras x;
            x.showTimeOfDay = x.showProgress = x.showNext = true;
            o.dsmExtras = x;
        });
        // 754 s is 12 × 60 + 34, shown as 12:34. Tests that need another time set it after
        // dressing the stage.
        store().clocks().setLiveClock(754);
        // The stack is made on the first call of a test. Later calls, one per layout in the
        // picture loop, find its id and only go back to its first step.
        if (!stack) {
            Quorvale q;
            q.name = "Act 2";
            for (const char* title : {"Entr'acte", "Storm builds", "Thunder roll"}) {
                StackStep step;
                step.title = title;
                q.steps.push_back(step);
            }
            q.steps[0].notes = "Fly cue with the storm · watch the rail";
            // The id is noted before the stack is copied into the show; the copy carries the same
            // id, which is what selects it below.
            stack = q.id;
            // The whole show is copied, changed and set back. The copy is taken after the options
            // edit above, so that edit survives.
            ShowSet show = store().document().show();
            show.stacks = std::vector<Quorvale>{q};
            store().document().setShow(std::move(show));
        }
        store().view().setWorkspaceMode(WorkspaceMode::stacks);
        // The playhead call names no stack, so the wanted one is made active first.
        store().stacks().setActiveStackId(stack);
        store().stacks().setStackPlayhead(0);
        // Just the message and the cue light are written. Blackout and the flash flags keep what
        // the test last gave them.
        live.stageMessage = QStringLiteral("  Places, please ");
        live.cueLight = DsmCueLight::go;
        settle();
    }
    DsmLiveValues live;
    // Empty until dressStage has put its stack into the show.
    std::optional<Uuid> stack;
};

TEST_F(DsmSurfaceViewTest, InputFollowsTheStoreAndTheLiveValues) {
    auto view = makeView();
    dressStage("walkup");
    // Set after the view was made and the stage dressed, so the input has to be read when asked
    // for, not at construction: 61 s must give 01:01, not 12:34.
    store().clocks().setLiveClock(61);
    live.blackout = true;
    live.messageFlashRed = true;
    // A copy taken here, so the options edit at the end of the test cannot change it; that check
    // asks the view again.
    const DsmSceneInput in = view->sceneInput();
    EXPECT_EQ(in.dsmTemplate, "walkup");
    EXPECT_TRUE(in.gameClockEnabled && in.shotClockEnabled && in.extras.showNext);
    EXPECT_EQ(in.countdownText, QStringLiteral("01:01"));
    EXPECT_DOUBLE_EQ(in.gameClockSeconds, 61);
    EXPECT_EQ(in.countdownText.toStdString(), store().clocks().dsmCountdownDisplay());
    EXPECT_EQ(in.standbyTitle.toStdString(), store().clocks().dsmStandbyTitle());
    EXPECT_EQ(in.nextTitle.toStdString(), store().clocks().dsmNextTitle());
    EXPECT_EQ(in.shotClockText.toStdString(), store().clocks().shotClock().formatTenths());
    EXPECT_EQ(in.timeOfDayText, dsmTimeOfDayText(QTime(20, 15, 7), QLocale()));
    EXPECT_TRUE(in.live.blackout && in.live.messageFlashRed);
    EXPECT_EQ(in.live.cueLight, DsmCueLight::go);
    EXPECT_FALSE(in.preview);

    editOptions([](ShowOptions& o) { o.dsmExtras.reset(); });
    EXPECT_EQ(view->sceneInput().extras, DsmStageExtras{}) << "no extras reads as the default record";
}

/// Counts the paints a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    // Returning false passes the event on, so the widget still paints while it is being counted.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(DsmSurfaceViewTest, RedrawsWhenTheStoreOrTheClockChanges) {
    auto view = makeView();
    dressStage("default");
    view->resize(960, 540);
    PaintCounter counter;
    view->installEventFilter(&counter);
    view->show();
    settle();
    // The changes run in this order and build on one another. The clock comes last because it goes
    // on running, and its ticks would otherwise count as redraws for the changes after it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"show options", [&] { editOptions([](ShowOptions& o) { o.dsmTitle = "STAGE LEFT"; }); }},
        {"playhead", [&] { store().stacks().setStackPlayhead(1); }},
        {"workspace", [&] { store().view().setWorkspaceMode(WorkspaceMode::board); }},
        {"clock tick",
         [&] {
             store().clocks().startGameClock();
             // Two tick intervals leave room for at least one whole tick after the start.
             rig.advance(Clocks::kClockTickInterval * 2);
         }},
    };
    for (const auto& [what, change] : changes) {
        // Read anew each round, so paints from showing the window or from an earlier change do not
        // count. The check asks for more, not for a number, since one change may paint more than
        // once.
        const int before = counter.paints;
        change();
        settle();
        EXPECT_GT(counter.paints, before) << what;
    }
    EXPECT_EQ(view->scene().text(DsmRole::stageTitle)->text, QStringLiteral("STAGE LEFT"));
    store().clocks().pauseGameClock();
}

TEST_F(DsmSurfaceViewTest, FlashPulseTicksEveryHalfSecondWhileShownAndFlashing) {
    auto view = makeView();
    dressStage("default");
    view->resize(960, 540);
    view->show();
    settle();
    rig.advance(1.2);
    EXPECT_FALSE(view->messagePulse()) << "no flash, no pulse";

    // No refresh follows: the view has to notice the flag by itself.
    live.messageFlash = true;
    // Each flip is compared with the value before it, so the test does not depend on which phase
    // the pulse starts in.
    bool last = view->messagePulse();
    for (int i = 0; i < 4; ++i) {
        rig.advance(DsmSurfaceView::kPulseInterval);
        EXPECT_NE(view->messagePulse(), last) << i;
        last = view->messagePulse();
    }
    // One flag takes over from the other with no time between them, and the next interval must
    // still flip the pulse.
    live.messageFlash = false;
    live.messageFlashRed = true; // the red flash pulses too
    rig.advance(DsmSurfaceView::kPulseInterval);
    EXPECT_NE(view->messagePulse(), last);
    last = view->messagePulse();

    // The phase is kept when a flash ends; hidden, nothing ticks.
    live.messageFlashRed = false;
    // At half a second a flip, 1.5 s holds three, an odd number, so a pulse still running would
    // end on the other value. The same length is used for the hidden view below.
    rig.advance(1.5);
    EXPECT_EQ(view->messagePulse(), last);
    live.messageFlash = true;
    view->hide();
    rig.advance(1.5);
    EXPECT_EQ(view->messagePulse(), last);
}

TEST_F(DsmSurfaceViewTest, PreviewShowsTheDraftAndScalesTheStageDown) {
    auto view = makeView(true);
    dressStage("default");
    // At 0.7 the 672 × 378 widget stands for a 960 × 540 stage, since 672 / 0.7 = 960 and 378 /
    // 0.7 = 540. The scene is measured in those full-size units.
    view->setScale(0.7);
    // The draft wins over the live message that dressStage set, and the blanks around it are
    // trimmed.
    view->setPreviewDraft(QStringLiteral(" Stand by sound "));
    view->resize(672, 378);
    const DsmScene scene = view->scene();
    EXPECT_EQ(scene.size, QSizeF(960, 540));
    ASSERT_TRUE(scene.text(DsmRole::message));
    EXPECT_EQ(scene.text(DsmRole::message)->text, QStringLiteral("Stand by sound"));
    for (bool animations : {false, true}) {
        QVMotion::setAnimationsEnabled(animations);
        view->show();
        settle();
        savePng(*view, QStringLiteral("dsm_preview_0.7") + (animations ? "_animated" : ""));
    }
    // The switch is static, so it would stay on for later tests in the same process.
    QVMotion::setAnimationsEnabled(false);
}

TEST_F(DsmSurfaceViewTest, EveryLayoutRendersAt960x540) {
    auto view = makeView();
    view->resize(960, 540);
    for (bool animations : {false, true}) {
        QVMotion::setAnimationsEnabled(animations);
        for (const char* layout : {"default", "walkup", "nextcue", "timeout", "countdown"}) {
            dressStage(layout);
            view->show();
            settle();
            const QImage image = savePng(*view, QStringLiteral("dsm_%1%2").arg(layout, animations ? "_animated" : ""));
            // Stops here on a wrong size, because the pixel search below takes scene coordinates
            // as image pixels, which holds at 960 × 540.
            ASSERT_EQ(image.size(), QSize(960, 540));
            // The clock is drawn in its colour (green at 12:34 left) somewhere on the stage.
            const DsmScene scene = view->scene();
            ASSERT_TRUE(scene.text(DsmRole::clock)) << layout;
            EXPECT_EQ(scene.text(DsmRole::clock)->color, QColor(61, 220, 151)) << layout;
            bool green = false;
            // Rounded outwards and cut to the image, so a box reaching past the edge never reads a
            // pixel outside it.
            const QRect box = scene.text(DsmRole::clock)->box.toAlignedRect().intersected(image.rect());
            for (int y = box.top(); y <= box.bottom() && !green; ++y)
                for (int x = box.left(); x <= box.right() && !green; ++x)
                    green = image.pixel(x, y) == qRgb(61, 220, 151);
            EXPECT_TRUE(green) << layout;
        }
    }
    QVMotion::setAnimationsEnabled(false);

    // The stage's other states.
    dressStage("default");
    live.messageFlashRed = true;
    live.messageFlash = true;
    live.cueLight = DsmCueLight::standby;
    store().clocks().setLiveClock(12);
    // One interval flips the pulse, so the picture shows the phase after the flip.
    rig.advance(DsmSurfaceView::kPulseInterval);
    settle();
    savePng(*view, QStringLiteral("dsm_red_window_flash"));
    // Clears the message, cue light and both flash flags, so blackout is the one value set.
    live = {};
    live.blackout = true;
    view->refresh();
    settle();
    const QImage black = savePng(*view, QStringLiteral("dsm_blackout"));
    EXPECT_EQ(black.pixel(480, 270), qRgb(0, 0, 0));
}

TEST_F(DsmSurfaceViewTest, TheStageMessageFitsTheSurfaceAndNeverCoversTheClock) {
    const QString messages[] = {QStringLiteral("Hold for applause"),
                                QStringLiteral("Doors close in five minutes: please take your seats, thanks!")};
    struct Surface {
        QSize canvas;
        bool preview;
    };
    for (const Surface& surface : {Surface{{960, 540}, false}, Surface{{1920, 1080}, false}, Surface{{960, 540}, true},
                                   Surface{{1920, 1080}, true}}) {
        // The editor's preview draws the same stage at 0.7; a surface shows it at its own size.
        auto view = makeView(surface.preview);
        if (surface.preview) view->setScale(DsmEditorView::kPreviewScale);
        const double scale = surface.preview ? DsmEditorView::kPreviewScale : 1.0;
        // The 1920 × 1080 preview, for example, is a 1344 × 756 widget.
        view->resize((QSizeF(surface.canvas) * scale).toSize());
        dressStage("default");
        view->show();
        for (const QString& message : messages) {
            SCOPED_TRACE((QStringLiteral("%1×%2%3 · ")
                              .arg(surface.canvas.width())
                              .arg(surface.canvas.height())
                              .arg(surface.preview ? " preview" : "") +
                          message)
                             .toStdString());
            // The two pictures differ in the message alone: the clocks are not started and the
            // time of day is fixed, so any changed pixel belongs to the message.
            live.stageMessage.clear();
            view->refresh();
            settle();
            const QImage without = picture(*view);
            live.stageMessage = message;
            view->refresh();
            settle();
            const QImage with = picture(*view);
            const DsmScene scene = view->scene();
            const DsmTextBlock* block = scene.text(DsmRole::message);
            ASSERT_TRUE(block);
            // The layout may break the text into lines, so breaks are read as spaces again; a
            // dropped or shortened word would still fail.
            EXPECT_EQ(QString(block->text).replace(QLatin1Char('\n'), QLatin1Char(' ')), message);
            EXPECT_LE(points(block->font), 168 + 0.01) << "the chosen size is the largest";

            // Every pixel the message changed lies inside the side margins and on the surface.
            const QRect drawn = changedPixels(without, with);
            ASSERT_FALSE(drawn.isNull());
            const double shown = view->shownScale();
            // The 36 unit margin is scaled and rounded down, with one pixel allowed for smoothed
            // edges: at 0.7, 25.2 becomes 25, then 24.
            const int margin = int(std::floor(36 * shown)) - 1;
            EXPECT_GE(drawn.left(), margin);
            // QRect's right edge is the last pixel inside, hence the extra 1: a 960 wide picture
            // with a margin of 35 allows up to 924.
            EXPECT_LE(drawn.right(), with.width() - 1 - margin);
            EXPECT_GE(drawn.top(), 0);
            EXPECT_LE(drawn.bottom(), with.height() - 1);
            // Not one pixel of the clock changed.
            const QRect clock = QRectF(scene.text(DsmRole::clock)->box.topLeft() * shown,
                                       scene.text(DsmRole::clock)->box.size() * shown)
                                    .toAlignedRect()
                                    .intersected(with.rect());
            EXPECT_TRUE(samePixelsIn(without, with, clock)) << "the message touches the clock";
            savePng(*view, QStringLiteral("dsm_message_%1x%2%3_%4")
                               .arg(surface.canvas.width())
                               .arg(surface.canvas.height())
                               .arg(surface.preview ? "_preview" : "")
                               .arg(message.size()));
        }
        // The short message stays on one line; the long one takes two where one would fall below the floor.
        live.stageMessage = messages[0];
        EXPECT_EQ(view->scene().text(DsmRole::message)->lines, 1);
        live.stageMessage = messages[1];
        // Copied out in the same statement, so the block does not depend on the scene it came from
        // staying alive.
        const DsmTextBlock long60 = *view->scene().text(DsmRole::message);
        EXPECT_EQ(long60.lines, 2);
    }
}

// The point sizes are the design canvas's: a surface of another size shows the whole stage scaled with it
// (clock, titles, labels and message together), and at every size the window allows no text lies on
// another, a long message included.
TEST_F(DsmSurfaceViewTest, TheStageScalesWithItsSurfaceAndNothingOverlapsAtAnySize) {
    auto view = makeView();
    dressStage("default");
    live.stageMessage = QStringLiteral("Doors close in five minutes: please take your seats, thanks!");
    ASSERT_EQ(live.stageMessage.size(), 60);
    struct Shown {
        QSize size;
        const char* name;
    };
    // Taken from the first size in the list. Boxes are in scene units, so the clock must have this
    // height on every other surface as well.
    std::optional<double> designClock;
    for (const Shown& shown :
         {Shown{view->minimumSize(), "minimum"}, Shown{{960, 540}, "design"}, Shown{{1920, 1080}, "house"},
          Shown{{1280, 800}, "laptop"}, Shown{{640, 1000}, "tall"}, Shown{{2200, 400}, "wide"}}) {
        SCOPED_TRACE(shown.name);
        view->resize(shown.size);
        view->show();
        view->refresh();
        settle();
        const DsmScene scene = view->scene();
        const double scale = view->shownScale();
        // A single scale must fill both directions, so the scene takes on the surface's
        // proportions instead of leaving bars: at scale 2, 1920 × 1080 is a 960 × 540 scene.
        EXPECT_NEAR(scene.size.width() * scale, shown.size.width(), 0.5);
        EXPECT_NEAR(scene.size.height() * scale, shown.size.height(), 0.5);
        const DsmTextBlock* clock = scene.text(DsmRole::clock);
        ASSERT_TRUE(clock);
        // Without these texts the overlap checks below would have less to compare and could pass
        // for that reason.
        ASSERT_TRUE(scene.text(DsmRole::message) && scene.text(DsmRole::nowLabel) && scene.text(DsmRole::standbyTitle));
        // The clock is drawn at its design size times the surface's scale.
        if (!designClock) designClock = clock->box.height();
        EXPECT_NEAR(clock->box.height(), *designClock, 0.5) << "laid out at the design's points";
        // Where the glyphs are drawn: no text on another, none on the bar, all on the stage.
        for (std::size_t i = 0; i < scene.texts.size(); ++i) {
            const QRectF a = dsmInkRect(scene.texts[i]);
            // Starting at i + 1 compares each pair once and no text with itself.
            for (std::size_t j = i + 1; j < scene.texts.size(); ++j)
                EXPECT_FALSE(a.intersects(dsmInkRect(scene.texts[j])))
                    << scene.texts[i].text.toStdString() << " lies on " << scene.texts[j].text.toStdString();
            for (const DsmFill& f : scene.fills)
                EXPECT_FALSE(a.intersects(f.rect)) << scene.texts[i].text.toStdString() << " lies on a bar";
            EXPECT_TRUE(QRectF(QPointF(0, 0), scene.size).contains(a))
                << scene.texts[i].text.toStdString() << " leaves the stage";
        }
        savePng(*view,
                QStringLiteral("dsm_scaled_%1_%2x%3").arg(shown.name).arg(shown.size.width()).arg(shown.size.height()));
    }
}

TEST_F(DsmSurfaceViewTest, HostileStoredExtrasStillDraw) {
    auto view = makeView();
    view->resize(960, 540);
    dressStage("default");
    editOptions([](ShowOptions& o) {
        DsmStageExtras x;
        x.messageSize = 1e300;
        x.clockPoints = std::numeric_limits<double>::quiet_NaN();
        x.titleSize = -5;
        x.messageY = 1e300;
        x.clockX = std::numeric_limits<double>::quiet_NaN();
        x.titleTracking = 1e300;
        o.dsmExtras = x;
    });
    view->show();
    settle();
    savePng(*view, QStringLiteral("dsm_hostile_extras"));
    const DsmScene scene = view->scene();
    // A size that is not a number falls back to 112 points.
    EXPECT_NEAR(points(scene.text(DsmRole::clock)->font), 112, 0.01);
    // A size beyond any screen is the largest it may take: the message is fitted to the surface.
    const DsmTextBlock* message = scene.text(DsmRole::message);
    EXPECT_GT(points(message->font), kDsmMessageFloorShare * 540);
    // The side margins of 36 leave 888 of the 960 units, and the huge stored vertical position
    // must still end inside the 540.
    EXPECT_TRUE(QRectF(36, 0, 960 - 72, 540).contains(message->box));
}

// A stage repainted tick after tick puts back what it drew the tick before, and its frames are those of a
// view drawing everything afresh, to the last bit: while the clocks run and the message flashes, after a
// new message, cue light, title and layout, at another size and at another device pixel ratio.
TEST_F(DsmSurfaceViewTest, KeptMarksDrawTheFramesOfAViewDrawnAfresh) {
    dressStage("default");
    live.messageFlash = true;
    store().clocks().startGameClock();
    store().clocks().startShotClock();
    auto view = makeView();
    view->show();
    const auto frame = [](QWidget& w, double dpr) {
        // The image has size × ratio pixels and carries the ratio, so painting stays in widget
        // units: 960 × 540 at 2 gives 1920 × 1080 pixels. It is not filled first, so equal frames
        // also need the painting to cover every pixel.
        QImage image(w.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        QPainter p(&image);
        w.render(&p);
        return image;
    };
    const auto same = [&](const char* what, QSize size, double dpr = 1) {
        view->resize(size);
        // Six steps of 0.25 s make 1.5 s, enough for the running clocks to move on and the message
        // pulse to flip between frames.
        for (int i = 0; i < 6; ++i) {
            rig.advance(0.25);
            settle();
            const QImage kept = frame(*view, dpr);
            QImage afresh(kept.size(), kept.format());
            afresh.setDevicePixelRatio(dpr);
            QPainter p(&afresh);
            // Draws the same scene without the view's kept marks. No time passes between the two
            // paintings, so both show the same clock and pulse.
            paintDsmScene(p, view->scene(), QRectF(QPointF(0, 0), QSizeF(size)));
            p.end();
            EXPECT_TRUE(kept == afresh) << what << ", frame " << i;
        }
    };
    same("running clocks and a flashing message", {1920, 1080});
    // The frames would also match if nothing were ever kept, so this shows that the comparison did
    // exercise reuse.
    EXPECT_GT(view->keptMarks().reuses(), 0u) << "the unchanged texts are put back";
    // The same view goes on with the marks it has kept so far, so one left over from the old
    // message, light or title would show up as a differing frame.
    live.stageMessage = QStringLiteral("Hold please");
    live.cueLight = DsmCueLight::standby;
    editOptions([](ShowOptions& o) { o.dsmTitle = "STAGE LEFT"; });
    same("a new message, cue light and title", {1920, 1080});
    editOptions([](ShowOptions& o) { o.dsmTemplate = "walkup"; });
    same("another layout", {1920, 1080});
    same("another size", {1280, 720});
    same("device pixel ratio 2", {960, 540}, 2);
}

} // namespace
} // namespace qv::test
