// The store core on the large show: start-up with it as the working draft against the draft load start-up
// itself runs (reading the draft, decoding it, its parse tree freed aside), the main thread's share of one
// autosave, and one history snapshot against a plain copy of the show.
// Each figure is a ratio to a baseline of the same run, or a main-thread time where the target is one.
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "model/json/JsonCodec.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectDraft.h"
#include "support/BenchTiming.h"
#include "support/LargeShow.h"
#include "support/StoreRig.h"

using namespace qv;
using qv::bench::bestSeconds;

namespace {

void figure(const char* name, double value, const char* unit, const char* target) {
    std::printf("figure %s %.3f %s target %s\n", name, value, unit, target);
}

} // namespace

int main() {
    test::StoreRig rig;
    const ShowSet show = bench::largeShow();

    // The large show as an unsaved working draft.
    rig.start();
    rig.store.reset();
    const Date now = Date::now();
    const auto meta = ProjectDraft::Meta::of(show, std::nullopt, true, std::nullopt, std::nullopt, now);
    const auto bytes = ProjectDraft::encodeBundle(meta, show);
    if (!bytes || !ProjectDraft::writeWorkingDraft(*bytes, *ProjectDraft::encodeMeta(meta))) {
        std::printf("could not write the draft\n");
        return 1;
    }
    // The baseline: the load of the draft as start-up runs it, its show freed as the store's is.
    const double load = bestSeconds(3, [&] {
        if (!ProjectDraft::loadForRecovery().restored) std::printf("the draft did not load\n");
    });
    const auto document = json::encodePretty(show);
    const double decode = bestSeconds(3, [&] {
        if (!json::decodeText<ShowSet>(*document.text).value) std::printf("the document did not decode\n");
    });
    const double startup = bestSeconds(3, [&] {
        rig.start();
        rig.store.reset();
    });
    std::printf("draft load %.1f ms, document decode %.1f ms, start-up %.1f ms\n", load * 1e3, decode * 1e3,
                startup * 1e3);
    figure("store_startup_vs_draft_load", startup / load, "x", "<=3");

    auto& store = rig.start();
    if (store.document().show().groups.size() != show.groups.size()) {
        std::printf("the draft was not restored\n");
        return 1;
    }
    const double flush = bestSeconds(10, [&] { store.files().flushDraftNow(); });
    store.files().waitForDraftWrites();
    figure("store_draft_flush_main_thread_ms", flush * 1e3, "ms", "<=5");

    const double copy = bestSeconds(10, [&] {
        ShowSet c = store.document().show();
        (void)c;
    });
    int n = 0;
    const double snapshot = bestSeconds(10, [&] {
        store.document().registerUndo("Bench " + std::to_string(n++)); // a new step each time
    });
    std::printf("copy %.3f ms, snapshot %.4f ms\n", copy * 1e3, snapshot * 1e3);
    figure("store_undo_snapshot_vs_copy", snapshot / copy, "x", "<=1.5");
    rig.store.reset();
    return 0;
}
