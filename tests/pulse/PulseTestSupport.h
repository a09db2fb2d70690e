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
    PrivateSink(const std::string& name, int channels, const std::string& description);
    ~PrivateSink() { unload(); }
    PrivateSink(const PrivateSink&) = delete;
    PrivateSink& operator=(const PrivateSink&) = delete;

    /// 48 kHz float, like the shared sinks. False (with pactl's reason in `failure`) when refused.
    bool load(std::string* failure = nullptr);
    bool unload();
    bool loaded() const { return !module_.empty(); }
    const std::string& uid() const { return uid_; }
    std::string monitor() const { return uid_ + ".monitor"; }

private:
    std::string uid_, description_;
    int channels_;
    std::string module_;
};

/// The index of a channel's first sound (its first non-zero sample) at or after `from`; nothing when
/// it is silent.
std::optional<std::size_t> onsetOf(const std::vector<float>& channel, std::size_t from = 0);

/// Largest magnitude in [from, to).
float peakOf(const std::vector<float>& channel, std::size_t from = 0, std::size_t to = SIZE_MAX);

/// The level of the `hz` component of a recorded tone over [from, from + frames), at 48 kHz: the median
/// over 10 ms windows (whole cycles of the tones the tests play), leaving out windows that hold a
/// dropout (a run of exact zeros, where the server had nothing from a stream a loaded machine starved).
/// NaN when fewer than a quarter of the windows are whole, so a recording of dropouts fails the test.
double toneLevel(const std::vector<float>& channel, std::size_t from, std::size_t frames, double hz);

} // namespace qv::audiohw::test
