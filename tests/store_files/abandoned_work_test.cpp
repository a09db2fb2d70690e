// The program's end gives up the file work its quit did not wait for: once abandoned, no copy or write
// begins, one under way stops at its next chunk, and none places its file or leaves a partial one. A
// recording keeps what reached it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FilesRig.h"
#include "platform/audio/AacEncoder.h"
#include "platform/audio/AudioFileWriter.h"
#include "platform/core/AbandonedWork.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/StalePartialFiles.h"
#include "store/persistence/PersistenceFiles.h"
#include "support/TestFiles.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

/// The process's file work abandoned from `abandon()` on, and going on again after the test.
struct AbandonedFromHere {
    void abandon() { abandonUnfinishedWork(); }
    ~AbandonedFromHere() { resumeAbandonedWorkForTesting(); }
};

std::vector<std::string> entriesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<float> levelFor(double s) { return std::vector<float>(std::size_t(48000 * s), 0.25f); }

TEST(AbandonedWork, NoWriteOrCopyBeginsOrGoesOnAndNoneLeavesAPartialFile) {
    struct Case {
        const char* what;
        /// Runs the write into `folder`, abandoning once it is under way (or before it begins); true when it
        /// placed its file.
        std::function<bool(const fs::path& folder, AbandonedFromHere& end)> write;
    };
    const std::vector<Case> cases{
        {"an atomic write not yet begun",
         [](const fs::path& folder, AbandonedFromHere& end) {
             end.abandon();
             return writeFileAtomically(folder / "Show.quorvale", "the new show");
         }},
        {"a copy under way",
         [](const fs::path& folder, AbandonedFromHere& end) {
             TaskControl control;
             control.progress = [&end](std::int64_t, std::int64_t, const std::string&) { end.abandon(); };
             std::string error;
             const bool placed = persistence::copyIntoPlace(folder / "source.bin", folder / "copy.bin", &error,
                                                            control) == persistence::PlaceResult::placed;
             EXPECT_NE(error.find("cancelled copying"), std::string::npos) << error;
             return placed;
         }},
        {"a bounce's file under way",
         [](const fs::path& folder, AbandonedFromHere& end) {
             auto writer = audio::AudioFileWriter::create(folder / "Mix.wav", audio::AudioFileKind::wav16, 1, 48000);
             if (!writer) return false;
             const auto mix = levelFor(0.5);
             const float* planes[] = {mix.data()};
             EXPECT_TRUE(writer->write(planes, std::int64_t(mix.size())));
             end.abandon();
             EXPECT_FALSE(writer->write(planes, std::int64_t(mix.size())));
             return writer->commit(audio::Placement::replace) == audio::CommitResult::placed;
         }},
        {"an encoding",
         [](const fs::path& folder, AbandonedFromHere& end) {
             test::writeWav(folder / "mix.wav", {levelFor(2), levelFor(2)}, 48000, 16);
             end.abandon();
             return bool(audio::encodeToM4A(folder / "mix.wav", folder / "Mix.m4a", {}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder tmp;
        std::ofstream(tmp / "Show.quorvale") << "the old show";
        std::ofstream(tmp / "source.bin") << std::string(1 << 20, 'x'); // sixteen chunks of a copy
        const auto before = entriesIn(tmp.path());
        bool placed = false;
        {
            AbandonedFromHere end;
            placed = c.write(tmp.path(), end);
        }
        EXPECT_FALSE(placed);
        auto after = entriesIn(tmp.path());
        std::erase(after, "mix.wav");
        EXPECT_EQ(after, before) << "a file was placed or left half-written";
        EXPECT_EQ(filestest::readText(tmp / "Show.quorvale"), "the old show");
    }
}

// A take keeps what reached it whatever the end does: it is the operator's recording, not a temporary file.
TEST(AbandonedWork, ARecordingKeepsWhatReachedIt) {
    test::TempFolder tmp;
    auto take = audio::AudioFileWriter::createDirect(tmp / "Take 1.wav", audio::AudioFileKind::wav16, 1, 48000);
    ASSERT_TRUE(take);
    const auto sound = levelFor(0.25);
    const float* planes[] = {sound.data()};
    AbandonedFromHere end;
    end.abandon();
    EXPECT_TRUE(take->write(planes, std::int64_t(sound.size())));
    EXPECT_EQ(take->commit(audio::Placement::exclusive), audio::CommitResult::placed);
    EXPECT_EQ(take->framesWritten(), std::int64_t(sound.size()));
    EXPECT_TRUE(fs::exists(tmp / "Take 1.wav"));
}

} // namespace
} // namespace qv
