/*
 * Reads the opening frames of a file into one float array per channel and hands them to
 * analyzeBuffer, with any failure on the way ending in no result.
 */
#include "engine/decode/StereoFileAnalysis.h"

#include "engine/dsp/ChannelDSP.h"
#include "platform/audio/AudioFile.h"

#include <vector>

namespace qv::ChannelDSP {

std::optional<StereoAnalysis> analyzeFile(const std::string& path) {
    auto file = audio::AudioFile::openForReading(path);
    if (!file) return std::nullopt;
    const auto frames = analysisFrameCount(file->length(), file->processingFormat().sampleRate());
    if (!frames) return std::nullopt;
    const int channels = file->processingFormat().channelCount();
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels), std::vector<float>(*frames));
    std::vector<float*> pointers;
    for (auto& p : planes) pointers.push_back(p.data());
    audio::AudioError error;
    const auto read = file->readFrames(0, pointers.data(), *frames, &error);
    if (read <= 0) return std::nullopt;
    // The view covers the frames actually read, not those asked for, so after a short read the
    // untouched zeros at the end do not lower the levels.
    const dsp::PcmView view{pointers.data(), channels, static_cast<std::uint32_t>(read)};
    return analyzeBuffer(view);
}

} // namespace qv::ChannelDSP
