// The decoded-audio cache: prefetch on the queue with the hand-off to the main thread, hits, entries of
// changed files decoded again, the length limit, eviction, invalidation, the fire's decodes and bad files.
#include <gtest/gtest.h>

#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "DecodeTestSupport.h"
#include "engine/decode/AudioFileDecoder.h"
#include "engine/decode/DecodedAudioCache.h"
#include "platform/core/ShareWork.h"
#include "support/CoreApp.h"
#include "support/EventLoop.h"
#include "support/Fifo.h"

namespace qv {
namespace {

using audio::AudioError;
using audio::AudioFormat;
using audio::test::TempFolder;
using audio::test::writeWav;
namespace fs = std::filesystem;

const AudioFormat kEngine = *AudioFormat::make(48000, 2);
constexpr int kFileRate = 8000; // small fixtures; the decode resamples them to the engine's rate

/// A mono file holding one constant level, so what a decode produced can be told apart by its value.
void writeLevel(const fs::path& path, float level, double seconds) {
    writeWav(path, {std::vector<float>(std::size_t(std::llround(seconds * kFileRate)), level)}, kFileRate, 16);
}

/// The level in the middle of an entry's left channel (clear of the resampler's edges).
float middleLevel(const CachedAudio& audio) {
    return audio.buffer->floatChannelData()[0][audio.buffer->frameLength() / 2];
}

/// The real decoder, counting its calls and recording the thread each ran on.
struct DecodeSpy {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> paths;
    std::vector<std::thread::id> threads;
    bool held = false;

    DecodedAudioCache::DecodeFunction function() {
        return [this](const std::string& path, const AudioFormat& target, AudioError* error) {
            auto result = AudioFileDecoder::loadAndConvert(path, target, error);
            std::unique_lock lock(mutex);
            paths.push_back(path);
            threads.push_back(std::this_thread::get_id());
            changed.notify_all();
            changed.wait(lock, [&] { return !held; });
            return result;
        };
    }
    /// While held, a decode that has read its file waits before it hands its result back.
    void hold(bool on) {
        std::lock_guard lock(mutex);
        held = on;
        changed.notify_all();
    }
    int calls() {
        std::lock_guard lock(mutex);
        return int(paths.size());
    }
    void waitForCalls(int n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return int(paths.size()) >= n; });
    }
};

CachedAudio fakeEntry(float level, FileIdentity identity = {}) {
    auto buffer = audio::test::constantBuffer(level, 16);
    return CachedAudio{buffer, 16.0 / 48000, 48000, identity};
}

bool settle(DecodedAudioCache& cache) {
    test::ensureCoreApp(); // whose event loop receives the cache's results
    return test::settleUntil([&] { return cache.pendingWork() == 0; }, std::chrono::seconds(60));
}

class DecodedAudioCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApp();
        cache.setTargetFormat(kEngine);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    TempFolder dir;
    DecodeSpy spy;
    DecodedAudioCache cache{spy.function()};
};

TEST_F(DecodedAudioCacheTest, AFireAndANextTurnPrefetchGoAheadOfAQueuedShowPrefetch) {
    // A show's whole prefetch is queued; a pad fired meanwhile is read at once, and a file just put on a
    // pad goes ahead of the rest of the show.
    std::vector<std::string> show;
    for (int i = 0; i < 6; ++i) {
        show.push_back(path("show" + std::to_string(i) + ".wav"));
        writeLevel(show.back(), 0.1f, 1);
    }
    writeLevel(path("fired.wav"), 0.5f, 1);
    writeLevel(path("assigned.wav"), 0.5f, 1);
    spy.hold(true); // the read-ahead's threads all wait with a file read
    cache.prefetch(show);
    bool delivered = false;
    cache.decode(path("fired.wav"), nullptr,
                 [&](std::optional<CachedAudio> a, const AudioError&) { delivered = a.has_value(); });
    cache.prefetch({path("assigned.wav")}, DecodedAudioCache::PrefetchTurn::next);
    // The fire is read beside the held read-ahead, not behind it.
    spy.waitForCalls(ShareWork::kBackgroundThreads + 1);
    spy.hold(false);
    ASSERT_TRUE(settle(cache));
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(cache.bufferIfCached(path("assigned.wav")).has_value());
    ASSERT_EQ(spy.paths.size(), 8u);
    const auto at = [&](const std::string& name) {
        return std::find(spy.paths.begin(), spy.paths.end(), path(name)) - spy.paths.begin();
    };
    EXPECT_LE(at("fired.wav"), ShareWork::kBackgroundThreads) << "the fire waited behind the prefetch";
    // Taken by the first read-ahead thread let go. The spy sees the calls in the order the threads make them,
    // not the order they took their jobs: on a loaded machine the other thread may read a show file or two
    // meanwhile, but the last of the show comes after it.
    EXPECT_LT(at("assigned.wav"), at(std::filesystem::path(show.back()).filename().string()))
        << "the file just put on a pad waited behind the show";
    EXPECT_LT(at("fired.wav"), at("assigned.wav")) << "a fire goes first";
}

TEST_F(DecodedAudioCacheTest, AShowAskedForAgainReadsOnlyWhatIsNewAndKeepsItsPageCached) {
    // More files than the cache holds: the page, read first, would be the first to go.
    std::vector<std::string> show;
    for (std::size_t i = 0; i < DecodedAudioCache::kMaxEntries + 10; ++i) {
        show.push_back(path("show" + std::to_string(i) + ".wav"));
        writeLevel(show.back(), 0.1f, 0.05);
    }
    const std::vector<std::string> page(show.begin() + 20, show.begin() + 24);
    const engine::VoiceShift slower{0.8f, 0};
    const auto ask = [&] {
        cache.prefetchAhead({page, {}}, [snapshot = show, page, slower] {
            return DecodedAudioCache::PrefetchList{snapshot, {{page[0], slower}}};
        });
        return settle(cache);
    };
    ASSERT_TRUE(ask());
    EXPECT_EQ(spy.calls(), int(show.size())); // each file once, the page's among them
    EXPECT_TRUE(cache.shifted(page[0], slower)) << "a rendering the list asked for was not made";
    writeLevel(path("new.wav"), 0.1f, 0.05);

    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> read;
    };
    const std::vector<Case> cases = {
        {"asked again unchanged", [] {}, {}},
        {"a file new to the show", [&] { show.push_back(path("new.wav")); }, {path("new.wav")}},
        {"a file invalidated", [&] { cache.invalidate(show[3]); }, {show[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = spy.paths.size();
        c.change();
        ASSERT_TRUE(ask());
        EXPECT_EQ(std::vector<std::string>(spy.paths.begin() + std::ptrdiff_t(before), spy.paths.end()), c.read);
        for (const std::string& p : page)
            EXPECT_TRUE(cache.bufferIfCached(p)) << p << " was evicted";
    }
}

TEST_F(DecodedAudioCacheTest, PrefetchDecodesOnTheQueueAndStoresOnTheMainThread) {
    writeLevel(path("a.wav"), 0.25f, 1);
    cache.prefetch({"", "", path("a.wav"), path("a.wav")});
    EXPECT_EQ(cache.pendingWork(), 1);
    spy.waitForCalls(1);
    // Decoded, but the main thread has not taken the result yet.
    EXPECT_FALSE(cache.contains(path("a.wav")));
    ASSERT_TRUE(settle(cache));
    EXPECT_EQ(spy.calls(), 1); // the empty strings and the repeat were dropped
    EXPECT_NE(spy.threads[0], std::this_thread::get_id());

    // Hits: the same shared buffer every time, no decode, also for a second prefetch.
    const auto first = cache.bufferIfCached(path("a.wav"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->buffer->format(), kEngine);
    EXPECT_NEAR(first->duration, 1.0, 1e-3);
    EXPECT_NEAR(middleLevel(*first), 0.25f, 1e-3);
    // Whether the file changed since is asked on the queue, never on the main thread: no decode follows.
    cache.prefetch({path("a.wav")});
    ASSERT_TRUE(settle(cache));
    const auto second = cache.bufferIfCached(path("a.wav"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->buffer, first->buffer);
    EXPECT_EQ(spy.calls(), 1);

    // The fire's store is a plain lookup target too.
    const CachedAudio fired = fakeEntry(0.5f, fileIdentity(path("a.wav")));
    cache.store(path("a.wav"), fired);
    EXPECT_EQ(cache.bufferIfCached(path("a.wav"))->buffer, fired.buffer);

    // Without the engine's format nothing is prefetched.
    DecodedAudioCache formatless{spy.function()};
    formatless.prefetch({path("a.wav")});
    EXPECT_EQ(formatless.pendingWork(), 0);
}

TEST_F(DecodedAudioCacheTest, AFileChangedOnDiskIsDecodedAgain) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        std::optional<float> levelAfter; // none: the file is gone
    };
    const std::vector<Case> cases = {
        {"rewritten in place, same size, newer time",
         [](const fs::path& p) {
             const auto before = fs::last_write_time(p);
             writeLevel(p, 0.5f, 1);
             fs::last_write_time(p, before + std::chrono::seconds(2));
         },
         0.5f},
        {"rewritten longer with the old time put back",
         [](const fs::path& p) {
             const auto before = fs::last_write_time(p);
             writeLevel(p, 0.75f, 1.5);
             fs::last_write_time(p, before);
         },
         0.75f},
        {"another file renamed over it with the same size and time",
         [](const fs::path& p) {
             const fs::path other = p.string() + ".new";
             writeLevel(other, 0.6f, 1);
             fs::last_write_time(other, fs::last_write_time(p));
             fs::rename(other, p);
         },
         0.6f},
        {"removed", [](const fs::path& p) { fs::remove(p); }, std::nullopt},
    };
    int decodes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".wav");
        writeLevel(file, 0.25f, 1);
        cache.prefetch({file.string()});
        ASSERT_TRUE(settle(cache));
        ASSERT_EQ(spy.calls(), ++decodes);
        ASSERT_TRUE(cache.bufferIfCached(file.string()));

        c.change(file);
        EXPECT_FALSE(cache.bufferIfCached(file.string())); // stale audio is never handed out
        EXPECT_FALSE(cache.contains(file.string()));
        cache.prefetch({file.string()});
        ASSERT_TRUE(settle(cache));
        const auto again = cache.bufferIfCached(file.string());
        if (!c.levelAfter) {
            EXPECT_FALSE(again);
            continue;
        }
        EXPECT_EQ(spy.calls(), ++decodes);
        ASSERT_TRUE(again);
        EXPECT_NEAR(middleLevel(*again), *c.levelAfter, 1e-3);
    }

    // Changed while its prefetch is queued, after that prefetch read it: asked for again, the file is
    // read again once that prefetch is done.
    const fs::path late = dir / "changed while queued.wav";
    writeLevel(late, 0.25f, 1);
    spy.hold(true);
    cache.prefetch({late.string()});
    spy.waitForCalls(++decodes);
    writeLevel(late, 0.5f, 1);
    fs::last_write_time(late, fs::last_write_time(late) + std::chrono::seconds(2));
    cache.prefetch({late.string()});
    spy.hold(false);
    ASSERT_TRUE(settle(cache));
    const auto fresh = cache.bufferIfCached(late.string());
    ASSERT_TRUE(fresh) << "the second ask was dropped";
    EXPECT_NEAR(middleLevel(*fresh), 0.5f, 1e-3);

    // An entry stored by a fire goes stale the same way.
    writeLevel(dir / "fired.wav", 0.25f, 1);
    cache.store(path("fired.wav"), *AudioFileDecoder::loadAndConvert(path("fired.wav"), kEngine));
    ASSERT_TRUE(cache.bufferIfCached(path("fired.wav")));
    fs::last_write_time(dir / "fired.wav", fs::last_write_time(dir / "fired.wav") + std::chrono::seconds(1));
    EXPECT_FALSE(cache.bufferIfCached(path("fired.wav")));
}

TEST_F(DecodedAudioCacheTest, OnlyFilesUpTo45SecondsAreCached) {
    writeLevel(dir / "45s.wav", 0.25f, 45);
    writeLevel(dir / "45.01s.wav", 0.25f, 45.01);
    writeLevel(dir / "60s.wav", 0.25f, 60);
    std::ofstream(dir / "text.wav") << "no length can be found in this";
    cache.prefetch({path("45s.wav"), path("45.01s.wav"), path("60s.wav"), path("text.wav"), path("missing.wav")});
    ASSERT_TRUE(settle(cache));
    ASSERT_TRUE(cache.bufferIfCached(path("45s.wav")));
    EXPECT_EQ(cache.bufferIfCached(path("45s.wav"))->buffer->frameLength(), 45u * 48000);
    EXPECT_EQ(cache.size(), 1u);
    // The long files were refused on their probed length, the missing one before that; a file whose
    // length cannot be found is still offered to the decoder.
    std::sort(spy.paths.begin(), spy.paths.end()); // read side by side, in no set order
    EXPECT_EQ(spy.paths, (std::vector<std::string>{path("45s.wav"), path("text.wav")}));
}

TEST_F(DecodedAudioCacheTest, BadFilesLeaveNoEntryAndTheRestIsCached) {
    std::vector<std::string> bad;
    for (const auto& c : decodetest::writeBadFiles(dir.path()))
        bad.push_back(path(c.name));
    writeLevel(dir / "good.wav", 0.25f, 0.5);
    std::vector<std::string> all = bad;
    all.push_back(path("good.wav"));
    cache.prefetch(all);
    ASSERT_TRUE(settle(cache));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.bufferIfCached(path("good.wav")));

    // The fire's decode reports why, on the main thread, and caches nothing.
    const QThread* main = QThread::currentThread();
    for (const std::string& p : bad) {
        SCOPED_TRACE(p);
        bool called = false;
        cache.decode(p, nullptr, [&](std::optional<CachedAudio> audio, const AudioError& error) {
            called = true;
            EXPECT_EQ(QThread::currentThread(), main);
            EXPECT_FALSE(audio);
            EXPECT_TRUE(error);
            EXPECT_NE(error.message.find(fs::path(p).filename().string()), std::string::npos) << error.message;
        });
        ASSERT_TRUE(settle(cache));
        EXPECT_TRUE(called);
        EXPECT_FALSE(cache.contains(p));
    }
}

TEST_F(DecodedAudioCacheTest, APrefetchedResultNeverReplacesAFiresEntry) {
    writeLevel(dir / "a.wav", 0.25f, 1);
    cache.prefetch({path("a.wav")});
    // The fire stores before the prefetch's result can reach the main thread.
    const CachedAudio fired = fakeEntry(0.5f, fileIdentity(path("a.wav")));
    cache.store(path("a.wav"), fired);
    ASSERT_TRUE(settle(cache));
    EXPECT_EQ(spy.calls(), 1);
    EXPECT_EQ(cache.bufferIfCached(path("a.wav"))->buffer, fired.buffer);
}

TEST_F(DecodedAudioCacheTest, APrefetchBeyond120EntriesCutsTheOldest30) {
    for (int i = 0; i < 120; ++i)
        cache.store("/elsewhere/" + std::to_string(i) + ".wav", fakeEntry(0.1f));
    EXPECT_EQ(cache.size(), 120u);
    writeLevel(dir / "new.wav", 0.25f, 0.5);
    cache.prefetch({path("new.wav")});
    ASSERT_TRUE(settle(cache));
    EXPECT_EQ(cache.size(), 91u);
    EXPECT_FALSE(cache.contains("/elsewhere/0.wav"));
    EXPECT_FALSE(cache.contains("/elsewhere/29.wav"));
    EXPECT_TRUE(cache.contains("/elsewhere/30.wav"));
    EXPECT_TRUE(cache.contains(path("new.wav")));
    // The fire's stores do not evict.
    for (int i = 0; i < 40; ++i)
        cache.store("/more/" + std::to_string(i) + ".wav", fakeEntry(0.1f));
    EXPECT_EQ(cache.size(), 131u);
}

// Renderings at a rate and pitch count against the seconds of audio the cache holds: one that takes it
// past kMaxHeldSeconds sends the oldest entries away, not the entry it was made from.
TEST_F(DecodedAudioCacheTest, RenderingsCountAgainstTheSecondsHeld) {
    constexpr int kOthers = 119;
    const double each = (DecodedAudioCache::kMaxHeldSeconds - 1.5) / kOthers;
    for (int i = 0; i < kOthers; ++i) {
        CachedAudio other = fakeEntry(0.1f);
        other.duration = each;
        cache.store("/elsewhere/" + std::to_string(i) + ".wav", other);
    }
    const CachedAudio second{audio::test::constantBuffer(0.25f, 48000), 1.0, 48000, {}};
    cache.store(path("second.wav"), second);            // 0.5 s under the bound
    cache.renderShifted(path("second.wav"), {0.8f, 0}); // 1.25 s more
    ASSERT_TRUE(settle(cache));
    ASSERT_TRUE(cache.shifted(path("second.wav"), {0.8f, 0}));
    EXPECT_FALSE(cache.contains("/elsewhere/0.wav"));
    EXPECT_TRUE(cache.contains("/elsewhere/1.wav"));
    EXPECT_EQ(cache.size(), std::size_t(kOthers));
}

TEST_F(DecodedAudioCacheTest, InvalidateRemovesTheNameInEveryFolderAndClearEmptiesAll) {
    cache.store("/show/a/Kick.wav", fakeEntry(0.1f));
    cache.store("/show/b/Kick.wav", fakeEntry(0.1f));
    cache.store("/show/a/Snare.wav", fakeEntry(0.1f));
    cache.invalidate("/show/a/Kick.wav");
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.contains("/show/a/Snare.wav"));

    writeLevel(dir / "stock.wav", 0.25f, 0.5);
    cache.prefetch({path("stock.wav")});
    ASSERT_TRUE(settle(cache));
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    cache.prefetch({path("stock.wav")});
    ASSERT_TRUE(settle(cache));
    EXPECT_EQ(spy.calls(), 2);
    EXPECT_TRUE(cache.contains(path("stock.wav")));
}

TEST_F(DecodedAudioCacheTest, FireDecodesOfDifferentFilesNeverWaitOnEachOtherAndRespectTheirCaller) {
    writeLevel(dir / "a.wav", 0.25f, 0.5);
    writeLevel(dir / "b.wav", 0.5f, 0.5);
    writeLevel(dir / "c.wav", 0.75f, 0.5);
    std::vector<std::string> delivered;
    auto record = [&](const std::string& name) {
        return [&delivered, name](std::optional<CachedAudio> audio, const AudioError& error) {
            EXPECT_TRUE(audio) << error.message;
            delivered.push_back(name);
        };
    };
    QObject caller;
    auto gone = std::make_unique<QObject>();
    spy.hold(true); // every read waits once it has read its file
    cache.decode(path("a.wav"), &caller, record("a"));
    cache.prefetch({path("b.wav")});
    cache.decode(path("c.wav"), gone.get(), record("c"));
    cache.decode(path("c.wav"), &caller, record("c again"));
    gone.reset();        // its handler must not run
    spy.waitForCalls(4); // all four read at once: none waits for another's
    EXPECT_EQ(std::set<std::thread::id>(spy.threads.begin(), spy.threads.end()).size(), 4u);
    spy.hold(false);
    ASSERT_TRUE(settle(cache));
    std::sort(delivered.begin(), delivered.end());
    EXPECT_EQ(delivered, (std::vector<std::string>{"a", "c again"}));
    EXPECT_EQ(cache.size(), 1u); // only the prefetch stored; the fire decides for its own results

    // A cache destroyed with work queued and running drops it without a crash. The decode it lets go may
    // still run after this test, so it is the real one, which holds nothing of the test.
    bool ran = false;
    {
        DecodedAudioCache doomed{DecodedAudioCache::DecodeFunction{}};
        doomed.setTargetFormat(kEngine);
        for (int i = 0; i < 5; ++i)
            doomed.decode(path("a.wav"), nullptr, [&](auto, const auto&) { ran = true; });
        doomed.prefetch({path("b.wav"), path("c.wav")});
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

// Quitting with a decode held by a reader that stalls (a FIFO held open with nothing written: the read
// waits as on a disk that stopped answering): the cache goes at once, and the decode let go delivers
// nothing once its read returns.
TEST_F(DecodedAudioCacheTest, ACacheGoesWithoutWaitingForADecodeAStalledReadHolds) {
    test::Fifo fifo(dir / "stalled.wav");
    ASSERT_TRUE(fifo.made());
    // The writing end held open: the decode's open returns and its read then waits.
    const int writer = ::open(fifo.path().c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    auto reading = std::make_shared<std::promise<void>>();
    auto entered = reading->get_future();
    auto stalledRead = [reading](const std::string& path, const AudioFormat&, AudioError*) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        reading->set_value();
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(fd, &byte, 1);
        ::close(fd);
        return std::optional<CachedAudio>{};
    };
    bool delivered = false;
    auto doomed = std::make_unique<DecodedAudioCache>(stalledRead);
    doomed->setTargetFormat(kEngine);
    doomed->decode(fifo.path().string(), nullptr, [&](auto, const auto&) { delivered = true; });
    entered.wait();
    // A hang guard, not a timing check: should the cache wait, a byte lets the read go after 20 s.
    std::atomic<bool> gone{false}, hung{false};
    std::thread guard([&] {
        for (int i = 0; i < 2000 && !gone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (gone) return;
        hung = true;
        [[maybe_unused]] const auto n = ::write(writer, "x", 1);
    });
    doomed.reset();
    gone = true;
    guard.join();
    EXPECT_FALSE(hung) << "the cache waited for the stalled read";
    ::close(writer); // the read returns at the pipe's end
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

} // namespace
} // namespace qv
