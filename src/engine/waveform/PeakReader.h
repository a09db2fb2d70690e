#pragma once
// The analyser's view of an audio file: length, rate, and frames folded to the one value peaks are made
// of (channel 0, or the mean of channels 0 and 1; further channels are not looked at). Worker threads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class PeakReader {
public:
    virtual ~PeakReader() = default;

    /// Null when the file cannot be opened for reading.
    static std::unique_ptr<PeakReader> open(const std::string& path);
    /// Seconds as the container states them, without decoding; 0 or less when unknown.
    static double containerDuration(const std::string& path);

    virtual std::int64_t frames() const = 0;
    virtual double sampleRate() const = 0;
    /// Reads up to `count` frames from `position` into `out`; the number read, 0 at the end, -1 on error.
    virtual int readMono(std::int64_t position, int count, float* out) = 0;
};

} // namespace qv
