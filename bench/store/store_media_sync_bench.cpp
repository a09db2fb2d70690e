// Media Sync's long work on the store rig (dummy device, manual clock, temporary folders): the longest time
// the main thread is busy at once (the command's own call, then each turn of the event loop) while the work
// runs elsewhere.
//  1. "Relink Folder…" over a folder of 100,000 entries (100 folders of 1,000 files, a few of them the
//     sounds the show's missing pads are found by); beside it, in the same run, the same relink made on the
//     calling thread, as the command ran before: the stall the operator used to sit through.
//  2. "Collect into Media…" of 1 GB (four files of 256 MB) into the project, up to the end of the save it
//     closes with (written on the save queue); beside it the whole collection's time, which the main thread
//     used to wait through, and a save of the same project alone: its call on the main thread against the
//     whole save.
// Prints "figure NAME VALUE UNIT target TARGET".
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaIntegrity.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"
#include "support/MainThreadStall.h"
#include "support/PadsOnFiles.h"
#include "support/StoreRig.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

void relinkWalkStall() {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.advance(0.2);
    const fs::path folder = rig.folder / "Drive";
    constexpr int entries = 100000, perFolder = 1000;
    std::vector<std::string> missing;
    for (int i = 0; i < entries; ++i) {
        const fs::path sub = folder / ("take folder " + std::to_string(i / perFolder));
        if (i % perFolder == 0) fs::create_directories(sub);
        // Every ten-thousandth entry is a sound a pad lost.
        const std::string name = "take " + std::to_string(i) + (i % 10000 == 0 ? ".wav" : ".txt");
        const int fd = ::open((sub / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
        if (i % 10000 == 0) missing.push_back("/gone/" + name);
    }
    ::sync();
    store.document().setShow(bench::showOnFiles(missing));

    ShowSet copy = store.document().show();
    const auto t0 = std::chrono::steady_clock::now();
    const int before = MediaIntegrity::relinkFromFolder(folder, copy);
    const double onTheCaller = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

    rig.prompter->openAnswers = {folder};
    const auto stall = bench::measureMainThreadStall([&] { store.media().relinkMissingFromFolderPanel(); },
                                                     [&] { return store.media().folderRelinkProgress().active; });
    std::printf("relink folder: %d entries in %.0f ms over %d loop turns (%s); the same relink on the calling thread: "
                "%.0f ms, %d pads\n",
                entries, stall.totalMs, stall.turns, store.shell().statusMessage().c_str(), onTheCaller, before);
    std::printf("figure media_relink_walk_100000_main_stall_ms %.2f ms target <=16\n", stall.worstMs);
}

void collectStall() {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.advance(0.2);
    std::vector<std::string> films;
    for (int i = 0; i < 4; ++i) {
        const fs::path film = rig.folder / "Drive" / ("film " + std::to_string(i) + ".wav");
        fs::create_directories(film.parent_path());
        if (const int fd = ::open(film.c_str(), O_CREAT | O_WRONLY, 0644); fd >= 0) ::close(fd);
        fs::resize_file(film, std::uintmax_t(256) << 20);
        films.push_back(film.string());
    }
    const fs::path project = rig.folder / "Bench" / "Bench.quorvale";
    fs::create_directories(project.parent_path());
    writeFileAtomically(project, *json::encodePretty(bench::showOnFiles(films)).text);
    store.files().queue().loadSet(project);
    store.files().queue().waitForLoad();

    rig.prompter->alertAnswers = {"Collect"};
    const auto stall = bench::measureMainThreadStall(
        [&] { store.files().project().collectProjectMedia(); },
        [&] { return store.files().project().collectProgress().active || store.files().queue().saveRunning(); });
    const std::string outcome = store.shell().statusMessage();
    // The collection ends with the project's save: the same save alone, its call against the whole of it.
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const auto t0 = Clock::now();
    store.files().queue().saveSet(std::nullopt, false);
    const double call = ms(Clock::now() - t0);
    store.files().queue().waitForSaves();
    const double whole = ms(Clock::now() - t0);
    std::printf("collect: 1 GB in %.0f ms (the main thread used to wait through all of it) over %d loop turns (%s); "
                "a save of the same project alone: %.2f ms on the main thread of %.2f ms in all\n",
                stall.totalMs, stall.turns, outcome.c_str(), call, whole);
    std::printf("figure media_collect_1gb_main_stall_ms %.2f ms target <=16\n", stall.worstMs);
}

} // namespace

int main() {
    test::ensureCoreApp();
    relinkWalkStall();
    collectStall();
    return 0;
}
