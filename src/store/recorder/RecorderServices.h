#pragma once
// What a recorder captures with and lists from, and the bounds it holds a disk to. Each service is
// optional: an empty one is the run's audio backend (openCaptureSource, openCaptureDirectory, the event
// loop's timer, the default output for audition). Tests give fakes.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/RecordingFormat.h"
#include "store/recorder/RecorderTakes.h"

namespace qv::audiohw {
class AudioHardware;
class CaptureDirectory;
class CaptureSource;
struct CaptureTarget;
} // namespace qv::audiohw
namespace qv::capture {
class RefreshTimer;
class TakeFile;
} // namespace qv::capture

namespace qv::recorder {

/// A disk that keeps a take's writer waiting this long fails the start, or ends the take (recording or
/// finishing) with what it took; the window is never held up by it.
inline constexpr std::chrono::milliseconds kDiskAnswerBound{5000};

struct RecorderServices {
    std::function<std::unique_ptr<audiohw::CaptureSource>(const audiohw::CaptureTarget&)> openSource;
    std::unique_ptr<audiohw::CaptureDirectory> directory;
    std::unique_ptr<capture::RefreshTimer> refreshTimer;
    std::shared_ptr<audiohw::AudioHardware> auditionHardware;
    /// Makes a take's file (TakeFile::create when empty); tests give files whose disk stalls.
    std::function<std::unique_ptr<capture::TakeFile>(const std::filesystem::path&, RecordingFormat, std::string* error)>
        openTakeFile;
    /// Lists a folder's takes (listTakes() when empty); tests give a disk that stalls.
    std::function<std::vector<RecordedTake>(const std::filesystem::path&)> listTakes;
    std::chrono::milliseconds diskAnswerBound = kDiskAnswerBound;
};

} // namespace qv::recorder
