#pragma once
// What a null sink's monitor recorded while an operator played the show: whether something was heard
// after a press, and how soon after it the sink fell silent. Each waits for the recording rather than
// looking at a fixed moment, which leaves a busy machine time to act on a press.
#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <optional>

#include "pulse/MonitorRecorder.h"

namespace qv::test::listen {

inline constexpr int kRate = 48000;
inline constexpr float kHeard = 0.01f;   // a stock sound's level is far above this
inline constexpr float kSilent = 0.001f; // a null sink with nothing playing records zeros
/// How long the sink stays silent for a silence to count.
inline constexpr std::size_t kQuiet = std::size_t(0.3 * kRate);

using audiohw::test::MonitorRecorder;

/// Whether the monitor, from frame `from` on, records a sound louder than kHeard within ten seconds. The
/// event loop runs meanwhile, as the program's does: a pad whose file is still being read starts when its
/// audio is handed over.
inline bool heardFrom(MonitorRecorder& recorder, std::size_t from) {
    const auto heard = [&](const MonitorRecorder::Channels& c) {
        for (; from < c[0].size(); ++from)
            if (std::abs(c[0][from]) > kHeard || std::abs(c[1][from]) > kHeard) return true;
        return false;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (recorder.waitUntil(heard, std::chrono::milliseconds(20))) return true;
        QCoreApplication::processEvents();
    }
    return false;
}

/// Seconds from frame `from` until the monitor falls silent for good (kQuiet frames of silence follow),
/// or nothing when it does not within ten seconds.
inline std::optional<double> silenceAfter(MonitorRecorder& recorder, std::size_t from) {
    std::size_t quiet = 0, start = from, at = from;
    const bool fell = recorder.waitUntil(
        [&](const MonitorRecorder::Channels& c) {
            for (; at < c[0].size() && quiet < kQuiet; ++at) {
                const bool still = std::abs(c[0][at]) < kSilent && std::abs(c[1][at]) < kSilent;
                if (still && quiet == 0) start = at;
                quiet = still ? quiet + 1 : 0;
            }
            return quiet >= kQuiet;
        },
        std::chrono::seconds(10));
    if (!fell) return std::nullopt;
    return double(start - from) / kRate;
}

/// Whether the monitor, from frame `from` on, records kQuiet frames of silence within ten seconds.
inline bool silentFrom(MonitorRecorder& recorder, std::size_t from) { return silenceAfter(recorder, from).has_value(); }

} // namespace qv::test::listen
