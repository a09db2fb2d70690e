// The Audio Editor's timeline while a clip is dragged: four lanes of 50 clips each at 1000 px/s, the
// landing ghost moved every frame, the timeline refreshed and what it marked dirty repainted into the
// offscreen window. Its cost per frame as a share of a 60 Hz frame, and against the same frames on an
// empty timeline measured in the same run.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/views/AudioEditorParts.h"
#include "audio_editor/views/MiniDawTimelineArea.h"
#include "audio_editor/views/MiniDawWindow.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store/AppStore.h"
#include "support/AudioEditorRig.h"
#include "support/BenchTiming.h"
#include "support/FakeMiniDawPreview.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"
#include "support/TestFiles.h"
#include "support/GuiBench.h"

using namespace qv;
using namespace qv::audioeditor;
using qv::bench::bestSeconds;

namespace {

constexpr int kLanes = 4;
constexpr int kClipsPerLane = 50;
constexpr double kPps = 1000;
constexpr int kFrames = 240;
constexpr int kRounds = 5;
constexpr double kFrameSeconds = 1.0 / 60;

void figure(const char* name, double value, const char* unit, const char* target) {
    std::printf("figure %s %.3f %s target %s\n", name, value, unit, target);
}

/// Four channels of 2 s clips with half a second between them, all on one short file.
MiniDawSession busySession(const std::filesystem::path& file) {
    MiniDawSession s = MiniDawSession::blank("Drag bench");
    s.ensureFourTracks();
    for (int lane = 0; lane < kLanes; ++lane) {
        for (int i = 0; i < kClipsPerLane; ++i) {
            MiniDawClip c;
            c.name = "Take " + std::to_string(lane + 1) + "." + std::to_string(i + 1);
            c.filePath = file.string();
            c.timelineStart = i * 2.5 + lane * 0.3;
            c.duration = 2;
            c.fadeIn = 0.2;
            c.fadeOut = 0.3;
            s.tracks[std::size_t(lane)].clips.push_back(c);
        }
    }
    return s;
}

/// Counts the paints of the widget it watches.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct Editor {
    std::unique_ptr<MiniDawWindow> window;
    PaintCount lanePaints;

    Editor(test::StoreRig& rig, const MiniDawWindowParts& parts, const MiniDawSession& session) {
        MiniDawEditorState::Store groups = test::editorGroups(*rig.store);
        window = std::make_unique<MiniDawWindow>(groups, std::make_unique<test::FakeMiniDawPreview>(), parts);
        ShellStyle::applyTo(window.get());
        window->resize(1280, 820);
        window->show();
        rig.settle();
        QApplication::processEvents();
        MiniDawEditorState& state = window->state();
        state.setSession(session);
        state.pixelsPerSecond = kPps;
        state.touch();
        QApplication::processEvents();
        // Half way along, where clips of every lane are on screen.
        window->timeline()->scrollArea()->horizontalScrollBar()->setValue(int(60 * kPps));
        QApplication::processEvents();
        // The lane under the ghost changes every 60 frames: any lane's paint counts.
        for (auto* lane : window->timeline()->lanes()) lane->installEventFilter(&lanePaints);
    }

    /// One frame of the drag: the ghost moves, the timeline refreshes and repaints what changed.
    void step(int i) {
        MiniDawEditorState& state = window->state();
        state.liveClipDrag = LiveClipDrag{"Take 1.25", 2, 60 + (i % 60) * 0.015, i / 60 % kLanes, i % 2 == 0};
        state.touch();
        QApplication::processEvents(); // the refresh
        QApplication::processEvents(); // the repaint it asked for
    }

    double drag() {
        return bestSeconds(1, [&] {
                   for (int i = 0; i < kFrames; ++i) step(i);
               }) /
               kFrames;
    }
};

} // namespace

int main() {
    bench::styledOffscreenApp(true);
    test::StoreRig rig;
    rig.start();
    const auto file = rig.folder / "take.wav";
    test::writeWav(file, {std::vector<float>(48000 * 3, 0.25f)}, 48000, 16);

    // Each editor its own store: an editor's session is its document's open one, so two on one store
    // would both show the last set.
    test::StoreRig emptyRig;
    emptyRig.start();
    const MiniDawWindowParts parts = programWindowParts();
    Editor busy(rig, parts, busySession(file));
    Editor empty(emptyRig, parts, MiniDawSession::blank("Empty"));
    if (busy.window->state().session().tracks[0].clips.size() != std::size_t(kClipsPerLane)) {
        std::printf("the busy editor did not take its clips\n");
        return 1;
    }

    // Taken in turns, so both meet the machine in the same state; the best of each counts.
    busy.lanePaints.paints = 0;
    double base = 1e9;
    double loaded = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        base = std::min(base, empty.drag());
        loaded = std::min(loaded, busy.drag());
    }
    if (busy.lanePaints.paints < kRounds * kFrames) {
        std::printf("the lanes painted %d times in %d frames\n", busy.lanePaints.paints, kRounds * kFrames);
        return 1;
    }
    std::printf("per drag frame: 4 x %d clips at %.0f px/s %.1f us, empty timeline %.1f us\n", kClipsPerLane, kPps,
                loaded * 1e6, base * 1e6);
    figure("audio_editor_drag_repaint_frame_share", loaded / kFrameSeconds, "frame", "<=0.25");
    figure("audio_editor_drag_repaint_vs_empty", loaded / base, "x_baseline", "report");
    busy.window.reset();
    empty.window.reset();
    rig.settle();
    return 0;
}
