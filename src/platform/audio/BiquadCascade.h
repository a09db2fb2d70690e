#pragma once
// Second-order sections in series over a stereo block, computed in double: left and right in one vector,
// and the sections staggered by one sample each, so that at every step all of them compute at once
// instead of each waiting for the one before it (section k works on sample t - k while section 0 takes
// sample t). On processors with AVX2 and FMA two sections share one vector, each with its b0 taken out
// into the output gain (four products a section and sample instead of five), and the stagger fills and
// drains in steps of the same kind, the sections outside their samples keeping their states; elsewhere the
// first and last few samples of a block run section by section.
//
// Threads: audio thread (no allocation, no locks); any thread may call it on its own data.
#include "platform/audio/BiquadDesign.h"

namespace qv::audio {

/// One section of a stereo cascade: its coefficients, and where each channel's transposed direct form II
/// state (s1, s2) is kept.
struct StereoSection {
    const BiquadCoefficients* coefficients;
    double* left;
    double* right;
};

/// The most sections one call runs.
inline constexpr int kMaxCascadeSections = 64;

/// Runs `count` (at most kMaxCascadeSections) sections in order over `frames` frames of `left` and
/// `right` in place, their output times `gain`, and leaves their states where the sections say.
void runStereoCascade(const StereoSection* sections, int count, float* left, float* right, int frames,
                      double gain = 1.0) noexcept;

namespace detail {
/// Tests only: run the two-lane form (any x86-64 processor) even where AVX2 and FMA are there.
void useTwoLaneCascade(bool on);
} // namespace detail

} // namespace qv::audio
