/*
 * Converts between decibels and linear level, makes sines and measures peaks, and wraps sample
 * vectors in the PcmView that the offline operations edit in place, so a test reads its results
 * back from l and r.
 */
#pragma once
// Known signals and a two-channel buffer for the DSP tests.
#include "engine/dsp/PcmView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace qv::test {

inline float fromDB(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }
inline double toDB(double level) { return 20.0 * std::log10(level); }

inline std::vector<float> sine(double hz, double rate, std::size_t n, float amplitude = 1.0f) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return x;
}

inline float peakOf(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float p = 0;
    // The default end is cut to the vector's length, and an empty range gives 0.
    for (std::size_t i = from; i < std::min(to, x.size()); ++i)
        p = std::max(p, std::abs(x[i]));
    return p;
}

/// Two (or one) owned channels with a view for the offline operations.
struct Buffer {
    std::vector<float> l, r;
    std::array<float*, 2> ptrs{};
    dsp::PcmView view;

    Buffer(std::vector<float> left, std::vector<float> right) : l(std::move(left)), r(std::move(right)) {
        // ptrs points into this object's vectors and view into ptrs, so a Buffer is built where it
        // will be used. An empty right vector makes a one-channel view.
        ptrs = {l.data(), r.empty() ? nullptr : r.data()};
        view = dsp::PcmView{ptrs.data(), r.empty() ? 1 : 2, static_cast<std::uint32_t>(l.size())};
    }
    static Buffer constant(std::size_t n, float left, float right) {
        return Buffer(std::vector<float>(n, left), std::vector<float>(n, right));
    }
};

} // namespace qv::test
