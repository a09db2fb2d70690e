// One full repaint of the main window (as the program builds it) at 1440 × 900 on the offscreen raster
// platform, with the demo show, twelve voices playing and the engine rendering between frames so the
// meters move. The figure is the median frame in milliseconds (target: half a 60 Hz frame), once the window
// keeps nothing new. Beside it the
// cold frame: the slowest of the first frames after every kept shape and text has been let go (as a
// window's first frames, or its first at a new size, find them), the median of several such; and the same
// in a process that has drawn nothing yet (the painter's own fonts, glyphs and layouts new to it as well,
// the window just shown), the median of several such processes, each this program run again.
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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
#include "support/BenchTiming.h"
#include "support/GuiApp.h"
#include "support/GuiBench.h"
#include "support/ProgramParts.h"
#include "support/StoreRig.h"

using namespace qv;

namespace {

/// The window's first frames, as a process that has drawn nothing yet draws them.
constexpr int kColdFrames = 3;
constexpr int kColdRuns = 5;
constexpr const char* kColdArgument = "--cold-frames";

/// The slowest of the first frames of this program run again with kColdArgument, in ms; negative when it
/// did not say.
double coldRun(const char* self) {
    QProcess run;
    run.start(QString::fromLocal8Bit(self), {QString::fromLatin1(kColdArgument)});
    if (!run.waitForFinished(120000)) return -1;
    double slowest = -1;
    for (const QByteArray& line : run.readAllStandardOutput().split('\n'))
        if (line.startsWith("cold frame ")) slowest = std::max(slowest, line.mid(11).toDouble());
    return slowest;
}

} // namespace

int main(int argc, char** argv) {
    const bool cold = argc > 1 && std::strcmp(argv[1], kColdArgument) == 0;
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
    const auto timedFrame = [&] {
        rig.advance(1.0 / 60);
        store.engine().flushMeters();
        InterfaceFrames::of(store).tick();
        rig.settle();
        app.processEvents();
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&frame);
        root.render(&p);
        p.end();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    if (cold) {
        for (int i = 0; i < kColdFrames; ++i)
            std::printf("cold frame %.3f\n", timedFrame());
        return 0;
    }

    // New drawings are kept over the first frames, a share of each frame's time at a time: the window's
    // frames until it keeps nothing new (the cold frames below measure those first frames).
    for (int i = 0, still = 0; i < 300 && still < 3; ++i) {
        const std::size_t before = keptPaintCount() + keptTextCount();
        timedFrame();
        still = keptPaintCount() + keptTextCount() == before ? still + 1 : 0;
    }
    // The same frames with every shape and text drawn afresh (the baseline) and with kept ones put back,
    // alternating in rounds so that a busy moment of the machine falls on both.
    std::vector<double> afresh, kept;
    for (int round = 0; round < 4; ++round)
        for (const bool keep : {false, true}) {
            setKeptPaintEnabled(keep);
            setKeptTextEnabled(keep);
            for (int i = 0; i < 5; ++i)
                (keep ? kept : afresh).push_back(timedFrame());
        }
    const double median = bench::median(kept);
    // Cold frames: the first frames after every kept shape and text was let go, each new to them again.
    std::vector<double> coldCaches;
    for (int run = 0; run < kColdRuns; ++run) {
        forgetKeptPaint();
        forgetKeptText();
        double slowest = 0;
        for (int i = 0; i < kColdFrames; ++i)
            slowest = std::max(slowest, timedFrame());
        coldCaches.push_back(slowest);
    }
    std::vector<double> colds;
    for (int run = 0; run < kColdRuns; ++run)
        if (const double slowest = coldRun(argv[0]); slowest >= 0) colds.push_back(slowest);
    if (colds.empty()) {
        std::fprintf(stderr, "the cold runs did not report\n");
        return 1;
    }
    std::printf("voices %zu, frames %zu, afresh median %.2f ms, kept median %.2f ms; the slowest of the first %d "
                "frames with nothing kept, %d times: median %.2f ms, slowest %.2f ms; the same in a fresh process "
                "(the painter's fonts and glyphs new to it too), %zu processes: median %.2f ms, slowest %.2f ms\n",
                store.engine().voices().size(), kept.size(), bench::median(afresh), median, kColdFrames, kColdRuns,
                bench::median(coldCaches), *std::max_element(coldCaches.begin(), coldCaches.end()), colds.size(),
                bench::median(colds), *std::max_element(colds.begin(), colds.end()));
    std::printf("figure ui_main_window_frame_ms %.3f ms target <=8\n", median);
    std::printf("figure ui_main_window_cold_frame_ms %.3f ms target <=8\n", bench::median(coldCaches));
    std::printf("figure ui_main_window_fresh_process_frame_ms %.3f ms target none\n", bench::median(colds));
    // Putting kept shapes and texts back must save a good part of drawing them afresh.
    std::printf("figure ui_main_window_kept_drawings_ratio %.2f x_afresh_baseline target <=0.8\n",
                median / bench::median(afresh));
    return 0;
}
