#pragma once
// The file format of new takes: its display text (also its stored identity) and file extension.
#include <optional>
#include <string_view>

#include "platform/audio_hw/CaptureSource.h"
#include "platform/capture/RecorderSampleProcessor.h"

namespace qv::capture {

enum class RecordingFormat {
    m4aAAC,  // MPEG-4 AAC, 256 kbit/s
    wavPCM,  // 24-bit integer PCM, little-endian
    aiffPCM, // 24-bit integer PCM, big-endian
};

inline constexpr RecordingFormat kRecordingFormats[] = {RecordingFormat::m4aAAC, RecordingFormat::wavPCM,
                                                        RecordingFormat::aiffPCM};
/// Takes are written at the rate and in the channels they are captured in (the server converts the
/// source to them), so a take is never stamped with a rate its frames were not made at.
inline constexpr int kRecordingSampleRate = audiohw::kCaptureSampleRate;
inline constexpr int kRecordingChannels = audiohw::kCaptureChannels;
/// Captured audio as it reaches meters and take writers: interleaved float32.
inline constexpr FormatInfo kCaptureFormat{true, 32, kRecordingChannels};
inline constexpr int kRecordingAacBitRate = 256000;

constexpr std::string_view displayText(RecordingFormat f) {
    switch (f) {
    case RecordingFormat::m4aAAC: return "M4A · AAC 256 kbps";
    case RecordingFormat::wavPCM: return "WAV · PCM 24-bit";
    case RecordingFormat::aiffPCM: return "AIFF · PCM 24-bit";
    }
    return {};
}

constexpr std::string_view fileExtension(RecordingFormat f) {
    switch (f) {
    case RecordingFormat::m4aAAC: return "m4a";
    case RecordingFormat::wavPCM: return "wav";
    case RecordingFormat::aiffPCM: return "aiff";
    }
    return {};
}

constexpr std::optional<RecordingFormat> recordingFormatNamed(std::string_view text) {
    for (RecordingFormat f : kRecordingFormats)
        if (displayText(f) == text) return f;
    return std::nullopt;
}

} // namespace qv::capture
