// Show-editing benchmarks on the store rig (dummy device, manual clock, temporary folders):
//  1. a folder of 2,000 short WAV files imported onto a page of the largest grid: the longest time the
//     main thread is busy at once (the import's own call and each hand-back from the worker) while the
//     walk, the library rule and the duration probes run off it;
//  2. one pad edit of the large show of the model benchmark, to its undo step and scheduled draft.
// Prints "figure NAME VALUE UNIT target TARGET".
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"
#include "support/LargeShow.h"
#include "support/MainThreadStall.h"
#include "support/StoreRig.h"

using namespace qv;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void folderImportStall() {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.advance(0.2);
    store.document().setShow(ShowSet::empty("Bench"));
    store.editing().setBoardGrid(12, 14, false); // 168 pads
    const auto folder = rig.folder / "Import";
    std::filesystem::create_directories(folder);
    const std::vector<std::vector<float>> clip{std::vector<float>(4800, 0.25f)}; // 0.1 s
    for (int i = 0; i < 2000; ++i)
        test::writeWav(folder / ("clip " + std::to_string(i) + ".wav"), clip, 48000, 16);
    rig.prompter->alertAnswers.push_back("Fill Pads");

    const auto stall = bench::measureMainThreadStall([&] { store.media().importFolderToPage(folder); },
                                                     [&] {
                                                         return store.media().importProgress().active ||
                                                                !store.document().currentPage().buttons.back().filePath;
                                                     },
                                                     60000);
    const auto pads = store.document().currentPage().buttons; // a copy: the page is returned by value
    std::printf("folder import: 2000 files, %zu placed in %.0f ms over %d loop turns; %s\n",
                std::size_t(std::count_if(pads.begin(), pads.end(),
                                          [](const SoundButton& b) { return b.filePath.has_value(); })),
                stall.totalMs, stall.turns, store.shell().statusMessage().c_str());
    std::printf("figure store_folder_import_2000_main_stall_ms %.2f ms target <=16\n", stall.worstMs);
}

void editToDraft() {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.advance(0.2);
    store.document().setShow(bench::largeShow());
    store.document().resetHistory();
    std::vector<double> times;
    const auto& pads = store.document().show().groups[3].pages[2].buttons;
    for (std::size_t i = 0; i < 40; ++i) {
        SoundButton pad = pads[i % pads.size()];
        pad.title = "Edited " + std::to_string(i);
        const auto t0 = Clock::now();
        store.editing().updateButton(pad, true); // undo step, show written, draft scheduled
        times.push_back(ms(Clock::now() - t0));
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("pad edit on the large show: median %.2f ms, worst %.2f ms, %d undo steps\n", median, times.back(),
                store.document().undoDepth());
    std::printf("figure store_edit_to_draft_ms %.2f ms target <=5\n", median);
}

} // namespace

int main() {
    test::ensureCoreApp();
    folderImportStall();
    editToDraft();
    return 0;
}
