// The corpus check of `make test-media`: every file of a list (scripts/media-corpus.sh writes it) is read
// through the program's reading API as the engine reads it (AudioFile::readFrames in chunks, the length at
// open, the duration probe) and compared at lag 0 with the codec library's own decode: libvorbisfile for
// Vorbis, libopusfile for Opus (FFmpeg's decode from time 0 where libopusfile refuses a stream that starts
// before it), FFmpeg's command for everything else. The whole decode, and positioned reads at ten places
// (near the start, the middle, the last 1 %, the last 300 frames) from a fresh open and after a read to the
// end, must agree within 1e-3; so must reads from a fresh open every quarter second around the places where
// the Vorbis or Opus library's own position, which it takes from the pages' granule positions, stops
// following the frames it gives (a page whose position a muxer wrote off its packets), wherever the seek
// lands. Decoders whose noise generators run on through the stream (AAC's noise substitution, AC-3's dither,
// WMA's noise coding) give other samples from a fresh decoder by design: where their whole decode differs,
// their positioned reads are compared with the program's own sequential read instead, and the table says how
// many. A length at open that is flagged as an estimate is right within 3 % or 10 ms, a duration probe within
// 3 % or 30 ms (an MP3 without an info frame states its encoder delay).
//
//   qv_media_corpus_check LIST     one path a line; prints a table per format, exits 1 on any wrong file
extern "C" {
#include <libavformat/avformat.h>
}
#include <opus/opusfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioFile.h"

namespace {

using Planes = std::vector<std::vector<float>>;
using qv::audio::AudioFile;

struct Decoded {
    bool ok = false;
    double rate = 0;
    Planes planes;
    std::vector<std::int64_t> granuleSteps; // frames where the library's own position jumps against its frames
    std::int64_t frames() const { return planes.empty() ? 0 : std::int64_t(planes[0].size()); }
};

/// FFmpeg's channel order from the Vorbis order that Vorbis and Opus (mapping family 1) use.
void toFfmpegOrder(Planes& planes) {
    static const int kFromVorbis[8][8] = {{0},
                                          {0, 1},
                                          {0, 2, 1},
                                          {0, 1, 2, 3},
                                          {0, 2, 1, 3, 4},
                                          {0, 2, 1, 5, 3, 4},
                                          {0, 2, 1, 6, 5, 3, 4},
                                          {0, 2, 1, 7, 5, 6, 3, 4}};
    const std::size_t n = planes.size();
    if (n < 3 || n > 8) return;
    Planes in = planes;
    for (std::size_t c = 0; c < n; ++c)
        planes[c] = std::move(in[std::size_t(kFromVorbis[n - 1][c])]);
}

/// Notes where a library's own position, told before each read of a sequential decode, stops running with
/// the frames the decode has given.
class GranuleSteps {
public:
    explicit GranuleSteps(Decoded& d) : d_(d) {}
    void note(std::int64_t told) {
        if (told < 0) return;
        const std::int64_t lead = told - d_.frames();
        if (lead_ && lead != *lead_) d_.granuleSteps.push_back(d_.frames());
        lead_ = lead;
    }

private:
    Decoded& d_;
    std::optional<std::int64_t> lead_;
};

Decoded vorbisfileDecode(const std::string& path) {
    Decoded d;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return d;
    const vorbis_info* info = ov_info(&vf, -1);
    d.rate = info->rate;
    d.planes.resize(std::size_t(info->channels));
    GranuleSteps steps(d);
    for (;;) {
        steps.note(ov_pcm_tell(&vf));
        float** pcm = nullptr;
        int link = 0;
        const long got = ov_read_float(&vf, &pcm, 4096, &link);
        if (got == OV_HOLE) continue;
        if (got <= 0) {
            d.ok = got == 0;
            break;
        }
        if (ov_info(&vf, link)->channels != int(d.planes.size())) break; // a chain that changes layout
        for (std::size_t c = 0; c < d.planes.size(); ++c)
            d.planes[c].insert(d.planes[c].end(), pcm[c], pcm[c] + got);
    }
    ov_clear(&vf);
    toFfmpegOrder(d.planes);
    return d;
}

Decoded opusfileDecode(const std::string& path) {
    Decoded d;
    int err = 0;
    OggOpusFile* of = op_open_file(path.c_str(), &err);
    if (!of) return d;
    const int channels = op_channel_count(of, -1);
    d.rate = 48000;
    d.planes.resize(std::size_t(channels));
    std::vector<float> buffer(std::size_t(channels) * 5760);
    GranuleSteps steps(d);
    for (;;) {
        steps.note(op_pcm_tell(of));
        int link = 0;
        const int got = op_read_float(of, buffer.data(), int(buffer.size()), &link);
        if (got == OP_HOLE) continue;
        if (got <= 0) {
            d.ok = got == 0;
            break;
        }
        if (op_channel_count(of, link) != channels) break;
        for (int i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                d.planes[std::size_t(c)].push_back(buffer[std::size_t(i * channels + c)]);
    }
    op_free(of);
    toFfmpegOrder(d.planes);
    return d;
}

/// FFmpeg's command's decode; with `fromTimeZero`, only the frames at or after time 0 of the file's own
/// timestamps (a stream copy cut of Ogg Opus starts before it, with pre-roll the timeline leaves out).
Decoded ffmpegDecode(const std::string& path, int channels, double rate, const std::string& decoder,
                     bool fromTimeZero = false) {
    Decoded d;
    std::string quoted = "'";
    for (char ch : path)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    quoted += "'";
    const std::string command = "ffmpeg -v quiet -nostdin " + std::string(fromTimeZero ? "-copyts " : "") +
                                (decoder.empty() ? "" : "-c:a " + decoder + " -request_sample_fmt flt ") + "-i " +
                                quoted + (fromTimeZero ? " -af atrim=start=0" : "") +
                                " -map 0:a:0 -f f32le - 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe || channels <= 0) return d;
    d.rate = rate;
    d.planes.resize(std::size_t(channels));
    std::vector<float> block(std::size_t(channels) * 4096);
    std::size_t carry = 0;
    for (;;) {
        const std::size_t got = std::fread(block.data() + carry, sizeof(float), block.size() - carry, pipe);
        if (got == 0) break;
        const std::size_t have = carry + got, frames = have / std::size_t(channels);
        for (std::size_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                d.planes[std::size_t(c)].push_back(block[i * std::size_t(channels) + std::size_t(c)]);
        carry = have - frames * std::size_t(channels);
        std::copy(block.begin() + std::ptrdiff_t(frames * std::size_t(channels)), block.begin() + std::ptrdiff_t(have),
                  block.begin());
    }
    d.ok = ::pclose(pipe) == 0 && d.frames() > 0;
    return d;
}

/// Container and codec as FFmpeg names them ("ogg/vorbis"), with the stream's channels and rate.
struct Probe {
    std::string label;
    std::string codec;
    int channels = 0;
    double rate = 0;
};

Probe probe(const std::string& path) {
    Probe p;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) == 0) {
        if (avformat_find_stream_info(format, nullptr) >= 0) {
            const int s = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
            if (s >= 0) {
                const AVCodecParameters* par = format->streams[s]->codecpar;
                p.codec = avcodec_get_name(par->codec_id);
                p.channels = par->ch_layout.nb_channels;
                p.rate = par->sample_rate;
            }
        }
        std::string name = format->iformat->name;
        name = name.substr(0, name.find(','));
        if (name == "mov") name = "mp4";
        p.label = name + "/" + (p.codec.empty() ? "?" : p.codec);
        avformat_close_input(&format);
    } else {
        const auto dot = path.rfind('.');
        p.label = (dot == std::string::npos ? "?" : path.substr(dot + 1)) + "/?";
    }
    return p;
}

Decoded ours(AudioFile& file) {
    Decoded d;
    const int channels = file.processingFormat().channelCount();
    d.rate = file.processingFormat().sampleRate();
    d.planes.resize(std::size_t(channels));
    Planes chunk(std::size_t(channels), std::vector<float>(4096));
    std::vector<float*> dest;
    for (auto& c : chunk)
        dest.push_back(c.data());
    for (std::int64_t at = 0;;) {
        const std::int64_t got = file.readFrames(at, dest.data(), 4096);
        if (got < 0) return d;
        if (got == 0) break;
        for (int c = 0; c < channels; ++c)
            d.planes[std::size_t(c)].insert(d.planes[std::size_t(c)].end(), chunk[std::size_t(c)].begin(),
                                            chunk[std::size_t(c)].begin() + got);
        at += got;
    }
    d.ok = true;
    return d;
}

double worst(const Planes& reference, const Planes& read, std::int64_t at, std::int64_t frames) {
    double w = 0;
    for (std::size_t c = 0; c < reference.size() && c < read.size(); ++c)
        for (std::int64_t i = 0; i < frames; ++i)
            w = std::max(w, double(std::fabs(read[c][std::size_t(i)] - reference[c][std::size_t(at + i)])));
    return w;
}

/// What is wrong with a read of 700 frames at `at` (clamped into the file); "" when it gives `reference`'s.
std::string readAt(AudioFile& file, const Planes& reference, std::int64_t at) {
    const auto n = std::int64_t(reference[0].size());
    Planes read(reference.size(), std::vector<float>(700));
    std::vector<float*> dest;
    for (auto& c : read)
        dest.push_back(c.data());
    at = std::clamp<std::int64_t>(at, 0, n - 1);
    const std::int64_t want = std::min<std::int64_t>(700, n - at);
    const std::int64_t got = file.readFrames(at, dest.data(), 700);
    char text[160];
    if (got != want) {
        std::snprintf(text, sizeof text, "read at %lld gave %lld frames of %lld", (long long)at, (long long)got,
                      (long long)want);
        return text;
    }
    if (const double w = worst(reference, read, at, got); w > 1e-3) {
        std::snprintf(text, sizeof text, "read at %lld differs by %.4f", (long long)at, w);
        return text;
    }
    return "";
}

/// The first of the positioned reads that does not give `reference`'s frames; "" when all do.
std::string positionedReads(AudioFile& file, const Planes& reference) {
    const auto n = std::int64_t(reference[0].size());
    const std::int64_t places[] = {n - 300, 0, n / 2, n - n / 100, 1, n / 3, n - 1000, n / 10, 3 * n / 4, n - 2048};
    for (const std::int64_t at : places)
        if (std::string problem = readAt(file, reference, at); !problem.empty()) return problem;
    return "";
}

/// Around the first places where the reference library's position jumps (a page whose granule position runs
/// off its packets), from half a second before to two and a half after, a read every quarter second from a
/// fresh open, so that each seeks and lands on the pages about it: the first that does not give
/// `reference`'s frames; "" when all do.
std::string sweptReads(const std::string& path, const Planes& reference, double rate,
                       const std::vector<std::int64_t>& steps) {
    constexpr std::size_t kMostSteps = 8;
    const auto quarter = std::int64_t(rate / 4);
    const auto n = std::int64_t(reference[0].size());
    for (std::size_t i = 0; i < steps.size() && i < kMostSteps; ++i)
        for (std::int64_t at = steps[i] - 2 * quarter; at <= steps[i] + 10 * quarter && at < n; at += quarter) {
            if (at < 0) continue;
            auto fresh = AudioFile::openForReading(path);
            if (!fresh) return "refused at a read after a jump of the granule positions";
            if (std::string problem = readAt(*fresh, reference, at); !problem.empty())
                return problem + " (after a jump of the granule positions at " + std::to_string(steps[i]) + ")";
        }
    return "";
}

struct Row {
    int files = 0, right = 0, wrongLength = 0, wrongSamples = 0, refused = 0, refusedByBoth = 0, ownRead = 0,
        editListCut = 0, libraryRefused = 0;
    std::int64_t minFrames = INT64_MAX, maxFrames = 0;
    int minChannels = 99, maxChannels = 0;
    double minRate = 1e9, maxRate = 0;
};

bool keepsNoiseState(const std::string& codec) {
    return codec == "aac" || codec == "ac3" || codec == "eac3" || codec == "wmav1" || codec == "wmav2";
}

/// FFmpeg's decoder to compare with: libopus for Opus in any container, the float decoder of MPEG layer
/// 1 and 2 (the fixed-point one clips and rounds to 16 bits); FFmpeg's first choice otherwise.
std::string referenceDecoder(const std::string& codec) {
    if (codec == "opus") return "libopus";
    if (codec == "mp1" || codec == "mp2") return codec + "float";
    return "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIST\n", argv[0]);
        return 2;
    }
    av_log_set_level(AV_LOG_QUIET);
    std::ifstream list(argv[1]);
    std::map<std::string, Row> rows;
    std::vector<std::string> problems;
    int total = 0;
    for (std::string path; std::getline(list, path);) {
        if (path.empty()) continue;
        ++total;
        const Probe p = probe(path);
        Row& row = rows[p.label];
        ++row.files;
        const bool oggOpus = p.codec == "opus" && p.label.rfind("ogg", 0) == 0;
        Decoded reference = p.codec == "vorbis" && p.label.rfind("ogg", 0) == 0 ? vorbisfileDecode(path)
                            : oggOpus                                           ? opusfileDecode(path)
                                      : ffmpegDecode(path, p.channels, p.rate, referenceDecoder(p.codec));
        // libopusfile refuses a stream that starts before time 0 (a stream copy cut): FFmpeg's decode from 0.
        if (oggOpus && !reference.ok) {
            reference = ffmpegDecode(path, p.channels, p.rate, referenceDecoder(p.codec), true);
            if (reference.ok) ++row.libraryRefused;
        }
        qv::audio::AudioError error;
        auto file = AudioFile::openForReading(path, &error);
        if (!file) {
            if (!reference.ok) {
                ++row.refusedByBoth;
            } else {
                ++row.refused;
                problems.push_back(path + ": refused (" + error.message + ")");
            }
            continue;
        }
        const auto& format = file->processingFormat();
        row.minChannels = std::min(row.minChannels, format.channelCount());
        row.maxChannels = std::max(row.maxChannels, format.channelCount());
        row.minRate = std::min(row.minRate, format.sampleRate());
        row.maxRate = std::max(row.maxRate, format.sampleRate());
        const std::int64_t stated = file->length();
        const bool estimate = file->lengthIsEstimate();
        const Decoded whole = ours(*file);
        const std::int64_t n = whole.frames();
        row.minFrames = std::min(row.minFrames, n);
        row.maxFrames = std::max(row.maxFrames, n);
        if (!reference.ok) {
            ++row.wrongSamples;
            problems.push_back(path + ": the reference decoder could not read it, the program reads " +
                               std::to_string(n) + " frames");
            continue;
        }
        if (!whole.ok || int(whole.planes.size()) != int(reference.planes.size()) || whole.rate != reference.rate) {
            ++row.wrongSamples;
            problems.push_back(path + ": " + std::to_string(whole.planes.size()) + " channels at " +
                               std::to_string(int(whole.rate)) + " Hz, the codec's decoder gives " +
                               std::to_string(reference.planes.size()) + " at " + std::to_string(int(reference.rate)));
            continue;
        }
        const auto probed = qv::audio::probeMediaDuration(path);
        const double seconds = double(n) / whole.rate;
        std::string lengthProblem;
        // MP4's edit list cuts the encoder's padding from the last packet; FFmpeg's decode keeps it.
        const bool editListCut =
            p.label.rfind("mp4", 0) == 0 && n < reference.frames() && reference.frames() - n < 2048;
        if (editListCut) {
            ++row.editListCut;
            for (auto& plane : reference.planes)
                plane.resize(std::size_t(n));
        }
        if (n != reference.frames() && !editListCut)
            lengthProblem =
                "reads " + std::to_string(n) + " frames, the codec's decoder " + std::to_string(reference.frames());
        else if (!estimate && stated != n)
            lengthProblem = "states " + std::to_string(stated) + " frames at open, reads " + std::to_string(n);
        else if (estimate && std::fabs(double(stated - n)) > std::max(0.03 * double(n), 0.01 * whole.rate))
            lengthProblem = "estimates " + std::to_string(stated) + " frames at open, reads " + std::to_string(n);
        else if (!probed || std::fabs(*probed - seconds) > std::max(0.03 * seconds, 0.03))
            lengthProblem = "the duration probe says " + (probed ? std::to_string(*probed) : std::string("nothing")) +
                            " s for " + std::to_string(seconds);
        if (!lengthProblem.empty()) {
            ++row.wrongLength;
            problems.push_back(path + ": " + lengthProblem);
            continue;
        }
        const double w = worst(reference.planes, whole.planes, 0, n);
        const bool ownInstead = w > 1e-3 && keepsNoiseState(p.codec);
        if (w > 1e-3 && !ownInstead) {
            ++row.wrongSamples;
            char text[64];
            std::snprintf(text, sizeof text, "the whole decode differs by %.4f", w);
            problems.push_back(path + ": " + text);
            continue;
        }
        const Planes& positionsReference = ownInstead ? whole.planes : reference.planes;
        auto fresh = AudioFile::openForReading(path);
        std::string readProblem = fresh ? positionedReads(*fresh, positionsReference) : "refused a second time";
        if (readProblem.empty()) readProblem = positionedReads(*file, positionsReference);
        if (readProblem.empty()) readProblem = sweptReads(path, positionsReference, whole.rate, reference.granuleSteps);
        if (!readProblem.empty()) {
            ++row.wrongSamples;
            problems.push_back(path + ": " + readProblem);
            continue;
        }
        ++row.right;
        if (ownInstead) ++row.ownRead;
    }

    std::printf("\n%-18s %6s %6s %7s %8s %8s  %-9s %-14s %s\n", "format", "files", "right", "length", "samples",
                "refused", "channels", "rate (Hz)", "seconds");
    Row sum;
    for (const auto& [label, r] : rows) {
        char channels[16] = "-", rates[32] = "-", seconds[32] = "-";
        if (r.maxChannels > 0) {
            std::snprintf(channels, sizeof channels, "%d-%d", r.minChannels, r.maxChannels);
            std::snprintf(rates, sizeof rates, "%g-%g", r.minRate, r.maxRate);
            std::snprintf(seconds, sizeof seconds, "%.2f-%.1f", double(r.minFrames) / r.minRate,
                          double(r.maxFrames) / r.minRate);
        }
        std::printf("%-18s %6d %6d %7d %8d %8d  %-9s %-14s %s\n", label.c_str(), r.files, r.right, r.wrongLength,
                    r.wrongSamples, r.refused, channels, rates, seconds);
        sum.files += r.files;
        sum.right += r.right;
        sum.wrongLength += r.wrongLength;
        sum.wrongSamples += r.wrongSamples;
        sum.refused += r.refused;
        sum.refusedByBoth += r.refusedByBoth;
        sum.ownRead += r.ownRead;
        sum.editListCut += r.editListCut;
        sum.libraryRefused += r.libraryRefused;
    }
    std::printf("%-18s %6d %6d %7d %8d %8d\n", "all", sum.files, sum.right, sum.wrongLength, sum.wrongSamples,
                sum.refused);
    if (sum.refusedByBoth > 0)
        std::printf("%d files refused by FFmpeg too (not counted as refused)\n", sum.refusedByBoth);
    if (sum.ownRead > 0)
        std::printf("%d files of noise-coded codecs (AAC noise substitution, AC-3, WMA) differ from FFmpeg's own "
                    "decode by design; their positioned reads were compared with the program's sequential read\n",
                    sum.ownRead);
    if (sum.editListCut > 0)
        std::printf("%d MP4 files end where their edit list cuts the encoder's padding, fewer than 2048 frames before "
                    "FFmpeg's decode (which keeps it) ends; compared over the frames they read\n",
                    sum.editListCut);
    if (sum.libraryRefused > 0)
        std::printf("%d Ogg Opus files that start before time 0 are refused by libopusfile; compared with FFmpeg's "
                    "decode from time 0\n",
                    sum.libraryRefused);
    for (const auto& line : problems)
        std::printf("  %s\n", line.c_str());
    return sum.right + sum.refusedByBoth == total ? 0 : 1;
}
