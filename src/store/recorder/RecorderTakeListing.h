#pragma once
// The recorder's takes, listed off the main thread (offMainThread), so a disk that does not answer holds
// neither the window nor its closing (such a listing is let go, never waited for). Only the newest
// listing asked for reaches the recorder, and none does once the recorder or this listing is gone.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "store/recorder/SystemAudioRecorder.h"

namespace qv::recorder {

struct SystemAudioRecorder::TakeListing {
    using List = std::function<std::vector<RecordedTake>(const std::filesystem::path&)>;

    TakeListing(SystemAudioRecorder& recorder, List list);
    /// No listing reaches the recorder after this.
    ~TakeListing();
    TakeListing(const TakeListing&) = delete;
    TakeListing& operator=(const TakeListing&) = delete;

    /// Main thread: lists `folder`; what an earlier request brings back after this is dropped.
    void request(const std::filesystem::path& folder);

private:
    /// What the listings' results find on the main thread: the newest request, and whether this listing
    /// still takes results.
    struct Line {
        std::uint64_t newest = 0;
        bool open = true;
    };

    SystemAudioRecorder& recorder_;
    List list_;
    std::shared_ptr<Line> line_ = std::make_shared<Line>();
};

} // namespace qv::recorder
