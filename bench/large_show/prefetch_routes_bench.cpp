// The read-ahead of pad audio at the most pads a show may hold (ShowSet::kMaxPads), every pad on a file that
// exists (short WAVs, each pad's under a path of its own), with the whole program in this process: each
// route that asks for it (the whole show once the cache was emptied, the application becoming active, a
// board switch, an undo, a page pasted onto the current page, and the show opened from its file with the
// cache emptied) from its call until every file it asked for has been read, decoded and handed back, and
// a little after, so the route's own repaint is in. Each figure is the longest single stretch of
// main-thread work (the call or one turn of the event loop), as a ratio to one frame.
#include <QApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "engine/decode/DecodedAudioCache.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "shell/ShellRoot.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "support/FullChainPads.h"
#include "support/GuiBench.h"
#include "support/LargeShow.h"
#include "support/MainThreadStall.h"
#include "support/ProgramHome.h"
#include "support/ProgramScene.h"

using namespace qv;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 16.0;

struct Route {
    const char* name;
    std::function<void()> prepare; // untimed: what the route needs in place first
    std::function<void()> run;
    std::function<bool()> busy = {}; // beside the cache's reads, what the route is still waiting for
};

struct Figure {
    double callMs = 0;     // the route's own call
    double worstMs = 0;    // the call or the longest turn after it
    double worstCpuMs = 0; // the most processor time of the main thread in one of those
};

/// Turns the event loop until the cache has handed back all it was asked for and `ms` have passed.
bool settle(DecodedAudioCache& cache, double ms = 100) {
    const auto t0 = Clock::now();
    const auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    while (cache.pendingWork() > 0 || since() < ms) {
        if (since() > 120000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return true;
}

} // namespace

int main() {
    bench::styledOffscreenApp(false);
    bench::ProgramHome home;
    bench::ProgramScene program;
    if (!program.start()) return 1;
    AppStore& store = program.store();
    DecodedAudioCache& cache = store.engine().decodedAudioCache();
    const int pads = int(ShowSet::kMaxPads);
    // A page's worth of different sounds, half a second each; every pad links to one of them.
    test::TempFolder media;
    std::vector<std::string> sounds;
    for (unsigned k = 0; k < 48; ++k)
        sounds.push_back(bench::noiseFile(media, "sound-" + std::to_string(k) + ".wav", 0.5, k + 1));
    const ShowSet show = bench::onFiles(bench::showOfPads(pads), media.path(), sounds);
    const std::filesystem::path showFile = home.folder / "Documents" / "Large.quorvale";
    std::filesystem::create_directories(showFile.parent_path());
    if (!writeFileAtomically(showFile, *json::encodePretty(show).text)) return 1;
    store.document().setShow(show);
    store.playback().prefetchCurrentPage(); // as a show opened: the whole show asked for once, untimed
    if (!settle(cache)) return 1;
    bool opened = false;

    const auto boards = std::int64_t(store.document().show().groups.size());
    const std::vector<Route> routes = {
        // Every file of the show read again, as after the cache was emptied or a show was opened.
        {"whole show", [&] { cache.clear(); }, [&] { store.playback().prefetchCurrentPage(); }},
        {"activation", {}, [&] { program.scene->delegate().applicationDidBecomeActive(); }},
        {"board switch",
         {},
         [&] { store.editing().selectGroup((store.document().show().selectedGroupIndex + 1) % boards); }},
        {"undo",
         [&] {
             const SoundButton pad = store.document().currentPage().buttons.front();
             store.editing().renameButton(pad.id, pad.title + "'", std::nullopt, false);
         },
         [&] { store.document().undo(); }},
        {"page edit",
         [&] {
             store.editing().copyPage(1);
             program.prompter->alertAnswers.push_back("Paste");
         },
         [&] { store.editing().pastePage(0); }},
        // The show's file opened again, its pads' files not in the cache: read, put in place, its audio read.
        {"show open",
         [&] {
             cache.clear();
             opened = false;
             // The show was edited: its changes are let go, as the operator answers.
             program.prompter->alertAnswers = {"Don\u2019t Save", "Don\u2019t Save"};
         },
         [&] { store.files().queue().loadSet(showFile, [&] { opened = true; }); }, [&] { return !opened; }},
    };

    std::vector<Figure> figures;
    for (const Route& route : routes) {
        Figure f;
        for (int run = 0; run < 3; ++run) {
            if (route.prepare) route.prepare();
            if (!settle(cache)) return 1;
            double callMs = 0;
            const auto stall = bench::measureMainThreadStall(
                [&] {
                    const auto t0 = Clock::now();
                    route.run();
                    callMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                },
                [&, t0 = Clock::now()] {
                    return (route.busy && route.busy()) || cache.pendingWork() > 0 ||
                           Clock::now() - t0 < std::chrono::milliseconds(100);
                });
            f.callMs = std::max(f.callMs, callMs);
            f.worstMs = std::max(f.worstMs, stall.worstMs);
            f.worstCpuMs = std::max(f.worstCpuMs, stall.worstCpuMs);
        }
        figures.push_back(f);
    }

    std::printf("%-14s %12s %14s %10s %16s   (%d pads, the worst of 3)\n", "", "call ms", "longest ms", "frames",
                "its processor ms", pads);
    for (std::size_t i = 0; i < routes.size(); ++i)
        std::printf("%-14s %12.2f %14.2f %10.2f %16.2f\n", routes[i].name, figures[i].callMs, figures[i].worstMs,
                    figures[i].worstMs / kFrameMs, figures[i].worstCpuMs);
    for (std::size_t i = 0; i < routes.size(); ++i) {
        std::string name = routes[i].name;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::printf("figure large_show_prefetch_%s_longest_turn %.2f frames target <=1\n", name.c_str(),
                    figures[i].worstMs / kFrameMs);
    }
    return 0;
}
