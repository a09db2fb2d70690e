// The editor's media folder: audio used in place, audio extracted from generated videos to M4A (or
// CAF when the AAC encoder is not there) under free names, failures that never write into the folder,
// and the partial files of an interrupted import cleared.
#include "BounceFixtures.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/audio/AudioDecoder.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/media/MiniDawMedia.h"
#include "store/persistence/ProjectPackage.h"
#include "support/Fifo.h"
#include "support/StoreFolders.h"
#include "support/TestFiles.h"

namespace qv::bouncetest {
namespace {

// Source files go into tmp_/in, apart from the editor's media folder, so a listing of the media
// folder shows only what an import left there.
class MediaImport : public storetest::FoldersTest {
protected:
    void SetUp() override {
        FoldersTest::SetUp();
        fs::create_directories(tmp_ / "in");
    }
    /// A one-second film made by the ffmpeg program, with a 440 Hz tone unless `withAudio` is false.
    fs::path film(const std::string& name, bool withAudio = true) {
        const auto out = tmp_ / "in" / name;
        EXPECT_TRUE(test::writeFilm(out, withAudio)) << name;
        return out;
    }
    fs::path editorMedia() { return QuorvalePaths::appSupport({"MiniDAW", "Media"}); }
    // Hidden names have to show up in this listing, since the partial-file test compares dot files
    // as well.
    static std::vector<std::string> names(const fs::path& folder) { return namesStartingWith(folder, ""); }
};

TEST_F(MediaImport, AudioIsUsedWhereItLies) {
    const auto wav = writeFloatWav(tmp_ / "in" / "crowd.wav", dc(0.2, 48000, 0.1f), 48000);
    const auto r = MiniDawMedia::importMedia(wav, std::nullopt);
    EXPECT_EQ(r.url, wav);
    // The returned path is the source itself, so the media folder has to stay empty.
    EXPECT_TRUE(r.reusedSource);
    EXPECT_FALSE(r.extractedAudio);
    EXPECT_TRUE(names(editorMedia()).empty());
}

TEST_F(MediaImport, AudioWithCoverArtCountsAsAudio) {
    const auto song = tmp_ / "in" / "anthem.m4a";
    // The cover is a single mjpeg frame stored as a video stream and marked attached_pic. Treating
    // any video stream as a film would wrongly extract this song instead of using it in place.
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
    // Importing one film three times walks through the name candidates: "Walk In.m4a", then the
    // name with the time in seconds, then the same with a further "-2" if the third import falls
    // in the same second as the second.
    for (int i = 0; i < 3; ++i) {
        const auto r = MiniDawMedia::importMedia(movie, std::nullopt);
        // Must stop the test on failure, as the lines below dereference the path.
        ASSERT_TRUE(r.url) << r.failureMessage.value_or("");
        EXPECT_TRUE(r.extractedAudio);
        EXPECT_FALSE(r.reusedSource);
        EXPECT_EQ(r.url->parent_path(), editorMedia());
        EXPECT_EQ(r.url->extension(), ".m4a");
        made.push_back(*r.url);
        const auto back = readBack(*r.url);
        ASSERT_EQ(back.planes.size(), 2u);
        // The 5% margin leaves room for the padding that AAC adds, because it codes whole frames.
        EXPECT_NEAR(double(back.frames()) / back.rate, 1.0, 0.05);
        // Peaks are taken between frames 4410 and 40000, away from the start and end of the coded
        // tone. Both channels must carry the same level.
        EXPECT_NEAR(peakOf(back.planes[0], 4410, 40000), peakOf(back.planes[1], 4410, 40000), 0.01);
    }
    EXPECT_EQ(made[0].filename(), "Walk In.m4a");
    // rfind from position 0 can match only at the start, so this is a prefix test; the rest of the
    // name depends on the clock.
    EXPECT_EQ(made[1].filename().string().rfind("Walk In-", 0), 0u);
    EXPECT_NE(made[1], made[2]); // one second or not, the third import finds its own name
    EXPECT_EQ(names(editorMedia()).size(), 3u);
}

TEST_F(MediaImport, WithoutTheAacEncoderItWritesFloatCaf) {
    const auto movie = film("cue.mov");
    MiniDawMedia::Options noAac;
    // Forces the fallback even on a machine that has the encoder.
    noAac.aacAvailable = false;
    const auto r = MiniDawMedia::importMedia(movie, std::nullopt, noAac);
    ASSERT_TRUE(r.url);
    EXPECT_TRUE(r.extractedAudio);
    EXPECT_EQ(r.url->filename(), "cue.caf");
    // A CAF file opens with these four bytes, so the contents are checked and not just the
    // extension.
    EXPECT_EQ(bytesOf(*r.url).substr(0, 4), "caff");
    const auto back = readBack(*r.url);
    EXPECT_EQ(back.rate, 48000);
    ASSERT_EQ(back.planes.size(), 2u);
    EXPECT_NEAR(double(back.frames()) / 48000, 1.0, 0.05);
    EXPECT_GT(peakOf(back.planes[1]), 0.1f);
}

TEST_F(MediaImport, ProjectShowsExtractIntoTheProjectFolder) {
    // Only the folder of the project is created, not Gala.json: the import needs the document's
    // path to find the media folder, not its contents.
    const auto doc = tmp_ / "Projects" / "Gala" / "Gala.json";
    fs::create_directories(doc.parent_path());
    const auto r = MiniDawMedia::importMedia(film("intro.mp4"), doc);
    ASSERT_TRUE(r.url);
    EXPECT_EQ(*r.url, ProjectPackage::audioEditorFolder(doc) / "intro.m4a");
    EXPECT_TRUE(fs::is_directory(ProjectPackage::mediaFolder(doc)));
}

/// Every name made in a folder while it watches (inotify), hidden ones and ones removed again included.
class NamesMade {
public:
    // Non-blocking, so that the read in names() fails once the queue is empty and ends its loop
    // instead of waiting for another event.
    explicit NamesMade(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // IN_CREATE reports files made in place and IN_MOVED_TO those renamed into the folder. The
        // folder must exist already, or adding the watch fails and watching() stays false.
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
    }
    ~NamesMade() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool watching() const { return watching_; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // The bytes are read as inotify_event records, so the buffer needs their alignment. The
        // kernel returns only whole events, so none is split between two reads.
        alignas(inotify_event) char buffer[8192];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // len is 0 when an event carries no name. Otherwise the name is padded with null
                // bytes, and building the string stops at the first.
                if (event->len > 0) out.emplace_back(event->name);
                // Records vary in size: the fixed header is followed by len bytes of name, padding
                // included.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return out;
    }

private:
    int fd_;
    bool watching_ = false;
};

TEST_F(MediaImport, UnusableFilesFailWithoutWritingIntoTheFolder) {
    std::ofstream(tmp_ / "in" / "notes") << "just words";
    // Opening a FIFO to read normally blocks until a writer appears, so an import that simply
    // opened it would hang. returnsWithoutAWriter below checks that the call comes back.
    test::Fifo pipe(tmp_ / "in" / "Pipe.wav");
    ASSERT_TRUE(pipe.made());
    const auto silentFilm = film("silent.mp4", false);
    // Starts after the sources are made and before the first import, so each name it reports comes
    // from the imports.
    const NamesMade made(MiniDawMedia::mediaRoot(std::nullopt));
    ASSERT_TRUE(made.watching());
    struct Case {
        fs::path source;
        std::string message;
    };
    // The first two can be opened but hold no audio. The others are missing or not regular files,
    // and /dev/zero would never reach an end, so they get the "Could not access" message.
    for (const auto& c : {Case{silentFilm, "No usable audio track in silent.mp4"},
                          Case{tmp_ / "in" / "notes", "No usable audio track in notes"},
                          Case{tmp_ / "in" / "gone.wav", "Could not access gone.wav"},
                          Case{pipe.path(), "Could not access Pipe.wav"},
                          Case{"/dev/zero", "Could not access zero"}}) {
        MiniDawMedia::ImportResult r;
        EXPECT_TRUE(pipe.returnsWithoutAWriter([&] { r = MiniDawMedia::importMedia(c.source, std::nullopt); }))
            << c.source;
        EXPECT_FALSE(r.url);
        EXPECT_EQ(r.failureMessage, c.message);
    }
    // Checked before anything is written: not even a partial copy came and went.
    EXPECT_EQ(made.names(), std::vector<std::string>{});
    EXPECT_TRUE(names(editorMedia()).empty());
}

TEST_F(MediaImport, PartialFilesOfAnInterruptedImportAreClearedByTheNext) {
    const fs::path media = editorMedia();
    fs::create_directories(media);
    // Two kinds of leftovers: names with the import prefix, and hidden names with a 16-digit hex
    // token before ".part".
    const std::vector<std::string> stale = {".quorvales-import-5d1c.m4a", ".quorvales-import-5d1c.m4a.0123456789abcdef.part",
                                            ".Walk In.caf.fedcba9876543210-2.part"};
    // ".Walk In.m4a.part" lacks the hex token, so it is not taken for a leftover.
    const std::vector<std::string> kept = {"Walk In.m4a", ".notes", ".Walk In.m4a.part", ".quorvales-import-now.caf"};
    for (const auto& name : stale) std::ofstream(media / name) << "half";
    for (const auto& name : kept) std::ofstream(media / name) << "keep";
    // Ages are set after the writing, which would otherwise renew the modification time.
    for (const auto& name : stale) storetest::setOldTime(media / name);
    // Made as old as the leftovers, so these three can survive only because of their names. The
    // fresh import file survives only because of its age.
    for (const auto& name : {"Walk In.m4a", ".notes", ".Walk In.m4a.part"}) storetest::setOldTime(media / name);
    // ".quorvales-import-now.caf" is fresh: an import of another run may be making it right now.

    const auto r = MiniDawMedia::importMedia(film("Cue.mp4"), std::nullopt);
    ASSERT_TRUE(r.url) << r.failureMessage.value_or("");
    auto left = names(media);
    // Directory order is unspecified, so both lists are sorted before they are compared.
    std::sort(left.begin(), left.end());
    auto expected = kept;
    expected.push_back("Cue.m4a");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

TEST_F(MediaImport, ExtractionPastItsTimeLimitGivesNothing) {
    MiniDawMedia::Options hurried;
    // A limit of zero has run out by the time extraction starts. The result is reported like a
    // film without audio, and no partial file may remain.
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
    // Only the start position decides: a read that begins below 20000 is filled completely, even
    // if it runs past that frame. The first one at or beyond it fails, about 0.42 s into the 2 s
    // that length() promises, so extraction has already received frames by then.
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
    // The decoder is handed over directly, so broken.mov need not exist.
    auto file = audio::AudioFile::withDecoder(tmp_ / "in" / "broken.mov", std::make_unique<FailingDecoder>());
    EXPECT_FALSE(MiniDawMedia::extractAudioPCMToCAF(file, "broken", folder));
    EXPECT_TRUE(names(folder).empty());
}

TEST_F(MediaImport, SafeNames) {
    struct Case {
        const char* base;
        const char* safe;
    };
    // A slash would split the name into folders, so it becomes a dash. Outer whitespace, line
    // breaks included, is trimmed, and a name with nothing left becomes "Clip".
    for (const Case c : {Case{"Act 1/Scene 2", "Act 1-Scene 2"}, Case{"   ", "Clip"}, Case{"  Walk \n", "Walk"}})
        EXPECT_EQ(MiniDawMedia::safeBaseName(c.base), c.safe);
    // The last argument is the attempt, counted from 1: the first has no suffix, the second adds
    // the time, and from the third the attempt less one follows, hence "-2".
    EXPECT_EQ(MiniDawMedia::candidateName("Walk", "m4a", 1700000000, 1), "Walk.m4a");
    EXPECT_EQ(MiniDawMedia::candidateName("Walk", "m4a", 1700000000, 2), "Walk-1700000000.m4a");
    EXPECT_EQ(MiniDawMedia::candidateName("Walk", "m4a", 1700000000, 3), "Walk-1700000000-2.m4a");
}

} // namespace
} // namespace qv::bouncetest
