// Files made with FFmpeg's own sources and encoders read as the codec's own decoder plays them: the same
// samples at lag 0 from the start, after a seek and after a read to the end, a length at open that is the
// frames read (or said to be an estimate, and close), one channel order whichever library decodes.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "AudioTestSupport.h"
#include "platform/audio/AudioFile.h"

namespace qv::audio::test {
namespace codec_reference {

namespace fs = std::filesystem;
using Planes = std::vector<std::vector<float>>;

/// A decaying pluck per channel: the block size of Vorbis changes at every attack.
const char* kPluck = "aevalsrc='0.5*sin(2*PI*440*t)*exp(-8*mod(t\\,0.5))|0.5*sin(2*PI*660*t)*exp(-8*mod(t\\,0.5))'";

/// The pluck with an attack every `seconds`.
std::string pluckEvery(const std::string& seconds) {
    return "aevalsrc='0.5*sin(2*PI*440*t)*exp(-8*mod(t\\," + seconds + "))|0.5*sin(2*PI*660*t)*exp(-8*mod(t\\," +
           seconds + "))'";
}

/// The file as FFmpeg's command decodes it (with `decoder` when given), planar; nothing when it fails. With
/// `fromTimeZero`, only the frames at or after time 0 of the file's own timestamps.
Planes referenceDecode(const fs::path& path, int channels, const std::string& decoder = "", bool fromTimeZero = false) {
    const std::string command = "ffmpeg -v error -nostdin " + std::string(fromTimeZero ? "-copyts " : "") +
                                (decoder.empty() ? "" : "-c:a " + decoder + " -request_sample_fmt flt ") + "-i '" +
                                path.string() + "'" + (fromTimeZero ? " -af atrim=start=0" : "") + " -f f32le -";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    Planes planes(static_cast<std::size_t>(channels));
    if (!pipe) return planes;
    std::vector<float> frame(static_cast<std::size_t>(channels));
    while (std::fread(frame.data(), sizeof(float), frame.size(), pipe) == frame.size())
        for (int c = 0; c < channels; ++c)
            planes[std::size_t(c)].push_back(frame[std::size_t(c)]);
    ::pclose(pipe);
    return planes;
}

/// Every frame of the file as libvorbisfile decodes it.
Planes vorbisfileDecode(const fs::path& path) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return {};
    Planes planes(std::size_t(ov_info(&vf, -1)->channels));
    float** pcm = nullptr;
    int section = 0;
    for (long got; (got = ov_read_float(&vf, &pcm, 4096, &section)) > 0;)
        for (std::size_t c = 0; c < planes.size(); ++c)
            planes[c].insert(planes[c].end(), pcm[c], pcm[c] + got);
    ov_clear(&vf);
    return planes;
}

/// The largest difference of `got` frames read at `at` from the reference's frames there.
double worstDifference(const Planes& reference, const Planes& read, std::int64_t at, std::int64_t got) {
    double worst = 0;
    for (std::size_t c = 0; c < reference.size(); ++c)
        for (std::int64_t i = 0; i < got; ++i)
            worst = std::max(worst, double(std::fabs(read[c][std::size_t(i)] - reference[c][std::size_t(at + i)])));
    return worst;
}

/// The longest run of exact zeros on every channel at once, away from the first and last 2048 frames.
std::int64_t longestSilence(const Planes& planes) {
    std::int64_t longest = 0, run = 0;
    const auto n = std::int64_t(planes[0].size());
    for (std::int64_t i = 2048; i < n - 2048; ++i) {
        bool zero = true;
        for (const auto& p : planes)
            zero = zero && p[std::size_t(i)] == 0.0f;
        run = zero ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

struct FaultFixture {
    const char* name;
    const char* recipe; // {dir} is the folder
    int channels;
    int rate;
    const char* referenceDecoder; // FFmpeg's decoder to compare with ("" for its default)
    bool estimated = false;       // a raw stream whose length at open is a flagged estimate
    bool fromTimeZero = false;    // compared with the frames from time 0 of its timestamps on
    bool vorbisfile = false;      // compared with libvorbisfile's decode instead of FFmpeg's
};

/// Each fixture shows one fault real files had: Vorbis placed by its demuxer's stamps (holes where the
/// block size changes), AAC whose packet table durations are irregular, Opus read at its header's input
/// rate and in Vorbis channel order, ADTS whose length was guessed from the bitrate of a silent start,
/// an MP3 whose cover art pushes its info frame past the first 64 KiB, CAF ALAC stated in whole packets,
/// raw AC-3 counted by FFmpeg 5.1's parser, which given one packet at a time falls out of step and takes a
/// sync word inside a frame for the header of a quarter-rate frame (this noise holds one early on; a
/// sine's frames hold none), placing every frame after it 4608 frames late after a seek; a VBR MP3
/// without an info frame whose silent start made its bitrate guess nearly three times too long.
const std::vector<FaultFixture>& cases() {
    static const std::string pluck = kPluck;
    static const std::string s51 =
        "-f lavfi -i \"aevalsrc='0.3*sin(2*PI*200*t)|0.3*sin(2*PI*300*t)|0.3*sin(2*PI*400*t)|0.3*sin(2*PI*50*t)|"
        "0.3*sin(2*PI*600*t)|0.3*sin(2*PI*700*t)':c=5.1:s=48000:d=2\"";
    static const std::vector<std::string> recipes = {
        "ffmpeg -y -f lavfi -i \"" + pluck + ":s=44100:d=2\" -c:a libvorbis -q:a 3 {dir}/pluck.ogg",
        "ffmpeg -y -f lavfi -i \"" + pluck +
            ":s=44100:d=2\" -c:a libvorbis -q:a 3 {dir}/src.ogg && "
            "ffmpeg -y -i {dir}/src.ogg -c:a aac -b:a 128k -aac_pns 0 {dir}/pluck-from-ogg.m4a",
        "ffmpeg -y " + s51 + " -c:a libvorbis {dir}/surround.ogg",
        "ffmpeg -y " + s51 + " -c:a libopus -b:a 256k {dir}/surround.opus",
        "ffmpeg -y -f lavfi -i \"" + pluck + ":s=16000:d=2\" -c:a libopus {dir}/input16k.opus",
        "ffmpeg -y -f lavfi -i anullsrc=r=44100:cl=stereo:d=2 -f lavfi -i \"" + pluck +
            ":s=44100:d=1\" -filter_complex \"[0][1]concat=n=2:v=0:a=1\" -c:a aac -b:a 128k -aac_pns 0 "
            "{dir}/silent-start.aac",
        "ffmpeg -y -f lavfi -i \"color=c=gray:s=160x160,noise=alls=100:allf=t\" -frames:v 1 {dir}/cover.png && "
        "ffmpeg -y -f lavfi -i \"" +
            pluck +
            ":s=44100:d=2\" -i {dir}/cover.png -map 0:a -map 1:v -c:a libmp3lame "
            "-c:v png -id3v2_version 3 -disposition:v attached_pic {dir}/cover.mp3",
        "ffmpeg -y -f lavfi -i \"" + pluck + ":s=44100:d=2\" -af atrim=end_sample=88001 -c:a alac {dir}/alac.caf",
        "ffmpeg -y -f lavfi -i anoisesrc=r=44100:a=0.3:d=3:seed=2 -ac 2 -c:a ac3 -b:a 448k {dir}/noise.ac3",
        "ffmpeg -y -f lavfi -i anullsrc=r=44100:cl=stereo:d=2 -f lavfi -i "
        "\"anoisesrc=r=44100:d=5:a=0.3:seed=3,pan=stereo|c0=c0|c1=c0\" -filter_complex "
        "\"[0:a][1:a]concat=n=2:v=0:a=1\" "
        "-c:a libmp3lame -q:a 2 -write_xing 0 {dir}/vbr-no-xing.mp3",
    };
    static const std::vector<FaultFixture> list = {
        {"pluck.ogg", recipes[0].c_str(), 2, 44100, ""},
        {"pluck-from-ogg.m4a", recipes[1].c_str(), 2, 44100, ""},
        {"surround.ogg", recipes[2].c_str(), 6, 48000, ""},
        {"surround.opus", recipes[3].c_str(), 6, 48000, "libopus"},
        {"input16k.opus", recipes[4].c_str(), 2, 48000, "libopus"},
        {"silent-start.aac", recipes[5].c_str(), 2, 44100, ""},
        {"cover.mp3", recipes[6].c_str(), 2, 44100, ""},
        {"alac.caf", recipes[7].c_str(), 2, 44100, ""},
        {"noise.ac3", recipes[8].c_str(), 2, 44100, "", true},
        {"vbr-no-xing.mp3", recipes[9].c_str(), 2, 44100, ""},
    };
    return list;
}

/// Reads of 700 frames at each of `positions`, from a fresh open of `path` and from `file` (which has read to
/// the end), give the reference's frames there within `tolerance`.
void expectPositionedReads(const fs::path& path, AudioFile& file, const Planes& reference,
                           std::initializer_list<std::int64_t> positions, double tolerance) {
    const auto n = std::int64_t(reference[0].size());
    Planes read(reference.size(), std::vector<float>(700));
    std::vector<float*> dest;
    for (auto& p : read)
        dest.push_back(p.data());
    auto fresh = AudioFile::openForReading(path);
    ASSERT_TRUE(fresh);
    for (std::int64_t at : positions) {
        for (AudioFile* f : {fresh.get(), &file}) {
            const std::int64_t got = f->readFrames(at, dest.data(), 700);
            ASSERT_EQ(got, std::min<std::int64_t>(700, n - at)) << "read at " << at;
            EXPECT_LT(worstDifference(reference, read, at, got), tolerance) << "read at " << at;
        }
    }
}

/// Reads of 700 frames every `step` frames, each from a fresh open (so that each seeks, wherever it lands), give
/// the reference's frames there.
void expectSweptReads(const fs::path& path, const Planes& reference, std::int64_t step) {
    const auto n = std::int64_t(reference[0].size());
    Planes read(reference.size(), std::vector<float>(700));
    std::vector<float*> dest;
    for (auto& p : read)
        dest.push_back(p.data());
    for (std::int64_t at = step; at < n; at += step) {
        auto file = AudioFile::openForReading(path);
        ASSERT_TRUE(file);
        const std::int64_t got = file->readFrames(at, dest.data(), 700);
        ASSERT_EQ(got, std::min<std::int64_t>(700, n - at)) << "read at " << at;
        EXPECT_LT(worstDifference(reference, read, at, got), 1e-3) << "read at " << at;
    }
}

/// Makes the fixture and checks it reads as its reference decoder plays it; the reference in `kept`, for more
/// checks.
void checkAgainstReference(const TempFolder& dir, const FaultFixture& c, Planes* kept = nullptr) {
    std::string recipe = c.recipe;
    for (std::size_t at; (at = recipe.find("{dir}")) != std::string::npos;)
        recipe.replace(at, 5, dir.path().string());
    runTool("(" + recipe + ")");
    const fs::path path = dir / c.name;
    Planes reference =
        c.vorbisfile ? vorbisfileDecode(path) : referenceDecode(path, c.channels, c.referenceDecoder, c.fromTimeZero);
    // MP4's edit list cuts the encoder's padding off the last packet, which FFmpeg's decode keeps.
    if (fs::path(c.name).extension() == ".m4a")
        if (auto file = AudioFile::openForReading(path); file && file->length() < std::int64_t(reference[0].size()) &&
                                                         file->length() > std::int64_t(reference[0].size()) - 2048)
            for (auto& plane : reference)
                plane.resize(std::size_t(file->length()));
    const auto n = std::int64_t(reference[0].size());
    ASSERT_GT(n, 20000);
    if (kept) *kept = reference;

    AudioError error;
    auto file = AudioFile::openForReading(path, &error);
    ASSERT_TRUE(file) << error.message;
    ASSERT_EQ(file->processingFormat().channelCount(), c.channels);
    EXPECT_EQ(file->processingFormat().sampleRate(), c.rate);
    const std::int64_t stated = file->length();
    // Every other fixture's length can be known at open: from its packets, its info frame or its frame headers.
    EXPECT_EQ(file->lengthIsEstimate(), c.estimated);
    if (c.estimated)
        EXPECT_NEAR(double(stated), double(n), 0.03 * double(n));
    else
        EXPECT_EQ(stated, n);
    EXPECT_NEAR(*probeMediaDuration(path), double(n) / c.rate, (c.estimated ? 0.03 * double(n) : 1.0) / c.rate);

    const Planes whole = readToEnd(*file);
    ASSERT_EQ(std::int64_t(whole[0].size()), n);
    EXPECT_LT(worstDifference(reference, whole, 0, n), 1e-3);
    EXPECT_LE(longestSilence(whole), longestSilence(reference) + 31); // no hole the codec has not

    expectPositionedReads(path, *file, reference, {n - 300, n / 2, 1, 21000, n - 1000, 0, n / 100, n - 700}, 1e-3);
}

TEST(CodecReference, EveryFixtureReadsAsTheCodecsOwnDecoderPlaysIt) {
    TempFolder dir;
    for (const FaultFixture& c : cases()) {
        SCOPED_TRACE(c.name);
        checkAgainstReference(dir, c);
    }
}

TEST(CodecReference, AFileCutByStreamCopyReadsAsTheCodecsOwnDecoderPlaysIt) {
    // `ffmpeg -ss X -i F -c copy` cuts at a packet before X and keeps what the codec stated of the source.
    // FLAC keeps its source's STREAMINFO length and frame numbers, which libFLAC seeks by: the length at open
    // was the source's (a cut that also ends early holds still less) and every seek landed the cut's start
    // early; in Ogg the muxer's granule positions count from X, not from the frame the cut began on, and
    // seeks landed that difference late. Ogg Opus starts a page before time 0, with pre-roll its timeline
    // leaves out (libopusfile refuses such a stream): every frame was that pre-roll late. An MP3 cut's LAME
    // tag states no padding, and FFmpeg's decoder then loses its own delay at the end: the length at open
    // was that much long. An Ogg Vorbis cut takes its granule positions from FFmpeg's stamps, which jump by
    // 448 frames where the block size changes (as do those of the FFmpeg encode it is cut from): libvorbisfile
    // cuts the last packet by the last page's position counted from the page before, and ended the cut 448
    // frames earlier (or later) than the program, which counted from the first page. The cuts are long enough
    // that reads far into them seek rather than decode on.
    TempFolder dir;
    const std::string flac = "ffmpeg -y -f lavfi -i anoisesrc=r=44100:d=8:seed=7:a=0.5 -ac 2 -c:a flac {dir}/full.flac";
    // An FFmpeg encode from Vorbis, whose stamps jump on the source's short pages.
    const std::string vorbis = "ffmpeg -y -f lavfi -i \"" + pluckEvery("0.37") +
                               ":s=44100:d=10\" -c:a libvorbis -q:a 3 -page_duration 100000 {dir}/src.ogg && "
                               "ffmpeg -y -i {dir}/src.ogg -c:a libvorbis -q:a 3 {dir}/full.ogg";
    static const std::vector<std::string> recipes = {
        flac + " && ffmpeg -y -ss 2.2 -i {dir}/full.flac -c copy {dir}/cut.flac",
        flac + " && ffmpeg -y -ss 2.2 -i {dir}/full.flac -c copy {dir}/cut.oga",
        flac + " && ffmpeg -y -ss 2.2 -i {dir}/full.flac -t 4.5 -c copy {dir}/cut-both-ends.flac",
        flac + " && ffmpeg -y -ss 2.2 -i {dir}/full.flac -t 4.5 -c copy {dir}/cut-both-ends.oga",
        "ffmpeg -y -f lavfi -i anoisesrc=r=48000:d=20:seed=7:a=0.5 -ac 2 -c:a libopus {dir}/full.opus && "
        "ffmpeg -y -ss 10.7 -i {dir}/full.opus -t 5 -c copy {dir}/cut.opus",
        "ffmpeg -y -f lavfi -i anoisesrc=r=44100:d=12:seed=7:a=0.3 -ac 2 -c:a libmp3lame -q:a 4 {dir}/full.mp3 && "
        "ffmpeg -y -ss 2.5 -i {dir}/full.mp3 -t 6 -c copy {dir}/cut.mp3",
        vorbis + " && ffmpeg -y -ss 1.1 -i {dir}/full.ogg -t 3 -c copy {dir}/cut-drift.ogg",
        vorbis + " && ffmpeg -y -ss 3.3 -i {dir}/full.ogg -t 3 -c copy {dir}/cut-drift-early.ogg",
    };
    const FaultFixture cuts[] = {
        {"cut.flac", recipes[0].c_str(), 2, 44100, ""},
        {"cut.oga", recipes[1].c_str(), 2, 44100, ""},
        {"cut-both-ends.flac", recipes[2].c_str(), 2, 44100, ""},
        {"cut-both-ends.oga", recipes[3].c_str(), 2, 44100, ""},
        {"cut.opus", recipes[4].c_str(), 2, 48000, "libopus", false, true},
        {"cut.mp3", recipes[5].c_str(), 2, 44100, ""},
        {"cut-drift.ogg", recipes[6].c_str(), 2, 44100, "", false, false, true}, // the page before the last 448 on
        {"cut-drift-early.ogg", recipes[7].c_str(), 2, 44100, "", false, false, true}, // the first page 448 back
    };
    for (const FaultFixture& c : cuts) {
        SCOPED_TRACE(c.name);
        checkAgainstReference(dir, c);
    }
}

/// Frames (at 48 kHz) an Opus packet holds, from its table of contents.
std::int64_t opusFrames(const std::string& packet) {
    // The frame size of each of the 32 configurations: SILK, hybrid, then CELT.
    static constexpr int kFrame[32] = {480,  960, 1920, 2880, 480, 960, 1920, 2880, 480, 960, 1920,
                                       2880, 480, 960,  480,  960, 120, 240,  480,  960, 120, 240,
                                       480,  960, 120,  240,  480, 960, 120,  240,  480, 960};
    const int code = packet[0] & 3;
    const int count = code == 0 ? 1 : code < 3 ? 2 : packet.size() > 1 ? std::uint8_t(packet[1]) & 0x3f : 0;
    return std::int64_t(kFrame[std::uint8_t(packet[0]) >> 3]) * count;
}

/// For each page of the Ogg Opus file's bytes on which a packet ends, how far its granule position runs ahead
/// of the frames of the packets up to the last one ending on it.
std::vector<std::int64_t> opusGranuleLeads(const std::string& bytes) {
    std::vector<std::int64_t> leads;
    std::int64_t frames = 0;
    int packets = 0;
    std::string packet;
    for (std::size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        const std::size_t segments = std::uint8_t(bytes[at + 26]);
        std::size_t body = at + 27 + segments;
        bool ended = false;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t lace = std::uint8_t(bytes[at + 27 + i]);
            packet += bytes.substr(body, lace);
            body += lace;
            if (lace == 255) continue;
            if (++packets > 2 && !packet.empty()) { // after the two header packets
                frames += opusFrames(packet);
                ended = true;
            }
            packet.clear();
        }
        std::int64_t granule = 0;
        for (int i = 13; i >= 6; --i)
            granule = (granule << 8) | std::uint8_t(bytes[at + std::size_t(i)]);
        if (ended) leads.push_back(granule - frames);
        at = body;
    }
    return leads;
}

TEST(CodecReference, AnOpusFileWhosePagesRunOffTheirPacketsCountReadsAsLibopusDecodesItAfterAnySeek) {
    // FFmpeg's Vorbis stamps jump by 448 frames where the block size changes; FFmpeg's Opus encode of such a
    // stream, from 44.1 kHz, takes a page's granule position from a packet they put 488 frames late. FFmpeg
    // places the page a seek lands on by its granule position, so every read whose seek landed on such a
    // page (a second after it) came 488 frames late, by up to half of full scale; a read from the start
    // follows the packets on, as libopus decodes them.
    // The pages lie past the reach of a read from the start, so reads after them seek.
    TempFolder dir;
    struct Source {
        const char* every;   // seconds between attacks
        const char* seconds; // of the pluck
        const char* filter;  // on the way into Vorbis
    };
    for (const Source& source : {Source{"0.47", "20", "anull"},               // one page off, the tenth
                                 Source{"0.99", "14", "adelay=5000|5000"}}) { // the ninth and tenth
        SCOPED_TRACE(source.every);
        const std::string recipe = "ffmpeg -y -f lavfi -i \"" + pluckEvery(source.every) +
                                   ":s=44100:d=" + source.seconds + "\" -af \"" + source.filter +
                                   "\" -c:a libvorbis -q:a 3 {dir}/src.ogg && "
                                   "ffmpeg -y -i {dir}/src.ogg -c:a libopus {dir}/from44k.opus";
        const FaultFixture c{"from44k.opus", recipe.c_str(), 2, 48000, "libopus"};
        Planes reference;
        checkAgainstReference(dir, c, &reference);
        ASSERT_FALSE(reference.empty());

        // The fixture holds such a page (the last may end short of its packets: it is left out).
        std::ifstream in(dir / c.name, std::ios::binary);
        const auto leads = opusGranuleLeads(std::string((std::istreambuf_iterator<char>(in)), {}));
        ASSERT_GE(leads.size(), 3u);
        EXPECT_TRUE(std::any_of(leads.begin(), leads.end() - 1, [&](std::int64_t lead) { return lead != leads[0]; }));

        expectSweptReads(dir / c.name, reference, 12000);
    }
}

TEST(CodecReference, EachChannelOfASurroundFileReachesItsOwnSpeakerWhicheverLibraryDecodes) {
    // A tone per channel in FFmpeg's order (FL FR FC LFE BL BR): 200, 300, 400, 50, 600, 700 Hz.
    TempFolder dir;
    const std::string tones = "\"aevalsrc='0.3*sin(2*PI*200*t)|0.3*sin(2*PI*300*t)|0.3*sin(2*PI*400*t)|"
                              "0.3*sin(2*PI*50*t)|0.3*sin(2*PI*600*t)|0.3*sin(2*PI*700*t)':c=5.1:s=48000:d=1\"";
    const double hz[] = {200, 300, 400, 50, 600, 700};
    for (const char* name : {"t.opus", "t.ogg", "t.flac", "t.m4a", "t.wav"}) {
        SCOPED_TRACE(name);
        runTool("ffmpeg -y -f lavfi -i " + tones + " " + (dir / name).string());
        auto file = AudioFile::openForReading(dir / name);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->processingFormat().channelCount(), 6);
        const Planes planes = readToEnd(*file);
        const double rate = file->processingFormat().sampleRate();
        for (int c = 0; c < 6; ++c) {
            // The strength of each tone on this channel, over the middle half second.
            auto strength = [&](double f) {
                double re = 0, im = 0;
                for (std::size_t i = std::size_t(rate / 4); i < std::size_t(rate * 3 / 4); ++i) {
                    re += planes[std::size_t(c)][i] * std::cos(2 * M_PI * f * double(i) / rate);
                    im += planes[std::size_t(c)][i] * std::sin(2 * M_PI * f * double(i) / rate);
                }
                return std::hypot(re, im);
            };
            int loudest = 0;
            for (int k = 1; k < 6; ++k)
                if (strength(hz[k]) > strength(hz[loudest])) loudest = k;
            EXPECT_EQ(hz[loudest], hz[c]) << "channel " << c;
        }
    }
}

TEST(CodecReference, AShortFileOfAContainerThatRoundsItsDurationsIsProbedAtTheLengthItReads) {
    // ASF states a WMA file of one codec frame as two; Matroska and MPEG audio in WAV round theirs. The
    // reader measures such a small file at open, and the duration probe says what it measures.
    TempFolder dir;
    const std::string tone = "-f lavfi -i \"aevalsrc='0.5*sin(2*PI*440*t)|0.5*sin(2*PI*660*t)':s=44100:d=0.05\"";
    const std::pair<const char*, const char*> files[] = {
        {"short.wma", "wmav2"}, {"short.mka", "libvorbis"}, {"short.wav", "libmp3lame"}};
    for (const auto& [name, codec] : files) {
        SCOPED_TRACE(name);
        const fs::path path = dir / name;
        runTool("ffmpeg -y " + tone + " -c:a " + codec + " " + path.string());
        auto file = AudioFile::openForReading(path);
        ASSERT_TRUE(file);
        const auto n = std::int64_t(readToEnd(*file)[0].size());
        EXPECT_EQ(n, std::int64_t(referenceDecode(path, 2)[0].size()));
        EXPECT_FALSE(file->lengthIsEstimate());
        EXPECT_EQ(file->length(), n);
        EXPECT_NEAR(*probeMediaDuration(path), double(n) / file->processingFormat().sampleRate(), 0.5e-3);
    }
}

/// The Ogg CRC of a page whose checksum field is zero.
std::uint32_t oggCrc(const std::string& page) {
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= std::uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

/// The Ogg file's bytes with `trim` taken off every audio page's granule position: its first page then
/// says it decodes to fewer frames than its packets hold, as an encoder that trims the start writes it.
std::string trimmedGranules(const std::string& bytes, std::int64_t trim, std::int64_t* firstGranule) {
    std::string out = bytes;
    *firstGranule = -1;
    for (std::size_t at = 0; at + 27 <= out.size() && out.compare(at, 4, "OggS") == 0;) {
        const std::size_t segments = std::uint8_t(out[at + 26]);
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += std::uint8_t(out[at + 27 + i]);
        const std::size_t size = 27 + segments + body;
        std::int64_t granule = 0;
        for (int i = 13; i >= 6; --i)
            granule = (granule << 8) | std::uint8_t(out[at + std::size_t(i)]);
        if (granule > 0) {
            if (*firstGranule < 0) *firstGranule = granule;
            granule -= trim;
            for (int i = 6; i < 14; ++i, granule >>= 8)
                out[at + std::size_t(i)] = char(granule & 0xff);
            std::string page = out.substr(at, size);
            std::fill(page.begin() + 22, page.begin() + 26, '\0');
            const std::uint32_t crc = oggCrc(page);
            for (int i = 0; i < 4; ++i)
                out[at + 22 + std::size_t(i)] = char((crc >> (8 * i)) & 0xff);
        }
        at += size;
    }
    return out;
}

/// The stereo 44.1 kHz Ogg Vorbis file at `path` reads as libvorbisfile decodes it: its length at open, its
/// duration probe (within `probeFrames`), every frame from the start, and positioned reads, fresh and after
/// the read to the end.
void expectReadsAsLibvorbisfile(const fs::path& path, double probeFrames) {
    const Planes reference = vorbisfileDecode(path);
    ASSERT_EQ(reference.size(), 2u);
    const auto n = std::int64_t(reference[0].size());
    ASSERT_GT(n, 80000);
    auto file = AudioFile::openForReading(path);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->lengthIsEstimate());
    EXPECT_EQ(file->length(), n);
    EXPECT_NEAR(*probeMediaDuration(path), double(n) / 44100, probeFrames / 44100);
    const Planes whole = readToEnd(*file);
    ASSERT_EQ(std::int64_t(whole[0].size()), n);
    EXPECT_LT(worstDifference(reference, whole, 0, n), 1e-4);
    expectPositionedReads(path, *file, reference, {n / 2, 1, n - 700, n - 300, 40000, 0}, 1e-4);
}

TEST(CodecReference, AVorbisFileWhoseFirstPageTrimsItsStartPlacesEveryFrameWhereLibvorbisfileDoes) {
    TempFolder dir;
    struct Trimmed {
        const char* pages; // ffmpeg's Ogg muxer option: short pages put few packets on the first
        std::int64_t trim; // frames taken off every audio page's granule position
    };
    for (const Trimmed& t :
         {Trimmed{"", 576}, Trimmed{"-page_duration 20000", 576}, Trimmed{"-page_duration 20000", 300}}) {
        SCOPED_TRACE(std::string(t.pages) + " " + std::to_string(t.trim));
        runTool("ffmpeg -y -f lavfi -i \"" + std::string(kPluck) + ":s=44100:d=2\" -c:a libvorbis -q:a 3 " + t.pages +
                " " + (dir / "src.ogg").string());
        std::ifstream in(dir / "src.ogg", std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), {});
        std::int64_t firstGranule = 0;
        const fs::path path = dir / "trimmed.ogg";
        std::ofstream(path, std::ios::binary) << trimmedGranules(source, t.trim, &firstGranule);
        ASSERT_GT(firstGranule, t.trim);

        expectReadsAsLibvorbisfile(path, double(t.trim));
    }
}

/// The Ogg file's bytes with its first audio page joined to the page before, on which the setup header
/// ends, as old encoders laid their files out (the joined page keeps the audio page's granule position).
/// Empty when the two pages hold too many segments for one.
std::string audioOnSetupPage(const std::string& bytes) {
    struct Page {
        std::size_t at, size, segments;
    };
    std::vector<Page> pages;
    for (std::size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        const std::size_t segments = std::uint8_t(bytes[at + 26]);
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += std::uint8_t(bytes[at + 27 + i]);
        pages.push_back({at, 27 + segments + body, segments});
        at += 27 + segments + body;
    }
    if (pages.size() < 4 || pages[1].segments + pages[2].segments > 255) return {};
    auto seal = [](std::string page, std::uint32_t sequence) {
        for (int i = 0; i < 4; ++i)
            page[18 + std::size_t(i)] = char((sequence >> (8 * i)) & 0xff);
        std::fill(page.begin() + 22, page.begin() + 26, '\0');
        const std::uint32_t crc = oggCrc(page);
        for (int i = 0; i < 4; ++i)
            page[22 + std::size_t(i)] = char((crc >> (8 * i)) & 0xff);
        return page;
    };
    auto lacing = [&](const Page& p) { return bytes.substr(p.at + 27, p.segments); };
    auto body = [&](const Page& p) { return bytes.substr(p.at + 27 + p.segments, p.size - 27 - p.segments); };
    std::string joined = bytes.substr(pages[2].at, 26) + char(pages[1].segments + pages[2].segments) +
                         lacing(pages[1]) + lacing(pages[2]) + body(pages[1]) + body(pages[2]);
    std::string out = bytes.substr(0, pages[0].size) + seal(joined, 1);
    for (std::size_t i = 3; i < pages.size(); ++i)
        out += seal(bytes.substr(pages[i].at, pages[i].size), std::uint32_t(i - 1));
    return out;
}

TEST(CodecReference, AVorbisFileWithAudioOnItsSetupHeadersPageReadsAsLibvorbisfileGivesIt) {
    // libvorbisfile starts decoding at the page after the setup header's, where its first packet only primes
    // the decoder: the audio sharing the setup header's page is left out, and the frames after it follow
    // from frame 0 on. The program read those frames too, so every frame came that many late.
    TempFolder dir;
    for (const char* pages : {"-page_duration 20000", "-page_duration 100000"}) {
        SCOPED_TRACE(pages);
        runTool("ffmpeg -y -f lavfi -i \"" + std::string(kPluck) + ":s=44100:d=2\" -c:a libvorbis -q:a 3 " + pages +
                " " + (dir / "src.ogg").string());
        std::ifstream in(dir / "src.ogg", std::ios::binary);
        const std::string joined = audioOnSetupPage(std::string((std::istreambuf_iterator<char>(in)), {}));
        ASSERT_FALSE(joined.empty());
        const fs::path path = dir / "joined.ogg";
        std::ofstream(path, std::ios::binary) << joined;

        expectReadsAsLibvorbisfile(path, 1.0);
    }
}

} // namespace codec_reference
} // namespace qv::audio::test
