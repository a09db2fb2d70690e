// A band fader of the EQ studio dragged over a sounding pad: the main thread's cost of one mouse event
// (the fader follows, the band is written, one live push reaches the voice, the column repaints) as a
// share of a 60 Hz frame, and against the same drag on a bare fader whose write does nothing, measured in
// the same run. Animations are on, as operators run the program.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "editors/eq/EQBandColumn.h"
#include "editors/eq/EQStudioView.h"
#include "engine/AudioEngine.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/ProfessionalFader.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"
#include "support/BenchTiming.h"
#include "support/FaderPointer.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"
#include "support/GuiBench.h"

using namespace qv;
using qv::bench::bestSeconds;

namespace {

constexpr int kEvents = 600;
constexpr int kRounds = 7;
constexpr double kFrameSeconds = 1.0 / 60;

void figure(const char* name, double value, const char* unit, const char* target) {
    std::printf("figure %s %.3f %s target %s\n", name, value, unit, target);
}

/// Seconds per event of one press, kEvents moves up and down the track and the release, each event
/// followed by the event loop's turn that repaints what it changed.
double drag(QApplication& app, ProfessionalFader& fader) {
    const FaderTrack t = fader.track();
    return bestSeconds(1, [&] {
        test::faderPointer(fader, QEvent::MouseButtonPress, t.minY + t.height / 2);
        app.processEvents();
        for (int i = 0; i < kEvents; ++i) {
            test::faderPointer(fader, QEvent::MouseMove, t.minY + t.height * double(i % 97) / 96);
            app.processEvents();
        }
        test::faderPointer(fader, QEvent::MouseButtonRelease, t.minY + t.height / 3);
        app.processEvents();
    }) / (kEvents + 2);
}

} // namespace

int main() {
    QApplication& app = bench::styledOffscreenApp(true);
    test::StoreRig rig;
    AppStore& store = rig.start();

    std::optional<SoundButton> pad;
    for (const auto& group : store.document().show().groups)
        for (const auto& page : group.pages)
            for (const auto& b : page.buttons)
                if (!pad && b.filePath && !b.filePath->empty()) pad = b;
    if (!pad) {
        std::printf("the demo show has no pad with a file\n");
        return 1;
    }
    store.playback().fire(*pad);
    rig.waitFor([&] {
        rig.advance(0.02);
        return store.engine().isButtonPlaying(pad->id);
    });

    int pushes = 0;
    EQStudioView::Hooks hooks;
    hooks.onLivePush = [&](const SoundButton& b) {
        ++pushes;
        store.editing().pushEffectsLive(b.id, b.effects);
    };
    EQStudioView studio(*pad, false, {store.view(), store.playback(), store.live()}, hooks);
    studio.show();
    rig.settle();
    app.processEvents();

    // The baseline: the same fader alone in a window of the studio's size, writing nowhere.
    QWidget bare;
    bare.resize(EQStudioView::kSize);
    ProfessionalFader::Config config;
    config.lo = -12;
    config.hi = 12;
    config.height = studio.column(7).fader().height();
    auto* lone = new ProfessionalFader(config, &bare);
    lone->move(500, 100);
    lone->setCommitHandler([](double) {});
    bare.show();
    app.processEvents();

    // Taken in turns, so both meet the machine in the same state; the best of each counts.
    double base = 1e9;
    double studioEvent = 1e9;
    pushes = 0;
    for (int round = 0; round < kRounds; ++round) {
        base = std::min(base, drag(app, *lone));
        studioEvent = std::min(studioEvent, drag(app, studio.column(7).fader()));
    }
    const bool sounding = store.engine().isButtonPlaying(pad->id);
    std::printf("per mouse event: studio %.1f us, bare fader %.1f us; %d live pushes over %d events; pad %s\n",
                studioEvent * 1e6, base * 1e6, pushes, kRounds * (kEvents + 2), sounding ? "sounding" : "silent");
    if (pushes != kRounds * (kEvents + 2) || !sounding) {
        std::printf("expected one live push per event on a sounding pad\n");
        return 1;
    }
    figure("eq_fader_event_frame_share", studioEvent / kFrameSeconds, "frame", "<=0.10");
    figure("eq_fader_event_vs_bare_fader", studioEvent / base, "x_baseline", "<=2");
    return 0;
}
