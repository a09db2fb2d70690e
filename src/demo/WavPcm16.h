#pragma once
// The one WAV form this program writes: 16-bit integer PCM, little-endian, the canonical 44-byte header
// ("RIFF", "WAVE", a 16-byte "fmt " chunk, "data") followed by the interleaved samples. Because the header
// is fixed, a file's complete length follows from its channel count and frame count, and a cut or damaged
// file is told from a whole one by its first 44 bytes and its size alone, without reading the audio.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::size_t kWavPcm16HeaderBytes = 44;

/// The header of a file of `frames` frames. Pure.
std::string wavPcm16Header(std::uint32_t sampleRate, std::uint16_t channels, std::uint32_t frames);
/// Bytes of a whole file of that many frames. Pure.
std::uint64_t wavPcm16FileSize(std::uint16_t channels, std::uint64_t frames);

/// A whole file from interleaved samples. Pure.
std::string encodeWavPcm16(const std::vector<std::int16_t>& interleaved, std::uint32_t sampleRate,
                           std::uint16_t channels);
/// A whole file from one plane per channel (all the same length), rounded to 16 bits and clamped to full
/// scale. Pure.
std::string encodeWavPcm16(const std::vector<std::vector<float>>& planes, std::uint32_t sampleRate);
/// The same from `channels` planes of `frames` samples, into `out` (replaced; its memory reused). Pure.
void encodeWavPcm16(const float* const* planes, std::size_t channels, std::size_t frames, std::uint32_t sampleRate,
                    std::string& out);

/// What a whole file's header says.
struct WavPcm16Info {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint32_t frames = 0;
};

/// The header of the file at `path` when the file is a regular file in this form whose size agrees with
/// its header (nothing for a missing, cut, padded or foreign file). Reads 44 bytes; any thread.
std::optional<WavPcm16Info> readWholeWavPcm16Info(const std::filesystem::path& path);

} // namespace qv
