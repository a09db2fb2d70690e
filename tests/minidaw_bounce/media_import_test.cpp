// The editor's media folder: audio used in place, audio extracted from generated videos to M4A (or
// CAF when the AAC encoder is not there), copies and extractions under free names, and failures that
// leave nothing behind.
#include "BounceFixtures.h"

#include <cstdlib>

#include "platform/audio/AudioDecoder.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/media/MiniDawMedia.h"
#include "store/persistence/ProjectPackage.h"
#include "support/StoreFolders.h"

namespace qv::bouncetest {
namespace {

class MediaImport : public storetest::FoldersTest {
protected:
    void SetUp() override {
        FoldersTest::SetUp();
        fs::create_directories(tmp_ / "in");
    }
    /// A one-second film made by the ffmpeg program, with a 440 Hz tone unless `withAudio` is false.
    fs::path film(const std::string& name, bool withAudio = true) {
        const auto out = tmp_ / "in" / name;
        std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=1 ";
        if (withAudio) cmd += "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:a aac ";
        cmd += "-c:v mpeg4 -shortest '" + out.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out;
    }
    fs::path editorMedia() { return QuorvalePaths::appSupport({"MiniDAW", "Media"}); }
    static std::vector<std::string> names(const fs::path& folder) { return namesStartingWith(folder, ""); }
};

TEST_F(MediaImport, AudioIsUsedWhereItLies) {
    const auto wav = writeFloatWav(tmp_ / "in" / "crowd.wav", dc(0.2, 48000, 0.1f), 48000);
    const auto r = MiniDawMedia::importMedia(wav, std::nullopt);
    EXPECT_EQ(r.url, wav);
    EXPECT_TRUE(r.reusedSource);
    EXPECT_FALSE(r.extractedAudio);
    EXPECT_TRUE(names(editorMedia()).empty());
}

TEST_F(MediaImport, AudioWithCoverArtCountsAsAudio) {
    const auto song = tmp_ / "in" / "anthem.m4a";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=1 "
                            "-f lavfi -i color=c=red:size=32x32:duration=0.1 -map 0 -map 1 -frames:v 1 -c:a aac -c:v mjpeg "
                            "-disposition:v:0 attached_pic '" + song.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const auto r = MiniDawMedia::importMedia(song, std::nullopt);
    EXPECT_EQ(r.url, song);
    EXPECT_TRUE(r.reusedSource);
    EXPECT_TRUE(names(editorMedia()).empty());
}

TEST_F(MediaImport, FilmAudioIsExtractedToM4aUnderFreeNames) {
    const auto movie = film("Walk In.mp4");
    std::vector<fs::path> made;
    for (int i = 0; i < 3; ++i) {
        const auto r = MiniDawMedia::importMedia(movie, std::nullopt);
        ASSERT_TRUE(r.url) << r.failureMessage.value_or("");
        EXPECT_TRUE(r.extractedAudio);
        EXPECT_FALSE(r.reusedSource);
        EXPECT_EQ(r.url->parent_path(), editorMedia());
        EXPECT_EQ(r.url->extension(), ".m4a");
        made.push_back(*r.url);
        const auto back = readBack(*r.url);
        ASSERT_EQ(back.planes.size(), 2u);
        EXPECT_NEAR(double(back.frames()) / back.rate, 1.0, 0.05);
        EXPECT_NEAR(peakOf(back.planes[0], 4410, 40000), peakOf(back.planes[1], 4410, 40000), 0.01);
    }
    EXPECT_EQ(made[0].filename(), "Walk In.m4a");
    EXPECT_EQ(made[1].filename().string().rfind("Walk In-", 0), 0u);
    EXPECT_NE(made[1], made[2]); // one second or not, the third import finds its own name
    EXPECT_EQ(names(editorMedia()).size(), 3u);
}

TEST_F(MediaImport, WithoutTheAacEncoderItWritesFloatCaf) {
    const auto movie = film("cue.mov");
    MiniDawMedia::Options noAac;
    noAac.aacAvailable = false;
    const auto r = MiniDawMedia::importMedia(movie, std::nullopt, noAac);
    ASSERT_TRUE(r.url);
    EXPECT_TRUE(r.extractedAudio);
    EXPECT_EQ(r.url->filename(), "cue.caf");
    EXPECT_EQ(bytesOf(*r.url).substr(0, 4), "caff");
    const auto back = readBack(*r.url);
    EXPECT_EQ(back.rate, 48000);
    ASSERT_EQ(back.planes.size(), 2u);
    EXPECT_NEAR(double(back.frames()) / 48000, 1.0, 0.05);
    EXPECT_GT(peakOf(back.planes[1]), 0.1f);
}

TEST_F(MediaImport, ProjectShowsExtractIntoTheProjectFolder) {
    const auto doc = tmp_ / "Projects" / "Gala" / "Gala.json";
    fs::create_directories(doc.parent_path());
    const auto r = MiniDawMedia::importMedia(film("intro.mp4"), doc);
    ASSERT_TRUE(r.url);
    EXPECT_EQ(*r.url, ProjectPackage::audioEditorFolder(doc) / "intro.m4a");
    EXPECT_TRUE(fs::is_directory(ProjectPackage::mediaFolder(doc)));
}

TEST_F(MediaImport, UnusableFilesFailAndLeaveNothing) {
    std::ofstream(tmp_ / "in" / "notes") << "just words";
    struct Case {
        fs::path source;
        std::string message;
    };
    for (const auto& c : {Case{film("silent.mp4", false), "No usable audio track in silent.mp4"},
                          Case{tmp_ / "in" / "notes", "No usable audio track in notes"},
                          Case{tmp_ / "in" / "gone.wav", "Could not access gone.wav"}}) {
        const auto r = MiniDawMedia::importMedia(c.source, std::nullopt);
        EXPECT_FALSE(r.url);
        EXPECT_EQ(r.failureMessage, c.message);
    }
    EXPECT_TRUE(names(editorMedia()).empty());
}

TEST_F(MediaImport, ExtractionPastItsTimeLimitGivesNothing) {
    MiniDawMedia::Options hurried;
    hurried.exportTimeLimit = std::chrono::milliseconds(0);
    const auto r = MiniDawMedia::importMedia(film("long.mp4"), std::nullopt, hurried);
    EXPECT_FALSE(r.url);
    EXPECT_EQ(r.failureMessage, "No usable audio track in long.mp4");
    EXPECT_TRUE(names(editorMedia()).empty());
}

/// Stereo frames that read until `failAt`, then fail.
class FailingDecoder final : public audio::AudioDecoder {
public:
    const audio::AudioFormat& format() const override { return format_; }
    std::int64_t length() const override { return 96000; }
    std::int64_t read(std::int64_t start, float* const* dest, std::int64_t frames, audio::AudioError*) override {
        if (start >= 20000) return -1;
        for (int c = 0; c < 2; ++c) std::fill(dest[c], dest[c] + frames, 0.25f);
        return frames;
    }
    const char* backendName() const override { return "failing"; }

private:
    audio::AudioFormat format_ = audio::AudioFormat::standard(48000, 2);
};

TEST_F(MediaImport, ReaderFailingMidStreamLeavesNoPartialCaf) {
    const auto folder = tmp_ / "out";
    auto file = audio::AudioFile::withDecoder(tmp_ / "in" / "broken.mov", std::make_unique<FailingDecoder>());
    EXPECT_FALSE(MiniDawMedia::extractAudioPCMToCAF(file, "broken", folder));
    EXPECT_TRUE(names(folder).empty());
}

TEST_F(MediaImport, SafeNames) {
    struct Case {
        const char* base;
        const char* safe;
    };
    for (const Case c : {Case{"Act 1/Scene 2", "Act 1-Scene 2"}, Case{"   ", "Clip"}, Case{"  Walk \n", "Walk"}})
        EXPECT_EQ(MiniDawMedia::safeBaseName(c.base), c.safe);
    EXPECT_EQ(MiniDawMedia::candidateName("Walk", "m4a", 1700000000, 1), "Walk.m4a");
    EXPECT_EQ(MiniDawMedia::candidateName("Walk", "m4a", 1700000000, 2), "Walk-1700000000.m4a");
    EXPECT_EQ(MiniDawMedia::candidateName("Walk", "m4a", 1700000000, 3), "Walk-1700000000-2.m4a");
    // A file without an extension is copied as ".bin".
    std::ofstream(tmp_ / "in" / "raw") << "x";
    const auto copy = MiniDawMedia::copyInto(tmp_ / "copies", tmp_ / "in" / "raw");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->filename(), "raw.bin");
}

} // namespace
} // namespace qv::bouncetest
