/*
 * Helpers for tests that play into a null sink and judge what its monitor recorded. One half
 * drives the server through pactl: a sink is loaded as a module, and its module index is kept for
 * unloading. The other half works on plain sample vectors: it finds the first non-zero sample,
 * splits what follows into fixed windows, discards those with a run of exact zeros and measures
 * the rest. Waiting for sound and measuring a level use the same window test, so they agree on
 * what counts as whole.
 */
#include "pulse/PulseTestSupport.h"

#include "audio_hw/AudioHwTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unistd.h>

namespace qv::audiohw::test {

// The arguments go through a shell, so a value with spaces needs quotes of its own. Error output
// is merged into the result, which is how a failure message gets pactl's reason.
std::optional<std::string> pactl(const std::string& args, std::string* failure) {
    // timeout(1) ends pactl (and kills it a second later if it will not go); its messages untranslated,
    // for tests that read them.
    const std::string command =
        "LC_ALL=C timeout -k 1 " + std::to_string(kPactlTimeout.count()) + " pactl " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (failure) *failure = "could not run pactl";
        return std::nullopt;
    }
    std::string out;
    char buf[4096];
    // Reads to the end before pclose, so pactl cannot block on a full pipe while it is being
    // waited for.
    while (std::size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    const int status = pclose(p);
    if (status == 0) return out;
    // 124 is the exit status timeout(1) gives when the time ran out; for other failures pactl's
    // own output is the reason.
    if (failure)
        *failure = "pactl " + args + ": " +
                   (WIFEXITED(status) && WEXITSTATUS(status) == 124
                        ? "no answer within " + std::to_string(kPactlTimeout.count()) + " s"
                        : out);
    return std::nullopt;
}

PrivateSink::PrivateSink(const std::string& name, int channels, const std::string& description, int rate)
    : description_(description), channels_(channels), rate_(rate) {
    static std::atomic<int> serial{0};
    // The process id separates test programs running side by side, and the serial separates sinks
    // within one: the name tone could become tone_1234_1, then tone_1234_2.
    uid_ = name + "_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
}

bool PrivateSink::load(std::string* failure) {
    if (loaded()) return true;
    const auto module =
        pactl("load-module module-null-sink sink_name=" + uid_ + " channels=" + std::to_string(channels_) +
                  " rate=" + std::to_string(rate_) + " format=float32le sink_properties=device.description=" + description_,
              failure);
    // pactl prints the new module's index; going through a number drops the line break, so "27\n"
    // is kept as "27".
    if (module) module_ = std::to_string(std::stoul(*module));
    return loaded();
}

bool PrivateSink::unload() {
    const bool ok = loaded() && pactl("unload-module " + module_).has_value();
    // Cleared even when the unload failed, so the destructor does not try again and a second call
    // returns false without running pactl.
    module_.clear();
    return ok;
}

std::optional<std::size_t> onsetOf(const std::vector<float>& channel, std::size_t from) {
    // The start is clamped, so a `from` past the end finds nothing. The index returned counts from
    // the start of the channel, not from `from`.
    const auto it = std::find_if(channel.begin() + long(std::min(from, channel.size())), channel.end(),
                                 [](float v) { return v != 0.0f; });
    if (it == channel.end()) return std::nullopt;
    return std::size_t(it - channel.begin());
}

float peakOf(const std::vector<float>& channel, std::size_t from, std::size_t to) {
    float peak = 0;
    for (std::size_t i = from; i < std::min(to, channel.size()); ++i)
        peak = std::max(peak, std::abs(channel[i]));
    return peak;
}

std::string describeRecording(const std::vector<std::vector<float>>& channels) {
    std::string text = std::to_string(channels.empty() ? 0 : channels[0].size()) + " frames recorded, peaks";
    for (const auto& ch : channels) {
        char peak[32];
        std::snprintf(peak, sizeof peak, " %.3g", double(peakOf(ch)));
        text += peak;
    }
    return text;
}

namespace {

// A tone never holds this many exact zeros in a row: such a run is a dropout.
constexpr int kDropoutZeros = 4;

// Whether the window at `from` holds a dropout.
bool holdsDropout(const std::vector<float>& channel, std::size_t from) {
    int zeros = 0;
    for (std::size_t i = from; i < from + kToneWindow; ++i) {
        zeros = channel[i] == 0.0f ? zeros + 1 : 0;
        if (zeros >= kDropoutZeros) return true;
    }
    return false;
}

} // namespace

std::size_t framesOutsideDropouts(const std::vector<float>& channel, std::size_t from, std::size_t to) {
    std::size_t frames = 0, zeros = 0;
    // Short runs of zeros belong to the sound and are added back: 1 0 0 1 0 0 0 0 1 counts 5
    // frames, the two zeros included and the four left out.
    const auto endRun = [&] {
        if (zeros < kDropoutZeros) frames += zeros;
        zeros = 0;
    };
    for (std::size_t i = from; i < std::min(to, channel.size()); ++i) {
        if (channel[i] == 0.0f) {
            ++zeros;
        } else {
            endRun();
            ++frames;
        }
    }
    // Settles a run that reaches the end of the range, which no later sample would close.
    endRun();
    return frames;
}

std::size_t wholeWindows(const std::vector<float>& channel, std::size_t from) {
    std::size_t whole = 0;
    // Only full windows count: 1000 samples from 0 give windows at 0 and 480, and the last 40 are
    // ignored.
    for (std::size_t w = from; w + kToneWindow <= channel.size(); w += kToneWindow)
        if (!holdsDropout(channel, w)) ++whole;
    return whole;
}

std::optional<std::size_t> measurableSound(const std::vector<float>& channel) {
    const auto onset = onsetOf(channel);
    // With no dropouts this needs 2400 + 30 * 480 = 16800 frames from the onset on, 0.35 s at 48
    // kHz; each spoiled window adds 480 more.
    if (onset && wholeWindows(channel, *onset + kSettle) >= kWholeWindows) return onset;
    return std::nullopt;
}

double toneLevel(const std::vector<float>& channel, std::size_t from, double hz) {
    std::vector<double> levels;
    for (std::size_t w = from; w + kToneWindow <= channel.size(); w += kToneWindow)
        if (!holdsDropout(channel, w)) levels.push_back(toneAmplitude(channel, w, kToneWindow, hz, 48000));
    if (levels.size() < kWholeWindows) return std::numeric_limits<double>::quiet_NaN();
    // Puts just the middle element in its place, without a full sort. For an even count it is the
    // upper of the two middle ones: index 15 of 30.
    std::nth_element(levels.begin(), levels.begin() + long(levels.size() / 2), levels.end());
    return levels[levels.size() / 2];
}

} // namespace qv::audiohw::test
