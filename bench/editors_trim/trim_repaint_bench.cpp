// The trim editor's repaint while a pad plays, zoomed to 100× over a 10-minute file: the Cue Editor's
// trim panel (1000 × 128, fades mode, a drawn envelope) on a real store on the dummy backend, its finer
// peaks for the window loaded through the store. Each frame moves the playhead and paints the whole
// editor (waveform, overlay, handles, badge) offscreen; the cost is the main thread's own CPU time (a busy
// build machine preempts the thread, which is no cost of the paint). The figure is the median frame as a
// share of a 60 Hz frame. The baseline of the same run is the bare shared waveform view drawing the same
// peaks and window at the same size (its layer made anew each frame): the editor's frame must stay within
// half as much again. Beside it the bare view's own frame as the playhead moves (its layer kept, the
// playhead drawn over it).
// Prints "figure NAME VALUE UNIT target TARGET".
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "editors/trim/TrimEditorView.h"
#include "engine/views/RealWaveformView.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store/core/LiveSound.h"
#include "support/GuiApp.h"
#include "support/GuiBench.h"
#include "support/StoreRig.h"
#include "support/TestFiles.h"

using namespace qv;

namespace {

constexpr int kRate = 16000;
constexpr double kSeconds = 600;
constexpr double kFrame = 1.0 / 60;

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void writeTenMinutes(const std::string& path) {
    // A swelling tone with a faster ripple, so every column of the waveform has a shape of its own.
    std::vector<float> samples(static_cast<std::size_t>(kRate * kSeconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kRate;
        samples[i] =
            float((0.4 + 0.35 * std::sin(t * 0.7)) * std::sin(t * 2 * M_PI * 220) * (0.6 + 0.4 * std::sin(t * 13.0)));
    }
    test::writeWav(path, {samples}, kRate, 16);
}

void zoomIn(QWidget& w, int notches) {
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    for (int i = 0; i < notches; ++i) {
        QWheelEvent e(at, w.mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &e);
    }
}

// One full paint of a widget after its playhead moved on by a frame.
struct Painted {
    QWidget* widget;
    std::function<void(double)> setProgress;
    std::vector<double> times{};
};

// Median CPU seconds per frame of each widget, the frames interleaved so that both see the same machine.
void measure(std::vector<Painted>& painted, double fromProgress) {
    QImage target(painted.front().widget->size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 400; ++i) {
        for (Painted& w : painted) {
            w.setProgress(fromProgress + i * kFrame / kSeconds);
            const double t0 = threadSeconds();
            QPainter p(&target);
            w.widget->render(&p);
            p.end();
            w.times.push_back(threadSeconds() - t0);
        }
    }
    for (Painted& w : painted)
        std::sort(w.times.begin(), w.times.end());
}

double median(const Painted& w) { return w.times[w.times.size() / 2]; }

} // namespace

int main() {
    QApplication& app = bench::styledOffscreenApp(true);

    test::TempFolder folder;
    const std::string path = (folder / "ten_minutes.wav").string();
    writeTenMinutes(path);
    test::StoreRig rig;
    AppStore& store = rig.start();
    const LiveSound& live = store.live();
    auto overview = live.peaks(path, 4096);
    overview.waitForFinished();
    if (!overview.result()) {
        std::fprintf(stderr, "no peaks for the fixture\n");
        return 1;
    }

    std::vector<std::function<void()>> debounced;
    TrimEditorView view(live);
    view.setDelay([&](double, std::function<void()> work) { debounced.push_back(std::move(work)); });
    view.resize(1000, 128);
    view.setDuration(kSeconds);
    view.setFilePath(path);
    view.setPeaks(overview.result());
    TrimValues values;
    values.markIn = 12;
    values.markOut = 590;
    values.volumeEnvelope =
        std::vector<EnvelopePoint>{{Uuid::random(), 12, 0},    {Uuid::random(), 14, 1},  {Uuid::random(), 299, 0.8},
                                   {Uuid::random(), 301, 0.6}, {Uuid::random(), 582, 1}, {Uuid::random(), 590, 0}};
    view.setValues(values);
    view.setMode(TrimEditorView::EditMode::fades);
    view.show();

    zoomIn(view, 14); // 100× about the middle of the file
    for (auto& work : std::exchange(debounced, {}))
        work();
    const auto start = std::chrono::steady_clock::now();
    while (!view.core().detailPeaks() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        app.processEvents(QEventLoop::AllEvents, 10);
    if (view.core().zoom() != 100 || !view.core().detailPeaks()) {
        std::fprintf(stderr, "the editor did not reach 100x with finer peaks\n");
        return 1;
    }
    const double from = (view.core().viewOrigin() + view.core().span() / 4) / kSeconds;
    RealWaveformView bare;
    bare.resize(view.size());
    bare.setPeaks(view.shownPeaks());
    bare.setVisibleRange(view.core().viewOrigin() / kSeconds,
                         (view.core().viewOrigin() + view.core().span()) / kSeconds);
    bare.show();
    RealWaveformView drawn;
    drawn.resize(view.size());
    drawn.setVisibleRange(view.core().viewOrigin() / kSeconds,
                          (view.core().viewOrigin() + view.core().span()) / kSeconds);
    drawn.show();
    std::vector<Painted> painted{{&view, [&](double p) { view.setProgress(p); }},
                                 {&bare, [&](double p) { bare.setProgress(p); }},
                                 {&drawn, [&](double p) {
                                      drawn.setProgress(p);
                                      drawn.setPeaks(view.shownPeaks()); // its layer made anew
                                  }}};
    measure(painted, from);
    const double editor = median(painted[0]);
    const double playheadOnly = median(painted[1]);
    const double baseline = median(painted[2]);

    std::printf("window %.2f s, finer peaks %zu buckets, editor %.3f ms, bare waveform drawn %.3f ms, its frame as "
                "the playhead moves %.3f ms (CPU)\n",
                view.core().span(), view.shownPeaks()->max.size(), editor * 1e3, baseline * 1e3, playheadOnly * 1e3);
    std::printf("figure editors_trim_repaint_100x_10min %.3f fraction_of_60hz_frame target <=0.25\n", editor / kFrame);
    std::printf("figure editors_trim_repaint_vs_bare_waveform %.2f x_bare_waveform_drawing target <=1.5\n",
                editor / baseline);
    return 0;
}
