// What a bounce writes: each format's header and audio, the failure texts, the encoding time limit,
// and that a failed bounce keeps the file it would have replaced and leaves no temporary file.
#include "BounceFixtures.h"

#include <cstdint>
#include <functional>
#include <limits>

#include "engine/minidaw/MiniDawBounce.h"
#include "model/json/JsonCodec.h"
#include "support/ReadOnlyFolder.h"

namespace qv::bouncetest {
namespace {

class BounceFiles : public ::testing::Test {
protected:
    // Writes sine.wav anew on each call with the same samples, so earlier sessions that point at
    // it stay valid. The mono tone sits at centre, which makes its peak 0.3536 on both sides.
    MiniDawSession centredSine() {
        return sessionWith(clipOf(writeFloatWav(tmp_ / "sine.wav", sine(1, 48000, 1000, 0.5f), 48000), 0, 1, "Sine"), 1);
    }
    std::string failure(const MiniDawSession& s) {
        const auto err = MiniDawBounce::bounce(s, tmp_ / "fail.wav", MiniDawBounceFormat::wav);
        return err ? err->errorDescription() : "no error";
    }
    // Looks in both places where a bounce could leave something: the system's temporary folder, by
    // prefix, and the target folder, by a leading dot. The system folder is shared, so tests
    // compare with a list taken beforehand instead of expecting an empty one.
    std::vector<std::string> leftovers() {
        auto t = namesStartingWith(fs::temp_directory_path(), MiniDawBounce::temporaryPrefix);
        for (auto& n : namesStartingWith(tmp_.path(), ".")) t.push_back(n);
        return t;
    }

    test::TempFolder tmp_;
};

// The casts to unsigned matter where char is signed: a byte of 0x80 or more would otherwise extend
// its sign over the other byte. Bytes 34 12 in hex read as 0x1234 here and as 0x3412 in be16.
std::uint16_t le16(const std::string& b, std::size_t at) { return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8); }
std::uint16_t be16(const std::string& b, std::size_t at) { return std::uint16_t(std::uint8_t(b[at]) << 8 | std::uint8_t(b[at + 1])); }

TEST_F(BounceFiles, WavIsLittleEndianAndAiffBigEndianSixteenBit) {
    const auto s = centredSine();
    const auto before = leftovers();
    ASSERT_FALSE(MiniDawBounce::bounce(s, tmp_ / "mix.wav", MiniDawBounceFormat::wav));
    ASSERT_FALSE(MiniDawBounce::bounce(s, tmp_ / "mix.aiff", MiniDawBounceFormat::aiff));

    const auto wav = bytesOf(tmp_ / "mix.wav");
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // The body of the fmt chunk begins at byte 20, after the 12-byte RIFF header and the chunk's
    // own id and size. The format tag comes first, the channels follow at 22 and the bit depth at
    // 34.
    EXPECT_EQ(le16(wav, 20), 1);  // integer PCM
    EXPECT_EQ(le16(wav, 22), 2);  // stereo
    EXPECT_EQ(le16(wav, 34), 16); // bits

    const auto aiff = bytesOf(tmp_ / "mix.aiff");
    EXPECT_EQ(aiff.substr(0, 4), "FORM");
    EXPECT_EQ(aiff.substr(8, 4), "AIFF");
    // Chunks are looked up by id because their order in an AIFF is not fixed. After id and size
    // come the channels at +8, a four-byte frame count at +10 and the sample size at +14.
    const auto comm = aiff.find("COMM");
    ASSERT_NE(comm, std::string::npos);
    EXPECT_EQ(be16(aiff, comm + 8), 2);   // channels
    EXPECT_EQ(be16(aiff, comm + 14), 16); // sample size
    // The same sample as a big-endian word in the AIFF and a little-endian one in the WAV.
    const auto ssnd = aiff.find("SSND");
    const auto data = wav.find("data");
    ASSERT_NE(ssnd, std::string::npos);
    ASSERT_NE(data, std::string::npos);
    // A cycle is 48 frames, so the crest is at frame 12; a stereo frame of 16-bit samples takes 4
    // bytes.
    const std::size_t frame12 = 12 * 4; // the sine's first crest, left channel
    // The WAV samples follow the chunk's id and size, 8 bytes. SSND has an offset and a block size
    // of 4 bytes each in between, hence 16.
    EXPECT_EQ(be16(aiff, ssnd + 16 + frame12), le16(wav, data + 8 + frame12));
    // The cast brings back the sign; 0.3536 of full scale is a word of about 11587.
    EXPECT_NEAR(std::int16_t(le16(wav, data + 8 + frame12)) / 32768.0, 0.3536, 0.001);

    const auto a = readBack(tmp_ / "mix.aiff");
    EXPECT_EQ(a.rate, 48000);
    // Exact equality: both formats must hold the same rounded samples, differing only in byte
    // order.
    EXPECT_EQ(a.planes, readBack(tmp_ / "mix.wav").planes);
    EXPECT_EQ(leftovers(), before);
}

TEST_F(BounceFiles, M4aIsStereoAacAndLeavesNoTemporaryFile) {
    const auto before = leftovers();
    ASSERT_FALSE(MiniDawBounce::bounce(centredSine(), tmp_ / "mix.m4a", MiniDawBounceFormat::m4a));
    const auto m4a = bytesOf(tmp_ / "mix.m4a");
    // An MP4 file opens with a box whose four-byte size precedes its type, so the type starts at
    // byte 4.
    EXPECT_EQ(m4a.substr(4, 4), "ftyp");
    EXPECT_NE(m4a.find("mp4a"), std::string::npos); // an AAC sample entry
    auto file = audio::AudioFile::openForReading(tmp_ / "mix.m4a");
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->decoderName(), "ffmpeg");
    EXPECT_EQ(file->processingFormat().channelCount(), 2);
    EXPECT_EQ(file->processingFormat().sampleRate(), 48000);
    // AAC codes blocks of 1024 frames, so the length may differ from the source by padding; two
    // blocks are allowed.
    EXPECT_NEAR(double(file->length()), 48000, 2048);
    const auto r = readBack(tmp_ / "mix.m4a");
    // Looks from 0.1 s to 0.9 s, away from the codec's edges, with a wider tolerance because the
    // coding is lossy.
    EXPECT_NEAR(peakOf(r.planes[0], 4800, 43200), 0.3536f, 0.02);
    EXPECT_EQ(leftovers(), before);
}

TEST_F(BounceFiles, EncodingPastItsTimeLimitStopsAndKeepsTheOldFile) {
    const auto out = tmp_ / "mix.m4a";
    // The content is a WAV under an .m4a name; that does not matter, since only its bytes are
    // compared afterwards.
    test::writeWav(out, {{0.0f}}, 48000, 16); // what a previous bounce left there
    const auto old = bytesOf(out);
    const auto before = leftovers();
    // A limit of zero has run out as soon as encoding is under way, so the test needs no slow
    // input.
    const auto err = MiniDawBounce::bounce(centredSine(), out, MiniDawBounceFormat::m4a, std::nullopt,
                                           MiniDawBounce::Options{std::chrono::milliseconds(0)});
    ASSERT_TRUE(err);
    EXPECT_EQ(err->errorDescription(), "Could not encode compressed audio.");
    EXPECT_EQ(bytesOf(out), old);
    EXPECT_EQ(leftovers(), before);
}

TEST_F(BounceFiles, FailedWriteKeepsTheOldFile) {
    const auto folder = tmp_ / "locked";
    fs::create_directories(folder);
    test::writeWav(folder / "mix.wav", {{0.0f}}, 48000, 16);
    const auto old = bytesOf(folder / "mix.wav");
    const auto s = centredSine();
    test::ReadOnlyFolder locked(folder);
    // If the folder could not be locked, the bounce might simply succeed and the checks below
    // would mean nothing, so the test stops here.
    ASSERT_EQ(locked.error(), "");
    const auto err = MiniDawBounce::bounce(s, folder / "mix.wav", MiniDawBounceFormat::wav);
    ASSERT_TRUE(err);
    // Only the beginning of the text is fixed; what follows it is left open.
    EXPECT_EQ(err->errorDescription().rfind("Bounce failed: ", 0), 0u) << err->errorDescription();
    EXPECT_EQ(bytesOf(folder / "mix.wav"), old);
}

TEST_F(BounceFiles, RangeTooLongForMemoryIsRefused) {
    auto s = centredSine();
    // A day at 768 kHz is about 66 billion frames, over 265 GB for one channel of floats. Both the
    // rate and the day pass the range checks, so the refusal has to come from the memory needed.
    s.sampleRate = 768000;
    const auto err = MiniDawBounce::bounce(s, tmp_ / "day.wav", MiniDawBounceFormat::wav, MiniDawSession::Range{0, 86400});
    ASSERT_TRUE(err);
    EXPECT_EQ(err->errorDescription(), "Bounce failed: not enough memory for a range that long");
    EXPECT_FALSE(fs::exists(tmp_ / "day.wav"));
}

TEST_F(BounceFiles, FailureTexts) {
    const auto sineFile = tmp_ / "sine.wav";
    writeFloatWav(sineFile, sine(1, 48000, 1000, 0.5f), 48000);
    // A readable file of zeros, to tell a mix that is silent from audio that could not be decoded.
    const auto silent = writeFloatWav(tmp_ / "silent.wav", dc(1, 48000, 0), 48000);
    std::ofstream(tmp_ / "junk.wav") << "not audio at all, only words";

    auto allMuted = sessionWith(clipOf(sineFile, 0, 1), 1);
    for (auto& t : allMuted.tracks) t.mute = true;
    // A clip whose file is gone is still a clip: the text names it rather than calling the session empty.
    const auto lostIntro = sessionWith(clipOf(tmp_ / "gone.wav", 0, 1, "Intro"), 1);
    auto soloedElsewhere = sessionWith(clipOf(sineFile, 0, 1), 1);
    // Track 2 holds no clip, and its solo shuts out track 0. The session still counts as having
    // audio, so the text speaks of nothing decodable in range rather than of an empty session.
    soloedElsewhere.tracks[2].solo = true;
    // Here one clip does decode, so the text reports a peak of zero and adds the missing file as a
    // possible cause.
    auto silentWithLost = sessionWith(clipOf(silent, 0, 1, "Quiet"), 1);
    silentWithLost.tracks[1].clips.push_back(clipOf(tmp_ / "gone.wav", 0.5, 1, "Intro"));
    const auto junk = sessionWith(clipOf(tmp_ / "junk.wav", 0, 1, ""), 1);

    const std::string nothing = "Nothing to bounce — drop audio on a track first.";
    struct Case {
        MiniDawSession session;
        std::string text;
    };
    // Unreadable clips are named by file and not by clip: the clip "Intro" appears as 'gone.wav'.
    for (const auto& c : {
             Case{allMuted, nothing},
             Case{MiniDawSession::blank("Empty"), nothing},
             Case{lostIntro, "Bounce was silent — could not read clip audio ('gone.wav' (missing)). Try re-importing "
                             "the file."},
             Case{soloedElsewhere, "Bounce was silent — could not read clip audio (no decodable audio in range). Try "
                                   "re-importing the file."},
             Case{silentWithLost, "Bounce was silent — peak was digital zero after mix ('gone.wav' (missing))."},
             Case{junk, "Bounce was silent — could not read clip audio ('junk.wav' (unreadable)). Try re-importing "
                        "the file."},
         })
        EXPECT_EQ(failure(c.session), c.text);
    // All cases share this output path, so one check shows that none of them wrote a file.
    EXPECT_FALSE(fs::exists(tmp_ / "fail.wav"));
}

TEST_F(BounceFiles, ClipsThatCannotBeReadAreNamedAndLeftOutOrTheMixIsRefused) {
    auto s = centredSine();
    // Hit.wav exists but cannot be decoded, whereas Crowd.wav is never written. That gives the two
    // kinds of entry expected below: true for missing, false for unreadable.
    std::ofstream(tmp_ / "Hit.wav") << "not audio at all, only words";
    s.tracks[1].clips.push_back(clipOf(tmp_ / "Crowd.wav", 0.25, 0.5, "Crowd"));
    s.tracks[2].clips.push_back(clipOf(tmp_ / "Hit.wav", 0, 1, "Hit"));
    // It starts at 5 s while the range ends at 1 s, so it must not be listed although its file is
    // missing too.
    s.tracks[3].clips.push_back(clipOf(tmp_ / "Later.wav", 5, 1, "Later")); // missing, but past the range
    const std::vector<MiniDawBounce::LeftOutClip> expected = {{"Crowd.wav", true}, {"Hit.wav", false}};
    const auto before = leftovers();

    MiniDawBounce::Options refuse;
    // With this set, clips that cannot be read stop the bounce before a file appears, and the
    // error carries the list.
    refuse.refuseLeftOutClips = true;
    const auto refused = MiniDawBounce::bounce(s, tmp_ / "mix.wav", MiniDawBounceFormat::wav, std::nullopt, refuse);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, MiniDawBounce::BounceError::Kind::clipsLeftOut);
    EXPECT_EQ(refused->leftOut, expected);
    EXPECT_EQ(refused->errorDescription(), "Bounce stopped: 'Crowd.wav' (missing), 'Hit.wav' (unreadable) cannot be read");
    EXPECT_FALSE(fs::exists(tmp_ / "mix.wav"));

    std::vector<MiniDawBounce::LeftOutClip> leftOut;
    // With default options the same session bounces, and the list comes back through the last
    // argument instead of as an error.
    ASSERT_FALSE(MiniDawBounce::bounce(s, tmp_ / "mix.wav", MiniDawBounceFormat::wav, std::nullopt, {}, &leftOut));
    EXPECT_EQ(leftOut, expected);
    EXPECT_EQ(MiniDawBounce::describe(leftOut), "'Crowd.wav' (missing), 'Hit.wav' (unreadable)");
    // The written mix is the one clip that could be read, as it bounces alone.
    ASSERT_FALSE(MiniDawBounce::bounce(centredSine(), tmp_ / "alone.wav", MiniDawBounceFormat::wav));
    const auto mix = readBack(tmp_ / "mix.wav");
    ASSERT_EQ(mix.planes.size(), 2u);
    EXPECT_NEAR(peakOf(mix.planes[0]), 0.3536f, 0.001);
    // The samples must match exactly, so a clip left out may not affect the mix at all, not even
    // its level.
    EXPECT_EQ(mix.planes, readBack(tmp_ / "alone.wav").planes);
    EXPECT_EQ(leftovers(), before);
}

TEST_F(BounceFiles, TimesOutOfRangeAreRefusedBeforeAnythingIsRendered) {
    // Being constexpr, these can be used by the lambdas below without a capture.
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(MiniDawSession&)> craft;
        std::optional<MiniDawSession::Range> range;
        std::string text;
    };
    // Each case spoils one value, and the text must name that value. NaN needs a case of its own:
    // every ordered comparison with it is false, so a plain greater-than check would let it
    // through.
    const Case cases[] = {
        {"Out 1e300", [](MiniDawSession& s) { s.exportOut = 1e300; }, std::nullopt,
         "Bounce refused: the Out mark (1e+300 s) is out of range"},
        {"Out infinite", [](MiniDawSession& s) { s.exportOut = inf; }, std::nullopt,
         "Bounce refused: the Out mark (inf s) is out of range"},
        {"start -1e300", [](MiniDawSession& s) { s.tracks[0].clips[0].timelineStart = -1e300; }, std::nullopt,
         "Bounce refused: the start of clip “Sine” (-1e+300 s) is out of range"},
        {"start NaN", [](MiniDawSession& s) { s.tracks[0].clips[0].timelineStart = nan; },
         MiniDawSession::Range{0, 1}, "Bounce refused: the start of clip “Sine” (nan s) is out of range"},
        {"offset 1e300", [](MiniDawSession& s) { s.tracks[0].clips[0].sourceOffset = 1e300; }, std::nullopt,
         "Bounce refused: the offset of clip “Sine” (1e+300 s) is out of range"},
        {"range end", [](MiniDawSession&) {}, MiniDawSession::Range{0, inf},
         "Bounce refused: the range end (inf s) is out of range"},
        {"rate", [](MiniDawSession& s) { s.sampleRate = 1e300; }, std::nullopt,
         "Bounce refused: the sample rate (1e+300 Hz) is out of range"},
    };
    for (const Case& c : cases) {
        // A fresh session for each case, so a spoiled value does not carry over to the next.
        auto s = centredSine();
        c.craft(s);
        const auto err = MiniDawBounce::bounce(s, tmp_ / "crafted.wav", MiniDawBounceFormat::wav, c.range);
        ASSERT_TRUE(err) << c.what;
        EXPECT_EQ(err->errorDescription(), c.text) << c.what;
        EXPECT_FALSE(fs::exists(tmp_ / "crafted.wav")) << c.what;
    }
    // A year either way is still a time: far past the real world, within the frame arithmetic.
    auto s = centredSine();
    // Exactly 366 days is still accepted. Rendered in full at 48 kHz it would be some 1.5 trillion
    // frames; RenderedSpan shows how a range that starts before 0 is moved up to 0.
    s.exportIn = -366 * 86400.0;
    EXPECT_FALSE(MiniDawBounce::bounce(s, tmp_ / "year.wav", MiniDawBounceFormat::wav));
}

TEST_F(BounceFiles, AStoredSessionWithTimesOutOfRangeIsRefusedWhenRead) {
    auto s = centredSine();
    const auto text = json::encodePretty(s);
    ASSERT_TRUE(text.text);
    struct Case {
        std::string from, to, error;
    };
    // These must match the encoder's output to the letter, spacing and "0.0" included. The two
    // checks below stop the test if that formatting changes, before replace is given a position
    // that was not found.
    const std::string start = "\"timelineStart\": 0.0", out = "\"exportOut\": 1.0";
    ASSERT_NE(text.text->find(start), std::string::npos) << *text.text;
    ASSERT_NE(text.text->find(out), std::string::npos) << *text.text;
    for (const Case& c : {Case{start, "\"timelineStart\": -1e300",
                               "tracks[0].clips[0].timelineStart: time -1e+300 s is out of range (at most 366 days either way)"},
                          Case{out, "\"exportOut\": 1e300", "exportOut: time 1e+300 s is out of range (at most 366 days either way)"}}) {
        std::string crafted = *text.text;
        // Only one number changes and the text stays valid JSON, so the refusal must come from the
        // range check and not from the parser.
        crafted.replace(crafted.find(c.from), c.from.size(), c.to);
        const auto decoded = json::decodeText<MiniDawSession>(crafted);
        EXPECT_FALSE(decoded.value) << c.to;
        // The message has to contain the full path to the field, so that a bad value can be found
        // in a stored session.
        EXPECT_NE(decoded.error.find(c.error), std::string::npos) << decoded.error;
    }
    // The control: the untouched text decodes, so the spoiled number alone causes the refusals
    // above.
    EXPECT_TRUE(json::decodeText<MiniDawSession>(*text.text).value) << "the session as written reads back";
}

} // namespace
} // namespace qv::bouncetest
