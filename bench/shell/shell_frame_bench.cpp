// One full repaint of the main window (as the program builds it) at 1440 × 900 on the offscreen raster
// platform, with the demo show, twelve voices playing and the engine rendering between frames so the
// meters move. The figure is the median frame in milliseconds (target: half a 60 Hz frame).
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/AudioEngine.h"
#include "shell/InterfaceFrames.h"
#include "shell/ShellRoot.h"
#include "shell/theme/KeptPaint.h"
#include "shell/theme/KeptText.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "support/GuiApp.h"
#include "support/ProgramParts.h"
#include "support/StoreRig.h"
#include "support/BenchTiming.h"
#include "support/GuiBench.h"

using namespace qv;

int main() {
    QApplication& app = bench::styledOffscreenApp(false);
    test::StoreRig rig;
    AppStore& store = rig.start();
    store.playback().modes().setMultiPlay(true);

    std::vector<SoundButton> pads;
    for (const auto& group : store.document().show().groups)
        for (const auto& page : group.pages)
            for (const auto& pad : page.buttons)
                if (pad.filePath && !pad.filePath->empty() && pads.size() < 12) pads.push_back(pad);
    for (const auto& pad : pads)
        store.playback().fire(pad);
    rig.waitFor([&] {
        rig.advance(0.02);
        return store.engine().voices().size() >= pads.size();
    });

    ShellRoot root(store, bench::programParts());
    root.resize(1440, 900);
    root.show();
    rig.settle();
    QImage frame(root.size(), QImage::Format_ARGB32_Premultiplied);

    // The same frames with every shape and text drawn afresh (the baseline) and with kept ones put back,
    // alternating in rounds so that a busy moment of the machine falls on both.
    std::vector<double> afresh, kept;
    for (int round = 0; round < 4; ++round)
        for (const bool keep : {false, true}) {
            setKeptPaintEnabled(keep);
            setKeptTextEnabled(keep);
            for (int i = 0; i < 5; ++i) {
                rig.advance(1.0 / 60);
                store.engine().flushMeters();
                InterfaceFrames::of(store).tick();
                rig.settle();
                app.processEvents();
                const auto t0 = std::chrono::steady_clock::now();
                QPainter p(&frame);
                root.render(&p);
                p.end();
                (keep ? kept : afresh)
                    .push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        }
    const double median = bench::median(kept);
    std::printf("voices %zu, frames %zu, afresh median %.2f ms, kept median %.2f ms\n", store.engine().voices().size(),
                kept.size(), bench::median(afresh), median);
    std::printf("figure ui_main_window_frame_ms %.3f ms target <=8\n", median);
    std::printf("figure ui_main_window_kept_drawings_ratio %.2f of the afresh baseline\n", median / bench::median(afresh));
    return 0;
}
