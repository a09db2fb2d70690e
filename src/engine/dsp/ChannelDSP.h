#pragma once
// A pad's channel strip run offline over a whole decoded buffer before it is scheduled, the stereo check
// of a buffer, and the imaging slice of a pad's settings. Stateless; main thread or a worker. Allocates
// scratch arrays (never used on the render thread).
#include "engine/dsp/PcmView.h"
#include "model/StereoAnalysis.h"
#include "model/CueEffects.h"
#include "model/ImagingPreset.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qv::ChannelDSP {

/// Channel mode, delay, DC removal, high/low-pass, channel gain, gate, compressor, output gain, limiter,
/// width, per-channel gain/mute/phase, normalisation and varispeed, in that order, in place. Varispeed
/// faster than 1 lowers `buffer.frameLength`. Callers run it only when `effects.needsChannelProcess()`.
/// A one-channel buffer skips channel mode and delay (they move audio between two channels) and runs
/// every other stage once.
void processInPlace(dsp::PcmView& buffer, const CueEffects& effects, double sampleRate);

/// The imaging part of the strip (dynamics and channel gain off) over two equal-length arrays, which keep
/// their length (a shortened result is padded with zeros).
void processStereoArrays(std::span<float> left, std::span<float> right, const CueEffects& effects, double sampleRate);

/// Shifts one channel `shift` samples later; the first `shift` samples become 0, the last are lost.
void delayChannel(float* samples, std::uint32_t n, std::uint32_t shift);

/// Linear-interpolation varispeed of the first `n` frames at `rate` (> 1 is faster and shortens the
/// buffer; < 1 keeps n frames holding the slowed beginning).
void resampleInPlace(dsp::PcmView& buffer, float* left, float* right, std::uint32_t n, bool hasStereo, double rate);

/// The thirty preset fields copied from the pad's settings, unconverted.
ImagingPreset imagingSlice(const CueEffects& effects);

/// Levels, correlation and suggested channel mode of a buffer, from at most about 8000 frames.
StereoAnalysis analyzeBuffer(const dsp::PcmView& buffer);

/// How many frames from the start of a file the stereo check reads: at most 2.5 s; nothing when that is
/// under 257 frames (too short to judge). The engine reads them and calls `analyzeBuffer`.
std::optional<std::uint32_t> analysisFrameCount(std::int64_t fileLength, double sampleRate);

} // namespace qv::ChannelDSP
