#pragma once
// The benchmarks' Audio Editor mix: four channels of ten minutes each (ten one-minute clips of noise with
// fades and a drawn envelope), every channel processor on (imaging, trim, EQ, gate, compressor, make-up,
// limiter); the noise files are written into a folder of the caller's.
#include <sndfile.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model/audio_editor/MiniDawSession.h"

namespace qv::bench {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr double kClipSeconds = 60;

inline fs::path writeNoise(const fs::path& path, unsigned seed) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.4f, 0.4f);
    std::vector<float> block(2 * 4800);
    for (int b = 0; b < int(kClipSeconds * 10); ++b) {
        for (float& s : block)
            s = dist(rng);
        sf_writef_float(f, block.data(), 4800);
    }
    sf_close(f);
    return path;
}

inline MiniDawSession tenMinuteMix(const fs::path& folder) {
    auto s = MiniDawSession::blank("Bench");
    for (int t = 0; t < MiniDawSession::trackCount; ++t) {
        const auto file = writeNoise(folder / ("noise" + std::to_string(t) + ".wav"), unsigned(t + 1));
        auto& track = s.tracks[std::size_t(t)];
        for (int c = 0; c < 10; ++c) {
            MiniDawClip clip;
            clip.filePath = file.string();
            clip.name = "Noise";
            clip.timelineStart = c * kClipSeconds;
            clip.duration = kClipSeconds;
            clip.fadeIn = clip.fadeOut = 2;
            clip.fadeShape = MiniDawFadeShape::sCurve;
            clip.volumeEnvelope =
                std::vector<EnvelopePoint>{{Uuid::random(), 0, 1}, {Uuid::random(), 30, 0.5}, {Uuid::random(), 60, 1}};
            track.clips.push_back(clip);
        }
        track.pan = -0.6 + 0.4 * t;
        track.channelGainDB = 1;
        track.imaging.width = 1.2;
        track.imaging.hpfHz = 80;
        track.eq.gainsDB = {3, 0, -2, 0, 1, 0, 0, 2, 0, -3, 0, 1, 0, 2, 0};
        track.dynamics.gateOn = track.dynamics.compOn = track.dynamics.limiterOn = true;
        track.dynamics.makeupGainDB = 2;
    }
    s.exportIn = 0;
    s.exportOut = 600;
    s.exportOutUserSet = true;
    return s;
}

} // namespace qv::bench
