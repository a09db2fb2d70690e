// The main thread on a disk that stops answering (played at the file layer, tests/support/StalledFiles.h),
// on the store rig (dummy device, manual clock, temporary folders): the longest time the main thread is
// busy at once, from the command through the turns of the event loop that follow (the store's clock run
// on in steps, so the draft, the deadlines and the checks it schedules come too). Beside each, the same
// with the disk answering, measured in the same run.
//  1. A pad fired with the data folder's disk stalled (its file and the stock pack are there).
//  2. A Contained save whose media lie on a disk whose reads stall.
//  3. A 2 GB file (sparse) dropped on a pad: read, copied into the library and taken by the pad.
//  4. A Library Sync of 10,000 pads, one share of them not answering.
//  5. Open Recent with a recent project on a share that stopped answering: the list read and written, its
//     projects looked for, the menu's list taken.
// Prints "figure NAME VALUE UNIT target TARGET".
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/AudioEngine.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaOps.h"
#include "store/persistence/ProjectDraft.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/MainThreadStall.h"
#include "support/PadsOnFiles.h"
#include "support/StalledFiles.h"
#include "support/StoreRig.h"

using namespace qv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

/// The store's own start-up steps (its one-off step at 0.15 s, the draft it writes) done before measuring.
void settleAway(test::StoreRig& rig) {
    rig.advance(1.0);
    rig.waitForWrites();
}

/// The worst single stretch of main-thread work: `start`, then turns with the store's clock moved on 20 ms
/// each, until `over` holds (or `turns` turns, or the guard).
double worstStall(test::StoreRig& rig, const std::function<void()>& start, const std::function<bool()>& over,
                  int turns = 150) {
    int left = turns;
    const auto running = [&] {
        rig.hardware->clearCapture(); // the rig's record of the device output, not the program's work: untimed
        return left-- > 0 && !over();
    };
    return bench::measureMainThreadStall(start, running, 120000, [&] { rig.advance(0.02); }).worstMs;
}

std::string tone(const fs::path& p, double seconds) {
    fs::create_directories(p.parent_path());
    test::writeWav(p, std::vector<std::vector<float>>(2, std::vector<float>(std::size_t(48000 * seconds), 0.2f)),
                   48000, 16);
    return p.string();
}

void fireWithTheDataFolderStalled() {
    double figures[2] = {0, 0};
    for (const bool stalled : {false, true}) {
        test::StoreRig rig;
        auto& store = rig.start();
        const fs::path data = QuorvalePaths::appSupportPath({});
        std::vector<std::string> paths;
        for (int i = 0; i < 24; ++i)
            paths.push_back(tone(data / "Demo Sounds" / ("pad " + std::to_string(i) + ".wav"), 2));
        store.document().setShow(bench::showOnFiles(paths, 2));
        store.playback().prefetchCurrentPage();
        rig.waitFor([&] { return store.engine().bufferIfCached(paths.back()).has_value(); });
        store.media().checkCurrentPage();
        store.media().waitForChecks();
        settleAway(rig);
        std::optional<test::StalledFiles> disk;
        if (stalled) disk.emplace(std::vector<fs::path>{data});
        const SoundButton pad = store.document().currentPage().buttons.front();
        figures[stalled] = worstStall(rig, [&] { store.playback().fire(pad); }, [] { return false; }, 100);
        if (stalled) {
            std::printf("fire with the data folder stalled: %s · main thread asked it %zu time(s)\n",
                        store.shell().statusMessage().c_str(), disk->mainThreadPaths().size());
        }
    }
    std::printf("fire: worst main-thread stretch %.2f ms with the data folder stalled, %.2f ms answering\n", figures[1],
                figures[0]);
    std::printf("figure fire_data_folder_stalled_main_stall_ms %.2f ms target <=16\n", figures[1]);
}

void containedSaveFromASlowDisk() {
    double figures[2] = {0, 0};
    for (const bool stalled : {false, true}) {
        test::StoreRig rig;
        auto& store = rig.start();
        const auto horn = tone(rig.folder / "slow" / "tone60.wav", 60);
        const fs::path project = rig.folder / "Cup" / "Cup.quorvale";
        fs::create_directories(project.parent_path());
        writeFileAtomically(project, *json::encodePretty(bench::showOnFiles({horn}, 2)).text);
        store.files().queue().loadSet(project);
        store.files().queue().waitForLoad();
        settleAway(rig);
        std::optional<test::StalledFiles> disk;
        if (stalled) disk.emplace(std::vector<fs::path>{rig.folder / "slow"}, test::StalledFiles::Calls::opens);
        figures[stalled] = worstStall(
            rig, [&] { store.files().queue().saveSet(std::nullopt, true); },
            [&] {
                return !stalled && !store.files().queue().saveRunning() &&
                       !store.files().project().collectProgress().active;
            });
        store.files().project().cancelCollect();
    }
    std::printf("contained save: worst main-thread stretch %.2f ms with the media's reads stalled, %.2f ms answering\n",
                figures[1], figures[0]);
    std::printf("figure contained_save_slow_disk_main_stall_ms %.2f ms target <=16\n", figures[1]);
}

void padDropOf2GB() {
    test::StoreRig rig;
    auto& store = rig.start();
    const fs::path big = rig.folder / "Stick" / "Concert.wav";
    fs::create_directories(big.parent_path());
    if (const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644); fd >= 0) ::close(fd);
    fs::resize_file(big, std::uintmax_t(2) << 30);
    const Uuid padId = store.document().currentPage().buttons.back().id;
    settleAway(rig);
    const auto t0 = Clock::now();
    const double worst =
        worstStall(rig, [&] { store.media().assignFile(padId, big, true); },
                   [&] { return !store.media().libraryCopyProgress().active; }, 1'000'000);
    const double whole = msSince(t0);
    const auto pad = store.document().show().button(padId);
    std::printf("2 GB drop: the pad took %s after %.0f ms (the main thread used to wait through all of it)\n",
                pad && pad->filePath ? pad->filePath->c_str() : "nothing", whole);
    std::printf("figure pad_drop_2gb_main_stall_ms %.2f ms target <=16\n", worst);
    std::error_code ec;
    fs::remove_all(MediaOps::libraryCopyFolder(), ec);
}

void librarySyncWithAShareNotAnswering() {
    double figures[2] = {0, 0};
    for (const bool stalled : {false, true}) {
        test::StoreRig rig;
        auto& store = rig.start();
        // 10,000 pads on 100 pages: one in ten on the share, the rest gone from a local folder.
        ShowSet show = ShowSet::empty("Bench");
        auto& pages = show.groups[0].pages;
        const SoundPage first = pages.front();
        while (pages.size() < 100)
            pages.push_back(first);
        int n = 0;
        for (auto& page : pages) {
            page.id = Uuid::random();
            page.columns = 10;
            page.rows = 10;
            page.buttons.resize(100);
            for (auto& b : page.buttons) {
                b.id = Uuid::random();
                b.kind = ButtonKind::sound;
                b.title = "Cue " + std::to_string(n);
                b.filePath = ((n % 10 == 0 ? rig.folder / "NAS" : rig.folder / "gone") / (b.title + ".wav")).string();
                ++n;
            }
        }
        fs::create_directories(rig.folder / "NAS");
        store.document().setShow(std::move(show));
        settleAway(rig);
        std::optional<test::StalledFiles> disk;
        if (stalled) disk.emplace(std::vector<fs::path>{rig.folder / "NAS"});
        store.shell().setStatusMessage("");
        figures[stalled] = worstStall(
            rig, [&] { store.media().syncFromLibrary(); },
            [&] { return store.shell().statusMessage().rfind("Library sync:", 0) == 0; }, 1000);
        if (stalled) std::printf("library sync, one share stalled: %s\n", store.shell().statusMessage().c_str());
    }
    std::printf("library sync of 10,000 pads: worst main-thread stretch %.2f ms with a share not answering, %.2f ms "
                "answering\n",
                figures[1], figures[0]);
    std::printf("figure library_sync_10000_share_stalled_main_stall_ms %.2f ms target <=16\n", figures[1]);
}

void openRecentWithADeadPath() {
    double figures[2] = {0, 0};
    for (const bool stalled : {false, true}) {
        test::StoreRig rig;
        auto& store = rig.start();
        std::vector<fs::path> projects;
        for (int i = 0; i < 12; ++i) {
            projects.push_back(rig.folder / (i == 3 ? "Share" : "Local") / ("Show " + std::to_string(i)) / "Show.quorvale");
            fs::create_directories(projects.back().parent_path());
            writeFileAtomically(projects.back(), "{}");
            store.files().recent().rememberRecent(projects.back());
        }
        store.files().recent().waitForRecentProjects();
        settleAway(rig);
        std::optional<test::StalledFiles> disk;
        if (stalled) disk.emplace(std::vector<fs::path>{rig.folder / "Share"});
        std::size_t listed = 0;
        figures[stalled] = worstStall(
            rig,
            [&] {
                store.files().recent().rememberRecent(projects.front());
                store.files().recent().readRecentProjects();
                listed = store.files().recent().recentProjectURLs().size(); // what the menu reads when it opens
            },
            [] { return false; }, 120);
        if (stalled) std::printf("open recent, one project on a stalled share: %zu listed\n", listed);
    }
    std::printf("open recent: worst main-thread stretch %.2f ms with a dead path, %.2f ms answering\n", figures[1],
                figures[0]);
    std::printf("figure open_recent_dead_path_main_stall_ms %.2f ms target <=16\n", figures[1]);
}

} // namespace

int main() {
    test::ensureCoreApp();
    fireWithTheDataFolderStalled();
    containedSaveFromASlowDisk();
    padDropOf2GB();
    librarySyncWithAShareNotAnswering();
    openRecentWithADeadPath();
    return 0;
}
