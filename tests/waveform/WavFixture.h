#pragma once
// Writes small WAV fixtures for the waveform tests and benchmark, and finds a scratch folder for them.
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace qv::testing {

/// A fresh folder under $QV_TEST_TMP (or the system temp folder), unique to this process.
inline std::filesystem::path scratchDir(const std::string& name) {
    const char* base = std::getenv("QV_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
    auto dir = root / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

/// `interleaved` holds frames × channels samples. `format` is a libsndfile subtype (float or PCM).
inline void writeWav(const std::filesystem::path& path, int rate, int channels, const std::vector<float>& interleaved,
                     int format = SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
    const sf_count_t written = sf_writef_float(f, interleaved.data(), frames);
    sf_close(f);
    if (written != frames) throw std::runtime_error("short write to " + path.string());
}

} // namespace qv::testing
