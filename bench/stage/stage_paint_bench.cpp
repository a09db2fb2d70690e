// The stage outputs' cost per game clock tick: the stage display at 1920 × 1080 with every element on (time
// of day, cue light, clock, progress bar, shot clock, standby and next titles, a flashing message, notes
// and the bottom line), the scoreboard at 1920 × 1080 and the game clock pop-out, while the game clock runs,
// each repainted as every 50 ms tick asks. The figures are the median paint as a share of the tick, in
// percent of one core: the stage display alone, and all three (target: at most 10 %).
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
    std::vector<double> stageMs, allMs;
    for (int i = 0; i < 200; ++i) {
        rig.advance(Clocks::kClockTickInterval); // one game clock tick: the outputs are asked to redraw
        app.processEvents();
        const double stage = paint(view, stageFrame);
        stageMs.push_back(stage);
        allMs.push_back(stage + paint(scoreboard, boardFrame) + paint(gameClock, clockFrame));
    }
    std::sort(stageMs.begin(), stageMs.end());
    std::sort(allMs.begin(), allMs.end());
    const double tickMs = Clocks::kClockTickInterval * 1000;
    std::printf("stage display 1920x1080, %zu ticks, fastest %.2f ms, median %.2f ms, slowest %.2f ms\n",
                stageMs.size(), stageMs.front(), stageMs[stageMs.size() / 2], stageMs.back());
    std::printf("with scoreboard 1920x1080 and game clock 520x280: fastest %.2f ms, median %.2f ms, slowest %.2f ms\n",
                allMs.front(), allMs[allMs.size() / 2], allMs.back());
    std::printf("figure stage_paint_tick_share %.2f percent\n", 100 * stageMs[stageMs.size() / 2] / tickMs);
    std::printf("figure stage_outputs_tick_share %.2f percent target <=10\n", 100 * allMs[allMs.size() / 2] / tickMs);
    return 0;
}
