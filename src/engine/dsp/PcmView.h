#pragma once
// A non-owning view of a block of non-interleaved 32-bit float audio: what the offline operations of
// this folder work on. The engine makes one from its own PCM buffers; an operation that shortens the
// audio (varispeed) lowers `frameLength`, and the owner adopts the new length.
#include <cstdint>

namespace qv::dsp {

struct PcmView {
    float* const* channels = nullptr; // channels[c][0 .. frameLength); nullptr = no float data
    int channelCount = 0;
    std::uint32_t frameLength = 0;

    bool hasAudio() const { return channels != nullptr && channelCount > 0 && frameLength > 0; }
};

} // namespace qv::dsp
