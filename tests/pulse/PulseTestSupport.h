#pragma once
// What the tests on the private sound servers of `make test` share: pactl calls that cannot hang, null
// sinks of a test's own, and the level of a tone recorded from a monitor.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qv::audiohw::test {

/// How long one pactl call may take: a server that accepts but never answers fails a test in seconds,
/// far inside CTest's timeout.
inline constexpr std::chrono::seconds kPactlTimeout{10};

/// Runs `pactl ARGS` against the test server (PULSE_SERVER); its output, or nothing when it failed or
/// did not finish in time (then `failure`, if given, holds why).
std::optional<std::string> pactl(const std::string& args, std::string* failure = nullptr);

/// A null sink of the test's own (no other test plays on it or records it), unloaded when it goes.
class PrivateSink {
public:
    /// `name` is made unique to this process and object.
    PrivateSink(const std::string& name, int channels, const std::string& description, int rate = 48000);
    ~PrivateSink() { unload(); }
    PrivateSink(const PrivateSink&) = delete;
    PrivateSink& operator=(const PrivateSink&) = delete;

    /// Float at the sink's rate (48 kHz, like the shared sinks, unless told). False (with pactl's reason
    /// in `failure`) when refused.
    bool load(std::string* failure = nullptr);
    bool unload();
    bool loaded() const { return !module_.empty(); }
    const std::string& uid() const { return uid_; }
    std::string monitor() const { return uid_ + ".monitor"; }

private:
    std::string uid_, description_;
    int channels_;
    int rate_;
    std::string module_;
};

/// The index of a channel's first sound (its first non-zero sample) at or after `from`; nothing when
/// it is silent.
std::optional<std::size_t> onsetOf(const std::vector<float>& channel, std::size_t from = 0);

/// Largest magnitude in [from, to).
float peakOf(const std::vector<float>& channel, std::size_t from = 0, std::size_t to = SIZE_MAX);

/// What a recording holds, for a failure message: its length and each channel's peak.
std::string describeRecording(const std::vector<std::vector<float>>& channels);

// A recorded tone is measured from kSettle frames after its first sound (past any rise), over the 10 ms
// windows (whole cycles of the tones the tests play) that hold no dropout: a run of exact zeros where
// the server had nothing from a stream a loaded machine starved. kWholeWindows of them make a
// measurement, and recordings wait for that many, so a loaded machine records longer instead of failing.
inline constexpr std::size_t kSettle = 2400;
inline constexpr std::size_t kToneWindow = 480;
inline constexpr std::size_t kWholeWindows = 30;

/// How many whole windows `channel` holds from `from` on.
std::size_t wholeWindows(const std::vector<float>& channel, std::size_t from);

/// The frames of `channel` in [from, to) that are not part of a dropout (four exact zeros or more in a
/// row): how long a sound lasted, less the gaps a starved stream left in it.
std::size_t framesOutsideDropouts(const std::vector<float>& channel, std::size_t from, std::size_t to);

/// The first sound of `channel` once kWholeWindows whole windows follow it (from kSettle after it);
/// nothing before.
std::optional<std::size_t> measurableSound(const std::vector<float>& channel);

/// The level of the `hz` component of a recorded tone at 48 kHz from `from` on: the median over the
/// whole windows; NaN with fewer than kWholeWindows, so a recording of dropouts fails the test.
double toneLevel(const std::vector<float>& channel, std::size_t from, double hz);

} // namespace qv::audiohw::test
