#pragma once
// Library tests: a service over a temporary folder with the poll driven by hand, fixture WAVs, a
// folder-access layer that counts its calls, and waiting for the service's background work.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/waveform/WaveformAnalyzer.h"
#include "library/MediaLibraryService.h"
#include "platform/paths/QuorvalePaths.h"
#include "support/DummyEngineDrive.h"
#include "support/EventLoop.h"
#include "support/TestFiles.h"

namespace qv::libtest {

namespace fs = std::filesystem;
using library::MediaLibraryOptions;
using library::MediaLibraryService;

using qv::test::settleUntil;
/// How long a library test lets a scan run before it calls it hung (a hang guard, not a timing check).
inline constexpr std::chrono::seconds kScanGuard{30};

/// A mono 16-bit WAV of `seconds` at 8 kHz.
inline fs::path wav(const fs::path& path, double seconds = 0.5) {
    fs::create_directories(path.parent_path());
    test::writeWav(path, {std::vector<float>(std::size_t(seconds * 8000), 0.25f)}, 8000, 16);
    return path;
}

inline void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Bookmarks are "bm:" and the path; every start and stop is counted per folder.
class CountingAccess final : public library::FolderAccess {
public:
    std::map<std::string, int> starts, stops;
    bool refuseBookmarks = false;

    std::optional<std::string> makeBookmark(const fs::path& folder, std::string* error) override {
        if (refuseBookmarks) {
            if (error) *error = "bookmarks refused";
            return std::nullopt;
        }
        return "bm:" + folder.string();
    }
    std::optional<fs::path> resolveBookmark(const std::string& bookmark) override {
        if (bookmark.rfind("bm:", 0) != 0) return std::nullopt;
        return fs::path(bookmark.substr(3));
    }
    bool startAccess(const fs::path& folder) override {
        ++starts[folder.string()];
        return true;
    }
    void stopAccess(const fs::path& folder) override { ++stops[folder.string()]; }
    int total(const std::map<std::string, int>& m) const {
        int n = 0;
        for (const auto& [k, v] : m)
            n += v;
        return n;
    }
};

/// A mount that stops answering, played by a duration reader that waits below `folder` until it is let go.
struct HungMount {
    void block() {
        std::lock_guard lock(mutex);
        open = false;
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        wake.notify_all();
    }
    /// The reader holds the mount: a walk still blocked when the test ends may wake after it.
    static library::DurationReader reader(std::shared_ptr<HungMount> mount) {
        return [mount](const std::string& path, int fd, std::int64_t size) {
            if (path.rfind(mount->folder.string(), 0) == 0) {
                std::unique_lock lock(mount->mutex);
                mount->wake.wait(lock, [&] { return mount->open; });
            }
            return WaveformAnalyzer::quickDurationOfOpen(path, fd, size);
        };
    }
    fs::path folder;
    std::mutex mutex;
    std::condition_variable wake;
    bool open = true;
};

class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() {
        test::ensureCoreApp();
        QuorvalePaths::setBaseFolders(tmp.path() / "support", tmp.path() / "documents");
        QuorvalePaths::resetMigrationForTesting();
    }

    /// A service on the test's snapshot file, no timer, no start-up scan unless asked.
    std::unique_ptr<MediaLibraryService> makeService(bool startupScan = false, int pollMs = 0) {
        MediaLibraryOptions o;
        o.duration = WaveformAnalyzer::quickDurationOfOpen;
        o.access = access;
        o.snapshotFile = snapshot();
        o.pollIntervalMs = pollMs;
        o.startupScan = startupScan;
        return std::make_unique<MediaLibraryService>(std::move(o));
    }

    /// Runs a scan to its end, and the scans it set off (a root added queues one).
    void scan(MediaLibraryService& s, const std::string& reason = "manual") {
        settle(s);
        bool done = false;
        s.scanAll(reason, [&] { done = true; });
        ASSERT_TRUE(settleUntil([&] { return done; }, kScanGuard));
        settle(s);
        s.waitForWrites();
    }
    /// Lets queued scans start and finish.
    void settle(MediaLibraryService& s) {
        qv::test::settleEvents();
        ASSERT_TRUE(settleUntil([&] { return !s.isScanning(); }, kScanGuard));
    }
    void poll(MediaLibraryService& s) {
        bool done = false;
        s.pollIfNeeded([&] { done = true; });
        ASSERT_TRUE(settleUntil([&] { return done; }, kScanGuard));
    }

    fs::path snapshot() const { return tmp.path() / "support" / "media-library.json"; }
    fs::path dir(const std::string& name) const {
        fs::create_directories(tmp.path() / name);
        return tmp.path() / name;
    }
    static const LibraryTrack* byRelative(const MediaLibraryService& s, const std::string& rel) {
        for (const auto& t : s.trackList())
            if (t.relativePath == rel) return &t;
        return nullptr;
    }

    test::TempFolder tmp;
    std::shared_ptr<CountingAccess> access = std::make_shared<CountingAccess>();
};

} // namespace qv::libtest
