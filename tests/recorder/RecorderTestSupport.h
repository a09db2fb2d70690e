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
#include <numbers>
#include <string>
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
    std::int64_t declaredBitRate = 0;
    double seconds = 0;
    double bitRate = 0; // from the file's size and length
};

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
    }
    avformat_close_input(&in);
    return m;
}

} // namespace qv::test
