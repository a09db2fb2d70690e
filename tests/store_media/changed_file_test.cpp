// A pad's file re-rendered under the same path: once the media checks find the new file, the pads holding
// it take its length, and a mark out at the old end follows the end while one inside stays.
#include <gtest/gtest.h>

#include <cmath>

#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaOps.h"
#include "support/EventLoop.h"
#include "support/StoreRig.h"

namespace qv {
namespace {

TEST(ChangedFile, StoredLengthAndMarkOutAtTheEndFollowTheFile) {
    test::StoreRig rig;
    AppStore& store = rig.start();
    const std::string path = (rig.folder / "bumper.wav").string();
    constexpr int kRate = 8000;
    const auto render = [&](double seconds) {
        test::writeWav(path, {std::vector<float>(std::size_t(seconds * kRate), 0.1f)}, kRate, 16);
    };
    render(1.0);
    const auto ids = [&] {
        const auto& buttons = store.document().currentPage().buttons;
        return std::pair{buttons.at(0).id, buttons.at(1).id};
    }();
    store.document().editShow([&](ShowSet& s) {
        auto& buttons = s.groups.at(0).pages.at(0).buttons;
        for (auto* b : {&buttons.at(0), &buttons.at(1)}) {
            b->filePath = path;
            b->duration = 1.0;
        }
        buttons.at(0).markOut = 1.0; // at the end
        buttons.at(1).markOut = 0.4; // inside
    });
    const auto checkNow = [&] {
        store.media().checks().check({path});
        store.media().waitForChecks();
    };
    checkNow(); // the file as first found

    struct Case {
        double seconds, endPadMarkOut, insidePadMarkOut;
    };
    // Shortened past the inner mark out, that one moves to the end, and from there follows it.
    for (const Case c : {Case{2.0, 2.0, 0.4}, Case{0.25, 0.25, 0.25}, Case{1.5, 1.5, 1.5}}) {
        SCOPED_TRACE(c.seconds);
        render(c.seconds);
        checkNow();
        const auto pad = [&](const Uuid& id) { return *store.document().show().button(id); };
        EXPECT_TRUE(test::settleUntil([&] { return std::abs(pad(ids.first).duration - c.seconds) < 1e-6; }));
        for (const auto& [id, markOut] : {std::pair{ids.first, c.endPadMarkOut}, std::pair{ids.second, c.insidePadMarkOut}}) {
            EXPECT_NEAR(pad(id).duration, c.seconds, 1e-6);
            ASSERT_TRUE(pad(id).markOut);
            EXPECT_NEAR(*pad(id).markOut, markOut, 1e-6);
        }
    }
}

} // namespace
} // namespace qv
