/*
 * Builds complete 16-bit WAV files in memory and checks whether a file on disk has exactly that
 * form. The encoders start from the fixed header, grow the string to its final size and write the
 * samples straight into it, low byte first. The reader tests the header's derived fields with the
 * same formulas the writer uses, so the two sides have to change together.
 */
#include "demo/WavPcm16.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace qv {

namespace {

void put16(std::string& out, std::uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    for (int b = 0; b < 4; ++b)
        out.push_back(char((v >> (8 * b)) & 0xff));
}

std::uint32_t get32(const char* p) {
    std::uint32_t v = 0;
    // Goes from the highest byte down, so p[0] ends up lowest: 44 AC 00 00 gives 0x0000AC44, or
    // 44100. The cast to std::uint8_t keeps a signed char such as 0xAC from spreading its sign
    // over the upper bits.
    for (int b = 3; b >= 0; --b)
        v = (v << 8) | std::uint8_t(p[b]);
    return v;
}

std::uint16_t get16(const char* p) { return std::uint16_t(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8)); }

} // namespace

std::uint64_t wavPcm16FileSize(std::uint16_t channels, std::uint64_t frames) {
    // The product is taken in 64 bits, so sizes beyond the header's 32-bit fields still come out
    // whole.
    return kWavPcm16HeaderBytes + frames * channels * 2u;
}

std::string wavPcm16Header(std::uint32_t sampleRate, std::uint16_t channels, std::uint32_t frames) {
    const std::uint32_t dataBytes = frames * channels * 2u;
    std::string out;
    out.reserve(kWavPcm16HeaderBytes);
    out += "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 header bytes plus the
    // data.
    put32(out, dataBytes + 36);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // integer PCM
    put16(out, channels);
    put32(out, sampleRate);
    put32(out, sampleRate * channels * 2u);
    put16(out, std::uint16_t(channels * 2u));
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    return out;
}

std::string encodeWavPcm16(const std::vector<std::int16_t>& interleaved, std::uint32_t sampleRate,
                           std::uint16_t channels) {
    // A trailing partial frame is dropped: 7 samples in stereo give 3 frames. With 0 channels the
    // divisor becomes 1 and the result is a header without audio.
    const auto frames = std::uint32_t(interleaved.size() / std::max<std::uint16_t>(channels, 1));
    std::string out = wavPcm16Header(sampleRate, channels, frames);
    out.resize(kWavPcm16HeaderBytes + std::size_t(frames) * channels * 2u);
    char* p = out.data() + kWavPcm16HeaderBytes;
    for (std::size_t i = 0; i < std::size_t(frames) * channels; ++i) {
        const auto u = std::uint16_t(interleaved[i]);
        *p++ = char(u & 0xff);
        *p++ = char(u >> 8);
    }
    return out;
}

void encodeWavPcm16(const float* const* planes, std::size_t channels, std::size_t frames, std::uint32_t sampleRate,
                    std::string& out) {
    out.assign(wavPcm16Header(sampleRate, std::uint16_t(channels), std::uint32_t(frames)));
    out.resize(kWavPcm16HeaderBytes + frames * channels * 2);
    char* p = out.data() + kWavPcm16HeaderBytes;
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels; ++c) {
            const double v = std::clamp(double(planes[c][i]), -1.0, 1.0);
            // 0.5 becomes 16383.5 and rounds away from zero to 16384; -1.0 gives -32767, so -32768
            // is not produced.
            const auto u = std::uint16_t(std::int16_t(std::lround(v * 32767.0)));
            *p++ = char(u & 0xff);
            *p++ = char(u >> 8);
        }
}

std::string encodeWavPcm16(const std::vector<std::vector<float>>& planes, std::uint32_t sampleRate) {
    std::vector<const float*> p;
    for (const auto& plane : planes)
        p.push_back(plane.data());
    std::string out;
    encodeWavPcm16(p.data(), planes.size(), planes.empty() ? 0 : planes[0].size(), sampleRate, out);
    return out;
}

std::optional<WavPcm16Info> readWholeWavPcm16Info(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, ec))) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size < kWavPcm16HeaderBytes) return std::nullopt;
    char h[kWavPcm16HeaderBytes];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(h, sizeof h)) return std::nullopt;
    WavPcm16Info info;
    info.channels = get16(h + 22);
    info.sampleRate = get32(h + 24);
    const std::uint32_t dataBytes = get32(h + 40);
    const std::uint32_t blockAlign = std::uint32_t(info.channels) * 2u;
    // The zero-channel test stands before the remainder, which would otherwise divide by zero. The
    // RIFF size is compared in 64 bits so that a data length near the 32-bit limit cannot wrap
    // round and match.
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 ||
        std::memcmp(h + 36, "data", 4) != 0 || get32(h + 16) != 16 || get16(h + 20) != 1 || get16(h + 34) != 16 ||
        info.channels == 0 || get16(h + 32) != blockAlign || info.sampleRate == 0 ||
        get32(h + 28) != info.sampleRate * blockAlign || get32(h + 4) != std::uint64_t(dataBytes) + 36 ||
        dataBytes % blockAlign != 0 || size != kWavPcm16HeaderBytes + std::uint64_t(dataBytes))
        return std::nullopt;
    info.frames = dataBytes / blockAlign;
    return info;
}

} // namespace qv
