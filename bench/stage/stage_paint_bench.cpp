// The stage outputs' cost per game clock tick: the stage display at 1920 × 1080 with every element on (time
// of day, cue light, clock, progress bar, shot clock, standby and next titles, a flashing message, notes
// and the bottom line), the scoreboard at 1920 × 1080 and the game clock pop-out, while the game clock runs,
// each repainted as every 50 ms tick asks. The figures are the median paint as a share of the tick, in
// percent of one core: the stage display alone, and all three (target: at most 6 %), and the ratio of all
// three to the same ticks with every numeral filled as an outline, measured in the same run.
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "model/ShowOptions.h"
#include "model/ShowSet.h"
#include "shell/theme/QVMotion.h"
#include "stage/dsm/DsmSurfaceView.h"
#include "stage/gameclock/GameClockPopoutView.h"
#include "stage/glyphs/CachedLineText.h"
#include "stage/scoreboard/ScoreboardSurfaceView.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/GuiApp.h"
#include "support/ShowOptionsEdit.h"
#include "support/StoreRig.h"

using namespace qv;

int main() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication& app = test::guiApp();
    QVMotion::setAnimationsEnabled(true);
    test::StoreRig rig;
    AppStore& store = rig.start();

    Quorvale stack;
    stack.name = "Act 2";
    for (const char* title : {"Entr'acte", "Storm builds", "Thunder roll"}) {
        StackStep step;
        step.title = title;
        step.notes = "Fly cue with the storm";
        stack.steps.push_back(step);
    }
    ShowSet show = store.document().show();
    show.stacks = std::vector<Quorvale>{stack};
    store.document().setShow(std::move(show));
    store.view().setWorkspaceMode(WorkspaceMode::stacks);
    store.stacks().setActiveStackId(stack.id);
    store.stacks().setStackPlayhead(0);
    test::editShowOptions(store.document(), [](ShowOptions& o) {
        o.gameClockEnabled = o.shotClockEnabled = true;
        o.dsmCustomText = "House opens 19:30";
        DsmStageExtras x;
        x.showTimeOfDay = x.showProgress = x.showNext = true;
        x.messageSize = 96;
        o.dsmExtras = x;
    });
    store.clocks().setLiveClock(600);
    store.clocks().startGameClock();

    DsmLiveValues live;
    live.stageMessage = "Places, please";
    live.messageFlash = true;
    live.cueLight = DsmCueLight::go;
    DsmSurfaceView view(DsmSurfaceSources::of(store));
    view.setLiveSource([&] { return live; });
    view.resize(1920, 1080);
    view.show();
    rig.settle();
    app.processEvents();

    ScoreboardSurfaceView scoreboard(store.clocks(), store.document());
    scoreboard.resize(1920, 1080);
    scoreboard.show();
    GameClockPopoutView gameClock(store.clocks(), store.document(), [] {});
    gameClock.resize(520, 280);
    gameClock.show();
    app.processEvents();

    QImage stageFrame(view.size(), QImage::Format_ARGB32_Premultiplied);
    QImage boardFrame(scoreboard.size(), QImage::Format_ARGB32_Premultiplied);
    QImage clockFrame(gameClock.size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [](QWidget& widget, QImage& frame) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&frame);
        widget.render(&p);
        p.end();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    // The same ticks twice: the numerals filled as outlines every tick (the baseline), then drawn from the
    // glyph pictures, alternating in rounds so that a busy moment of the machine falls on both.
    struct Run {
        std::vector<double> stageMs, allMs;
    };
    Run outlines, pictures;
    for (int round = 0; round < 10; ++round)
        for (const bool cached : {false, true}) {
            setLineGlyphCacheEnabled(cached);
            Run& run = cached ? pictures : outlines;
            for (int i = 0; i < 20; ++i) {
                rig.advance(Clocks::kClockTickInterval); // one game clock tick: the outputs are asked to redraw
                app.processEvents();
                const double stage = paint(view, stageFrame);
                run.stageMs.push_back(stage);
                run.allMs.push_back(stage + paint(scoreboard, boardFrame) + paint(gameClock, clockFrame));
            }
        }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double tickMs = Clocks::kClockTickInterval * 1000;
    for (const auto* run : {&outlines, &pictures})
        std::printf("%s: stage display 1920x1080 median %.2f ms; with scoreboard 1920x1080 and game clock 520x280 "
                    "median %.2f ms (%zu ticks)\n",
                    run == &outlines ? "outlines every tick" : "glyph pictures", median(run->stageMs),
                    median(run->allMs), run->allMs.size());
    std::printf("figure stage_paint_tick_share %.2f percent target <=10\n", 100 * median(pictures.stageMs) / tickMs);
    std::printf("figure stage_outputs_tick_share %.2f percent target <=6\n", 100 * median(pictures.allMs) / tickMs);
    // The glyph pictures must save most of drawing the outlines every tick.
    std::printf("figure stage_outputs_cached_digits_ratio %.2f x_outlines_baseline target <=0.5\n",
                median(pictures.allMs) / median(outlines.allMs));
    return 0;
}
