#include "engine/decode/StreamOpening.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include "engine/core/PlayedRange.h"
#include "engine/decode/AudioFileDecoder.h"

namespace qv {

namespace {

constexpr double kSilenceCheckSeconds = 2.0;
constexpr float kDigitalSilence = 0.00001f;
/// A range played once at a shift moves over within moments to the engine's rendering of it, shared by
/// every voice at that shift: most of a full ring written ahead would be thrown away at the move, 24
/// voices' worth at once in a burst of fires. The lead grows as it plays, for a voice that stays.
constexpr double kJoiningLeadSeconds = 0.15;

std::optional<OpenedStream> fail(StreamFailure* failure, std::string note, std::string reason, std::string log) {
    if (failure) *failure = StreamFailure{std::move(note), std::move(reason), std::move(log)};
    return std::nullopt;
}

} // namespace

std::optional<OpenedStream> openForStreaming(const std::string& path, double markIn, std::optional<double> markOut,
                                             bool loops, double engineRate, const StreamFileOpener& open,
                                             StreamFailure* failure, engine::VoiceShift shift) {
    const std::string empty = "Audio file is empty";
    std::error_code ec;
    audio::AudioError error;
    std::shared_ptr<audio::AudioFile> file;
    // A file that is not there is said by the fire's failure alone, as when the fire found it gone itself.
    if (!std::filesystem::exists(path, ec)) {
        error.code = audio::AudioError::Code::notFound;
        return fail(failure, "", audio::unplayableReason(path, error), "");
    }
    file = open ? open(path, &error) : audio::AudioFile::openForReading(path, &error);
    if (!file && error.code == audio::AudioError::Code::empty)
        return fail(failure, empty, audio::unplayableReason(path, error), "Quorvales: stream empty file " + path);
    if (!file)
        return fail(failure, "Could not open audio file for playback", audio::unplayableReason(path, error),
                    "Quorvales: stream open failed " + path);
    OpenedStream s;
    s.sampleRate = file->processingFormat().sampleRate();
    const std::int64_t length = file->length();
    if (!(s.sampleRate > 1) || length <= 0)
        return fail(failure, empty, "it holds no audio", "Quorvales: stream empty file " + path);

    const engine::PlayedRange range = engine::playedRange(markIn, markOut, double(length) / s.sampleRate);
    s.start = range.start;
    s.end = range.end;
    s.startFrame = std::clamp<std::int64_t>(std::int64_t(std::floor(s.sampleRate * range.start)), 0,
                                            std::max<std::int64_t>(length - 1, 0));
    const std::int64_t endFrame =
        std::max(std::min<std::int64_t>(std::int64_t(std::floor(s.sampleRate * range.end)), length), s.startFrame + 1);
    s.frameCount = std::uint32_t(std::min<std::int64_t>(endFrame - s.startFrame, UINT32_MAX));

    const auto peak = AudioFileDecoder::spotPeak(
        *file, s.startFrame, std::uint32_t(std::min(kSilenceCheckSeconds * s.sampleRate, double(UINT32_MAX))));
    s.silentStart = peak && *peak < kDigitalSilence;

    if (!shift.identity()) {
        s.shifted = audio::TimePitchStream::make({nullptr, file, s.startFrame, s.frameCount, loops, 0}, shift.rate,
                                                 shift.cents, engineRate, &error);
        if (!s.shifted)
            return fail(failure, "Could not open audio file for playback", audio::unplayableReason(path, error),
                        "Quorvales: stream open failed " + path);
        if (!loops) s.shifted->startWithShortLead(std::int64_t(kJoiningLeadSeconds * engineRate));
        s.shifted->prime(std::int64_t(audio::TimePitchStream::kPrimeSeconds * engineRate));
        s.file = std::move(file);
        return s;
    }
    s.firstPass = audio::FileStream::make(file, s.startFrame, s.frameCount, engineRate, &error);
    if (s.firstPass && loops)
        s.secondPass = audio::FileStream::make(file, s.startFrame, s.frameCount, engineRate, &error);
    if (!s.firstPass || (loops && !s.secondPass))
        return fail(failure, "Could not open audio file for playback", audio::unplayableReason(path, error),
                    "Quorvales: stream open failed " + path);
    s.firstPass->prime(std::int64_t(audio::FileStream::kPrimeSeconds * engineRate));
    s.file = std::move(file);
    return s;
}

} // namespace qv
