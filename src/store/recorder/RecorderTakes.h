#pragma once
// The recorder's takes: the audio files of the output folder, how they are listed and ordered, and the
// name a new take's file is given. Listing waits on the disk; the naming and ordering are pure.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/capture/RecordingFormat.h"

namespace qv::recorder {

using capture::RecordingFormat;

/// One audio file in the output folder; `createdAt` is time_point::min() when the file system gives no
/// creation date.
struct RecordedTake {
    using Clock = std::chrono::system_clock;
    std::string id; // the path
    std::filesystem::path url;
    Clock::time_point createdAt = Clock::time_point::min();
    std::int64_t bytes = 0;
    friend bool operator==(const RecordedTake&, const RecordedTake&) = default;
};

/// Makes `folder` where it is missing (an error leaves it out) and lists its audio files, newest first.
/// Waits on the disk: any thread but the main one.
std::vector<RecordedTake> listTakes(const std::filesystem::path& folder);

/// Orders takes newest first; takes without a creation date last.
void sortNewestFirst(std::vector<RecordedTake>& takes);

/// The take file for `title` started at `localTime` ("yyyyMMdd-HHmmss" of it): the title trimmed,
/// stripped to ASCII letters, digits, spaces, underscores and hyphens, spaces made hyphens
/// ("Quorvales-Recording" when nothing is left), then "-", the time stamp and the extension. Two takes in
/// one second share this name; the writer adds a counter rather than replace a file.
std::filesystem::path uniqueCaptureURL(const std::filesystem::path& folder, std::string_view title,
                                       RecordingFormat format, const std::tm& localTime);
std::filesystem::path uniqueCaptureURL(const std::filesystem::path& folder, std::string_view title,
                                       RecordingFormat format);

} // namespace qv::recorder
