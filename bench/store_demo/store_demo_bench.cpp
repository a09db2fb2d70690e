// The stock sound pack and the demo show at start-up: making the whole pack on a first start (wall time
// and speed against real time), the start-up's check when the pack is already in place, building and
// installing the demo show from an installed pack, and healing the demo show's paths when every file is
// there. Each start-up figure is the median of several runs.
#include <cstdio>
#include <ctime>

#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/SettingsStore.h"
#include "store/demo/DefaultShow.h"
#include "store/demo/DemoFactory.h"
#include "store/demo/StockSFX.h"
#include "demo/StockSounds.h"
#include "store/media/MediaIntegrity.h"
#include "support/BenchTiming.h"
#include "support/TestFiles.h"

int main() {
    using namespace qv;
    const test::TempFolder folder;
    QuorvalePaths::setBaseFolders(folder / "support", folder / "documents");
    SettingsStore::installStandard(makeMemorySettingsStore());

    double audioSeconds = 0;
    for (const auto& s : synth::stockSounds())
        audioSeconds += s.seconds;

    StockSFX stock;
    const std::clock_t cpu0 = std::clock();
    const auto first = stock.ensureInstalled(false);
    const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    if (first.failed || first.generated != int(synth::stockSounds().size())) {
        std::fprintf(stderr, "stock pack bench: %d sounds made, %d failed\n", first.generated, first.failed);
        return 1;
    }
    std::printf("stock pack: %d sounds, %.0f s of audio, made in %.2f s (%.2f s of processor time)\n", first.generated,
                audioSeconds, first.seconds, cpu);

    const double check = bench::medianSeconds(15, [&] { stock.ensureInstalled(false); });
    DemoFactory factory(stock);
    ShowSet demo;
    const double build = bench::medianSeconds(5, [&] { demo = factory.buildDemoShow(); });
    DefaultShow installed(factory, {});
    const double install = bench::medianSeconds(5, [&] { installed.rebuildFromPack(); });
    const double heal = bench::medianSeconds(15, [&] {
        ShowSet copy = demo;
        MediaIntegrity::healShowPaths(copy, {}, &stock);
    });

    std::printf("figure stock_pack_first_install %.2f s target <=3\n", first.seconds);
    std::printf("figure stock_pack_speed %.0f x_realtime target >=200\n", audioSeconds / first.seconds);
    std::printf("figure stock_pack_current_check %.2f ms target <=20\n", check * 1e3);
    std::printf("figure demo_show_build_from_pack %.1f ms target <=250\n", build * 1e3);
    std::printf("figure default_show_rebuild_from_pack %.1f ms target <=400\n", install * 1e3);
    std::printf("figure demo_show_heal_nothing_missing %.2f ms target <=30\n", heal * 1e3);
    return 0;
}
