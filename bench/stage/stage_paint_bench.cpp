// The stage outputs' cost per game clock tick: the stage display at 1920 × 1080 with every element on (time
// of day, cue light, clock, progress bar, shot clock, standby and next titles, a flashing message, notes
// and the bottom line) while the game clock runs, repainted as each 50 ms tick asks. The figure is the
// median paint as a share of the tick, in percent of one core (target: at most 10 %).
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
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/GuiApp.h"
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
    store.document().editShowOptions([](ShowOptions& o) {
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

    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        rig.advance(Clocks::kClockTickInterval); // one game clock tick: the stage is asked to redraw
        app.processEvents();
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&frame);
        view.render(&p);
        p.end();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    const double tickMs = Clocks::kClockTickInterval * 1000;
    std::printf("stage display 1920x1080, %zu ticks, fastest %.2f ms, median %.2f ms, slowest %.2f ms\n", ms.size(),
                ms.front(), ms[ms.size() / 2], ms.back());
    std::printf("figure stage_paint_tick_share %.2f percent target <=10\n", 100 * ms[ms.size() / 2] / tickMs);
    return 0;
}
