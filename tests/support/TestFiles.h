#pragma once
// Files for tests and benchmarks: a temporary folder that goes with its object, WAV fixtures written byte
// by byte (any channel count, rate and sample format, no library needed), and short films made by the
// ffmpeg program.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace qv::test {

/// A fresh folder under $QV_TEST_TMP (or the system temp folder), removed with the object.
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("QV_TEST_TMP");
        const std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
        std::random_device rd;
        path_ = root / ("qv-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// The whole of a file's bytes (none when it does not open).
inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A file of `bytes` bytes that takes no room on disk (a hole, as `truncate -s` makes): `head` first, zeros
/// after. For readers that must judge a huge file by its size before reading it.
inline std::filesystem::path writeSparseFile(const std::filesystem::path& path, std::uintmax_t bytes,
                                             const std::string& head = "{") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << head;
    std::filesystem::resize_file(path, bytes);
    return path;
}

/// A one-second film (MPEG-4 video) made by the ffmpeg program, with a 440 Hz tone (AAC) unless `withAudio`
/// is false; false when ffmpeg failed.
inline bool writeFilm(const std::filesystem::path& path, bool withAudio = true) {
    std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=1 ";
    if (withAudio) cmd += "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:a aac ";
    cmd += "-c:v mpeg4 -shortest '" + path.string() + "'";
    return std::system(cmd.c_str()) == 0;
}

/// Writes a WAV: `bits` 16, 24 or 32 (integer, `planes[c][i]` clamped to -1..1), or 32 with `isFloat`
/// (stored as given, so a fixture may hold levels beyond full scale). `planes[c][i]` is channel c's
/// sample i.
inline void writeWav(const std::filesystem::path& path, const std::vector<std::vector<float>>& planes, int rate,
                     int bits, bool isFloat = false) {
    const int channels = int(planes.size());
    const std::uint32_t frames = std::uint32_t(planes[0].size());
    const int bytes = bits / 8;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t dataBytes = frames * std::uint32_t(channels * bytes);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(isFloat ? 3 : 1);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * channels * bytes));
    u16(std::uint16_t(channels * bytes));
    u16(std::uint16_t(bits));
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const float sample = planes[std::size_t(c)][i];
            if (isFloat) {
                out.write(reinterpret_cast<const char*>(&sample), 4);
            } else {
                const double v = std::clamp(double(sample), -1.0, 1.0);
                const double scale = std::ldexp(1.0, bits - 1);
                const auto q =
                    std::clamp(std::int64_t(std::llround(v * scale)), std::int64_t(-scale), std::int64_t(scale) - 1);
                for (int b = 0; b < bytes; ++b)
                    out.put(char((q >> (8 * b)) & 0xff));
            }
        }
}

} // namespace qv::test
