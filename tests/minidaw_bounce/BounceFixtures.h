/*
 * Makes test input on disk and brings results back into the same shape. Audio is held as planes,
 * one float vector per channel; generated planes are written as WAVs, the files are wrapped in
 * clips and the clips in sessions. After a bounce the output is read into planes again, so a test
 * can compare samples by frame index, or look at the raw bytes instead.
 */
#pragma once
// Fixtures of the bounce tests: tones and DC written as float WAVs, sessions of clips on them, and the
// bounced file read back with the shared reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "model/audio_editor/MiniDawSession.h"
#include "platform/audio/AudioFile.h"
#include "support/MiniDawClips.h"
#include "support/TestFiles.h"

namespace qv::bouncetest {

namespace fs = std::filesystem;
using Planes = std::vector<std::vector<float>>;

inline Planes sine(double seconds, int rate, double hz, float level, int channels = 1) {
    // The frame count is truncated: 0.5 s at 44100 Hz gives 22050 frames. The phase starts at zero
    // in every channel.
    Planes p(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(seconds * rate)));
    for (auto& ch : p)
        for (std::size_t i = 0; i < ch.size(); ++i)
            ch[i] = level * static_cast<float>(std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return p;
}

inline Planes dc(double seconds, int rate, float level, int channels = 1) {
    return Planes(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(seconds * rate), level));
}

// Hands the path back so that a call can sit inside clipOf.
inline fs::path writeFloatWav(const fs::path& path, const Planes& planes, int rate) {
    test::writeWav(path, planes, rate, 32, true);
    return path;
}

inline MiniDawClip clipOf(const fs::path& file, double start, double duration, std::string name = "Clip") {
    return test::fileClip(file, std::move(name), start, duration);
}

/// A blank four-track session with `clip` on track 0 and the export range 0…`seconds`.
inline MiniDawSession sessionWith(const MiniDawClip& clip, double seconds) {
    auto s = MiniDawSession::blank("Mix");
    s.tracks[0].clips.push_back(clip);
    s.exportIn = 0;
    s.exportOut = seconds;
    s.exportOutUserSet = true;
    return s;
}

struct ReadBack {
    double rate = 0;
    Planes planes;
    std::size_t frames() const { return planes.empty() ? 0 : planes[0].size(); }
};

// A file that cannot be opened records a test failure and gives rate 0 and no planes.
inline ReadBack readBack(const fs::path& path) {
    ReadBack r;
    auto file = audio::AudioFile::openForReading(path);
    EXPECT_TRUE(file) << path;
    if (!file) return r;
    r.rate = file->processingFormat().sampleRate();
    const auto n = file->length();
    r.planes.assign(static_cast<std::size_t>(file->processingFormat().channelCount()),
                    std::vector<float>(static_cast<std::size_t>(n)));
    std::vector<float*> dest;
    for (auto& p : r.planes) dest.push_back(p.data());
    const auto got = file->readFrames(0, dest.data(), n);
    // The planes shrink to the frames actually read, and a negative count becomes zero, so
    // frames() tells what was decoded and not what length() promised.
    for (auto& p : r.planes) p.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    return r;
}

// The end is clamped to the size; an empty stretch gives 0.
inline float peakOf(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float m = 0;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i) m = std::max(m, std::abs(v[i]));
    return m;
}

inline std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// Names in `folder` beginning with `prefix` (hidden ones included).
inline std::vector<std::string> namesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
    return out;
}

} // namespace qv::bouncetest
