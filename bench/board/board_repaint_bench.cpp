// The board's repaint when one pad starts playing: the main window with the board's pieces at
// 1440 x 900 (offscreen raster) over the demo show; one pad is fired and run until it sounds, the
// frame clock ticks, and every paint event of the window is gathered. The figure is the share of the
// window's area that was repainted (the views that show the pad, never the whole window).
// Prints "figure NAME VALUE UNIT target TARGET".
#include <QApplication>
#include <QPaintEvent>
#include <QRegion>

#include <cstdio>

#include "engine/AudioEngine.h"
#include "shell/InterfaceFrames.h"
#include "shell/ShellRoot.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "support/GuiApp.h"
#include "support/GuiBench.h"
#include "support/ProgramParts.h"
#include "support/StoreRig.h"

using namespace qv;

namespace {

/// Gathers the window-space region of every paint event of one window.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* window) : window_(window) {}
    QRegion region;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->window() == window_)
            region += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(window_, QPoint()));
        return false;
    }

private:
    QWidget* window_;
};

double area(const QRegion& r) {
    double a = 0;
    for (const QRect& rect : r)
        a += double(rect.width()) * rect.height();
    return a;
}

} // namespace

int main() {
    QApplication& app = bench::styledOffscreenApp(false);

    test::StoreRig rig;
    AppStore& store = rig.start();
    ShellRoot root(store, bench::programParts());
    root.resize(1440, 900);
    root.show();

    std::vector<SoundButton> pads;
    for (const auto& b : store.document().currentPage().buttons)
        if (hasFile(b) && b.kind == ButtonKind::sound) pads.push_back(b);
    if (pads.size() < 2) {
        std::fprintf(stderr, "the demo page has too few pads\n");
        return 1;
    }
    store.playback().setSelectedButtonId(pads[1].id);
    // Everything drawn once and idle before the measured change.
    for (int i = 0; i < 10; ++i) {
        rig.advance(0.05);
        InterfaceFrames::of(store).tick();
        rig.settle();
        app.processEvents();
    }

    PaintRecorder recorder(&root);
    app.installEventFilter(&recorder);
    store.playback().fire(pads[0]);
    rig.waitFor([&] { return store.engine().isButtonPlaying(pads[0].id); });
    rig.advance(0.05);
    store.engine().flushMeters();
    InterfaceFrames::of(store).tick();
    rig.settle();
    app.processEvents();
    app.removeEventFilter(&recorder);

    const double fraction = area(recorder.region) / (double(root.width()) * root.height());
    const QRect bounds = recorder.region.boundingRect();
    std::fprintf(stderr, "repainted %d rects, bounds %d,%d %dx%d\n", int(recorder.region.rectCount()), bounds.x(),
                 bounds.y(), bounds.width(), bounds.height());
    std::printf("figure ui_pad_change_repaint_area_fraction %.3f fraction target <=0.1\n", fraction);
    return 0;
}
