#pragma once
// The length of a plain WAV or AIFF read straight from its header bytes, so a duration probe needs no
// decoder for the common case. Internal to this folder.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qv::audio {

/// Seconds of an uncompressed integer or float WAV (RIFF, extensible included) or AIFF/AIFC whose header
/// is plain: format before data, whole frames, data inside the file, an integer rate. `head` holds the
/// file's first `got` bytes; anything beyond is read from `fd` with positioned reads. Nothing for every
/// other file, including odd but readable ones: the caller then asks libsndfile, which has the last word.
std::optional<double> plainPcmDuration(int fd, std::int64_t fileSize, const unsigned char* head, std::size_t got);

} // namespace qv::audio
