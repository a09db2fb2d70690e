// Saving a show of 10,000 pads (the most a show may hold) as a project (no media to copy: scaffold, Audio Editor sidecar, the
// relative form of every pad's path, encoding, the atomic write) against the atomic write of the same bytes
// alone, in the same run, and the save's own time. The draft flush a save asks for runs on the store's
// writer thread and is waited for outside the timed part; the save itself runs on the save queue and is
// timed until it is back. Each time is the median of several runs; encoding and writing a plain document
// is printed for reference. Then opening and saving projects of 100, 1,000 and 10,000 pads by turns: how
// the time per pad grows with the show.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "support/BenchTiming.h"
#include "support/LargeShow.h"
#include "support/LoadAndWait.h"
#include "support/PadGrowth.h"
#include "support/SaveAndWait.h"
#include "support/StoreRig.h"

int main() {
    using namespace qv;
    test::StoreRig rig;
    auto& store = rig.start();
    store.document().setShow(bench::showOfPads(10'000));
    const auto project = rig.folder / "Bench" / "Bench.quorvale";
    const auto plain = rig.folder / "Plain" / "Bench.quorvale";
    if (!test::saveAsAndWait(store.files(), project, false)) {
        std::fprintf(stderr, "save failed: %s\n", store.shell().statusMessage().c_str());
        return 1;
    }
    rig.waitForWrites();

    constexpr int runs = 5;
    bool ok = true;
    std::size_t size = 0;
    const double save = bench::medianSeconds(
        runs, [&] { ok = test::saveAndWait(store.files(), project, false) && ok; }, [&] { rig.waitForWrites(); });
    const double document = bench::medianSeconds(runs, [&] {
        const auto encoded = json::encodePretty(store.document().show());
        ok = encoded && writeFileAtomically(plain, *encoded.text) && ok;
        size = encoded.text ? encoded.text->size() : 0;
    });
    const double encodeOnly = bench::medianSeconds(runs, [&] { ok = json::encodePretty(store.document().show()) && ok; });
    std::string bytes;
    ok = readWholeFile(plain, bytes) && ok;
    const double write = bench::medianSeconds(runs, [&] { ok = writeFileAtomically(plain, bytes) && ok; });
    if (!ok) {
        std::fprintf(stderr, "a save or write failed\n");
        return 1;
    }
    std::printf("large show document: %.1f MB\n", double(size) / (1024.0 * 1024.0));
    std::printf("save as project         %8.1f ms\n", save * 1000);
    std::printf("encode + atomic write   %8.1f ms\n", document * 1000);
    std::printf("atomic write of bytes   %8.1f ms\n", write * 1000);
    std::printf("encode alone            %8.1f ms\n", encodeOnly * 1000);

    // Each size's project is opened (timed until the show is in), then saved back (timed until the save
    // is back), what each writes after it flushed outside the timing.
    std::vector<std::filesystem::path> projects;
    for (const int pads : bench::kGrowthPads) {
        const std::string name = "Pads" + std::to_string(pads);
        projects.push_back(rig.folder / name / (name + ".quorvale"));
        store.document().setShow(bench::showOfPads(pads));
        ok = test::saveAsAndWait(store.files(), projects.back(), false) && ok;
        rig.waitForWrites();
    }
    const auto since = [](std::chrono::steady_clock::time_point t0) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    std::array<double, bench::kGrowthPads.size()> opens{}, saves{};
    std::array<std::vector<double>, bench::kGrowthPads.size()> openRuns, saveRuns;
    const auto openAndSave = [&](std::size_t i) {
        auto t0 = std::chrono::steady_clock::now();
        test::openAndWait(store.files(), projects[i]);
        openRuns[i].push_back(since(t0));
        ok = store.document().show().padCount() == std::size_t(bench::kGrowthPads[i]) && ok;
        rig.waitForWrites(); // what the open writes after itself is not the save's
        t0 = std::chrono::steady_clock::now();
        ok = test::saveAndWait(store.files(), projects[i], false) && ok;
        const double saved = since(t0);
        rig.waitForWrites();
        return saved;
    };
    saves = bench::growthSeconds(5, 10, openAndSave);
    for (std::size_t i = 0; i < opens.size(); ++i) {
        std::sort(openRuns[i].begin(), openRuns[i].end());
        opens[i] = openRuns[i][openRuns[i].size() / 2];
    }
    if (!ok) {
        std::fprintf(stderr, "a sized open or save failed\n");
        return 1;
    }
    const double openGrowth = bench::printGrowth("open a project by show size:", opens);
    const double saveGrowth = bench::printGrowth("save a project by show size:", saves);

    std::printf("figure store_save_project_vs_write %.2f x_atomic_write target <=3\n", save / write);
    std::printf("figure store_save_10k_pads_ms %.1f ms target <=200\n", save * 1000);
    std::printf("figure store_open_growth_10k_vs_100_pads %.2f x_per_pad target <=2\n", openGrowth);
    std::printf("figure store_save_growth_10k_vs_100_pads %.2f x_per_pad target <=2\n", saveGrowth);
    return 0;
}
