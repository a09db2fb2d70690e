/*
 * Lists a folder's takes on a detached thread and passes the result to the recorder through its
 * event queue. Each request takes the next ticket under the line's lock, and a result whose ticket
 * is no longer the newest is dropped.
 */
#include "recorder/RecorderTakeListing.h"

#include <QMetaObject>

#include <thread>

namespace qv::recorder {

SystemAudioRecorder::TakeListing::TakeListing(SystemAudioRecorder& recorder, List list)
    : recorder_(recorder), list_(std::move(list)) {}

SystemAudioRecorder::TakeListing::~TakeListing() {
    std::lock_guard lock(line_->mutex);
    // A thread still listing finds the line closed and posts nothing to the recorder.
    line_->open = false;
}

void SystemAudioRecorder::TakeListing::request(const std::filesystem::path& folder) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(line_->mutex);
        ticket = ++line_->newest;
    }
    std::thread([line = line_, list = list_, folder, ticket, recorder = &recorder_] {
        auto found = list(folder);
        // Posted under the line's lock: the recorder cannot go meanwhile, and a call it has not run yet
        // goes with it.
        std::lock_guard lock(line->mutex);
        if (!line->open || ticket != line->newest) return;
        QMetaObject::invokeMethod(
            recorder,
            [recorder, line, ticket, found = std::move(found)]() mutable {
                {
                    std::lock_guard lock(line->mutex);
                    // Checked again, because a newer request may arrive between posting and
                    // running.
                    if (ticket != line->newest) return;
                }
                recorder->applyTakes(std::move(found));
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace qv::recorder
