#pragma once
// What the recorder's test files share: the gain in decibels, a test tone, and takes read back.
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

/// Frames in one second at the recorder's rate.
constexpr std::size_t kSecond = 48000;

inline float dbToLinear(float dB) { return std::pow(10.0f, dB / 20.0f); }

/// A 1 kHz sine of `peak` at 48 kHz, the same in each of `channels`, interleaved: frame 12 of each
/// period is a crest.
inline std::vector<float> sineFrames(std::size_t frames, float peak, int channels = 2) {
    const auto n = std::size_t(channels);
    std::vector<float> out(frames * n);
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = peak * float(std::sin(2 * std::numbers::pi * double(i % 48) / 48));
        std::fill_n(out.begin() + long(i * n), n, v);
    }
    return out;
}

/// A full disk for as long as it lives: a file-size limit of about one second of 24-bit stereo, so
/// writes past it fail (EFBIG) as they would on a full disk (ENOSPC).
class FullDisk {
public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before_;
        small.rlim_cur = 300 * 1000;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        ::signal(SIGXFSZ, oldSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit before_{};
    sighandler_t oldSignal_ = SIG_DFL;
};

/// A WAV or AIFF take as float samples, interleaved.
struct PcmFile {
    SF_INFO info{};
    std::vector<float> samples;
};

inline PcmFile readPcm(const std::filesystem::path& path) {
    PcmFile f;
    SNDFILE* s = sf_open(path.c_str(), SFM_READ, &f.info);
    if (!s) return f;
    f.samples.resize(std::size_t(f.info.frames * f.info.channels));
    sf_readf_float(s, f.samples.data(), f.info.frames);
    sf_close(s);
    return f;
}

struct M4aFile {
    bool opened = false;
    std::string codec;
    int rate = 0, channels = 0;
    std::int64_t declaredBitRate = 0; // as the reader reports it: the average of the data
    /// The maximum the file's decoder configuration states: the encoder's configured rate, or the
    /// average where the data came out above it; 0 when the file has none.
    std::int64_t nominalBitRate = 0;
    double seconds = 0;
    double bitRate = 0; // from the file's size and length
};

/// The maximum bit rate in the decoder configuration ("esds") of the first audio track of an MP4
/// file's index, or 0.
inline std::int64_t esdsMaxBitRate(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u32 = [&](std::size_t at) {
        return at + 4 > d.size() ? 0u : std::uint32_t(d[at]) << 24 | std::uint32_t(d[at + 1]) << 16 |
                                             std::uint32_t(d[at + 2]) << 8 | std::uint32_t(d[at + 3]);
    };
    // The payload [begin, end) of the first child box of `type` in [from, to).
    const auto child = [&](std::size_t from, std::size_t to, const char* type) -> std::pair<std::size_t, std::size_t> {
        while (from + 8 <= to) {
            const std::size_t size = u32(from);
            if (size < 8 || from + size > to) break;
            if (std::equal(type, type + 4, d.begin() + long(from + 4))) return {from + 8, from + size};
            from += size;
        }
        return {0, 0};
    };
    auto box = std::pair<std::size_t, std::size_t>{0, d.size()};
    for (const char* type : {"moov", "trak", "mdia", "minf", "stbl", "stsd"})
        if ((box = child(box.first, box.second, type)).second == 0) return 0;
    box = child(box.first + 8, box.second, "mp4a"); // after the version, flags and entry count
    if (box.second == 0) return 0;
    // The sound sample entry: 28 bytes, 16 more in version 1 and 36 in version 2.
    const unsigned version = box.first + 10 <= d.size() ? unsigned(d[box.first + 8]) << 8 | d[box.first + 9] : 0;
    box = child(box.first + 28 + (version == 1 ? 16 : version == 2 ? 36 : 0), box.second, "esds");
    if (box.second == 0) return 0;
    std::size_t at = box.first + 4; // version and flags
    // A descriptor's tag and its length, in up to four bytes of seven bits.
    const auto descriptor = [&](unsigned char tag) {
        if (at >= box.second || d[at++] != tag) return false;
        for (int i = 0; i < 4 && at < box.second; ++i)
            if (!(d[at++] & 0x80)) break;
        return true;
    };
    if (!descriptor(0x03) || at + 3 > box.second) return 0; // ES descriptor
    const unsigned char flags = d[at + 2];
    at += 3;
    if (flags & 0x80) at += 2;                                      // depends on a stream
    if ((flags & 0x40) && at < box.second) at += 1 + std::size_t(d[at]); // a URL
    if (flags & 0x20) at += 2;                                      // an OCR stream
    if (!descriptor(0x04) || at + 9 > box.second) return 0;        // decoder configuration
    return u32(at + 5); // after the object type, stream type and buffer size
}

inline M4aFile readM4a(const std::filesystem::path& path) {
    M4aFile m;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return m;
    avformat_find_stream_info(in, nullptr);
    m.opened = in->nb_streams == 1;
    if (m.opened) {
        const AVCodecParameters* p = in->streams[0]->codecpar;
        m.codec = avcodec_get_name(p->codec_id);
        m.rate = p->sample_rate;
        m.channels = p->ch_layout.nb_channels;
        m.declaredBitRate = p->bit_rate;
        m.seconds = double(in->duration) / AV_TIME_BASE;
        m.bitRate = double(std::filesystem::file_size(path)) * 8 / m.seconds;
        m.nominalBitRate = esdsMaxBitRate(path);
    }
    avformat_close_input(&in);
    return m;
}

} // namespace qv::test
