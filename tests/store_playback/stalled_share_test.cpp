// A share that stops answering holds up only its own files: with more work asked of it than it has threads
// (fires, peaks, overviews, lengths), a pad streamed from another share opens, and another file's peaks and
// length come, as soon as the same work does with nothing stalled; the stalled share keeps no more threads
// than its bound, and nothing of its work waits anywhere else.
#include <gtest/gtest.h>

#include <QObject>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "engine/AudioEngine.h"
#include "platform/core/ShareWork.h"
#include "platform/core/WhenReady.h"
#include "store/command/ShowCommand.h"
#include "store/core/LiveSound.h"
#include "store/playback/Playback.h"
#include "support/EventLoop.h"
#include "support/PlaybackRig.h"
#include "support/SeparateShare.h"
#include "support/StalledFiles.h"

using namespace qv;
using namespace qv::test;

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
    Clock::duration open{}, peaks{}, length{};
};

class StalledShare : public PlaybackTest {
protected:
    static constexpr int kHealthySlot = 0;
    static constexpr int kFirstHeldSlot = 1;
    // More fires than the share has threads, so the line behind them fills too.
    static constexpr int kHeldFires = ShareWork::kThreadsPerShare + 2;

    /// A pad whose file is longer than the engine keeps decoded: its fire opens a stream.
    SoundButton streamedPad(int slot, const std::string& title) {
        const auto seconds = AudioEngine::kStreamThresholdSeconds + 1;
        const auto frames = std::size_t(seconds * StoreRig::kRate);
        const auto path = rig.media / (title + ".wav");
        writeWav(path, std::vector<std::vector<float>>(2, std::vector<float>(frames, 0.25f)), int(StoreRig::kRate), 16,
                 false);
        return rig.soundPad(slot, title, path.string(), seconds);
    }

    /// How long `ask` takes to end (its result on the main thread), or nothing when it does not.
    template <class Ask> std::optional<Clock::duration> timeToEnd(Ask&& ask) {
        bool ended = false;
        const auto asked = Clock::now();
        whenEnded(ask(), &context, [&](const auto&) { ended = true; });
        if (!rig.waitFor([&] { return ended; })) return std::nullopt;
        return Clock::now() - asked;
    }

    /// The healthy share's work, timed, on files of its own (`tag`), so no cache answers it.
    Times healthyWork(const std::string& tag) {
        Times t;
        const auto pad = streamedPad(kHealthySlot, "Long " + tag);
        const auto pressed = Clock::now();
        s->playback().fire(pad);
        EXPECT_TRUE(rig.waitFor([&] { return s->engine().isButtonPlaying(pad.id); })) << "the streamed pad " << tag;
        t.open = Clock::now() - pressed;
        s->perform(ShowCommand::of(ShowCommand::Kind::hardStop));
        // The pad's own peaks for the now-playing strip go first: they are not what is timed next.
        EXPECT_TRUE(settleUntil([&] { return ShareWork::threadsOf(healthyShare) == 0; }));
        const auto file = rig.tone("Short " + tag + ".wav", 0.5f, 2.0);
        const auto peaks = timeToEnd([&] { return s->live().peaks(file, 4096); });
        const auto length = timeToEnd([&] { return s->live().durations({file}); });
        EXPECT_TRUE(peaks && length) << tag;
        t.peaks = peaks.value_or(Clock::duration::max());
        t.length = length.value_or(Clock::duration::max());
        return t;
    }

    /// Asks more of the held share than it has threads: fires of its pads, peaks, an overview, lengths.
    void flood(const std::vector<SoundButton>& held) {
        for (const auto& pad : held)
            s->playback().fire(pad);
        const auto& file = *held.front().filePath;
        (void)s->live().peaks(file, 4096);
        (void)s->live().overview(file);
        (void)s->live().durations({file, *held.back().filePath});
    }

    QObject context;
    std::string healthyShare = ShareWork::shareFor(rig.media.path().string());
};

// Within the same work's time with nothing stalled, as measured in the same attempt: four times it, or
// it and a tenth of a second on a fast run. A run that waits on the stalled share waits until it answers.
bool inTime(Clock::duration took, Clock::duration baseline) {
    return took <= std::max(4 * baseline, baseline + std::chrono::milliseconds(100));
}

TEST_F(StalledShare, HoldsUpOnlyItsOwnFilesWithAtMostItsBoundOfThreads) {
    s->playback().modes().setMultiPlay(true);
    constexpr int kAttempts = 3; // a loaded machine may slow one attempt; a stalled wait slows them all
    bool onTime = false;
    for (int attempt = 0; attempt < kAttempts && !onTime; ++attempt) {
        const std::string tag = std::to_string(attempt);
        const Times baseline = healthyWork("free " + tag);

        TempFolder disk;
        SeparateShare own(disk.path());
        const std::string heldShare = ShareWork::shareFor(disk.path().string());
        ASSERT_NE(heldShare, healthyShare);
        std::vector<SoundButton> held;
        for (int i = 0; i < kHeldFires; ++i) {
            const auto path = disk.path() / ("Held " + std::to_string(i) + ".wav");
            std::filesystem::copy_file(rig.tone("Held source " + tag + std::to_string(i) + ".wav", 0.5f, 1.0), path);
            held.push_back(rig.soundPad(kFirstHeldSlot + i, "Held " + std::to_string(i), path.string(), 1.0));
        }
        Times stalled;
        {
            StalledFiles stall({disk.path()});
            flood(held);
            ASSERT_TRUE(settleUntil([&] { return ShareWork::threadsOf(heldShare) == ShareWork::kThreadsPerShare; }))
                << ShareWork::threadsOf(heldShare);
            ASSERT_TRUE(stall.waitForStalledCalls(ShareWork::kThreadsPerShare));

            stalled = healthyWork("held " + tag);

            EXPECT_EQ(ShareWork::threadsOf(heldShare), ShareWork::kThreadsPerShare) << "past its bound";
            // Its share's threads and, once per folder, the fire's short look-up that the fire gives up on
            // (a look-up let go is not asked again while it is out): nothing else went to its disk.
            rig.settle();
            EXPECT_LE(stall.stalledCalls(), ShareWork::kThreadsPerShare + 1);
            for (const auto& pad : held)
                EXPECT_FALSE(s->engine().isButtonPlaying(pad.id));
            EXPECT_TRUE(stall.mainThreadPaths().empty()) << stall.mainThreadPaths().front();
            EXPECT_FALSE(stall.guardLifted());
        }
        // The held fires were dropped by the healthy run's Hard Stop: their reads, once the disk answers,
        // sound nothing.
        ASSERT_TRUE(settleUntil([&] { return ShareWork::threadsOf(heldShare) == 0; }));
        rig.settle();
        for (const auto& pad : held)
            EXPECT_FALSE(s->engine().isButtonPlaying(pad.id));

        onTime = inTime(stalled.open, baseline.open) && inTime(stalled.peaks, baseline.peaks) &&
                 inTime(stalled.length, baseline.length);
        if (!onTime)
            std::cout << "attempt " << attempt << ": open " << std::chrono::duration<double>(stalled.open).count()
                      << " s against " << std::chrono::duration<double>(baseline.open).count() << " s, peaks "
                      << std::chrono::duration<double>(stalled.peaks).count() << " s against "
                      << std::chrono::duration<double>(baseline.peaks).count() << " s, length "
                      << std::chrono::duration<double>(stalled.length).count() << " s against "
                      << std::chrono::duration<double>(baseline.length).count() << " s\n";
    }
    EXPECT_TRUE(onTime) << "the healthy share's work waited on the stalled one in every attempt";
}

} // namespace
