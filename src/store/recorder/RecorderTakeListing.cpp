/*
 * Each request runs the listing function off the main thread and hands its result to the recorder
 * only while its ticket is still the newest.
 */
#include "store/recorder/RecorderTakeListing.h"

#include "platform/core/OffMainThread.h"

namespace qv::recorder {

SystemAudioRecorder::TakeListing::TakeListing(SystemAudioRecorder& recorder, List list)
    : recorder_(recorder), list_(std::move(list)) {}

SystemAudioRecorder::TakeListing::~TakeListing() { line_->open = false; }

void SystemAudioRecorder::TakeListing::request(const std::filesystem::path& folder) {
    const std::uint64_t ticket = ++line_->newest;
    offMainThread(
        &recorder_, [list = list_, folder] { return list(folder); },
        [line = line_, ticket, recorder = &recorder_](std::vector<RecordedTake> found) {
            // The shared line outlives this object, so it is checked before the recorder pointer,
            // which may dangle by then.
            if (!line->open || ticket != line->newest) return;
            recorder->applyTakes(std::move(found));
        });
}

} // namespace qv::recorder
