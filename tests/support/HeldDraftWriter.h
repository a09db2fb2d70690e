#pragma once
// Holds the store's writer queue at a job of its own until the test lets it go, so a test sees what the
// main thread left to the writer: while it is held, nothing asked for after it reaches the disk. The job can
// hold the draft folder's lock too, as the write of a large file does. Records the thread that ran it.
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "store/core/DraftWriter.h"
#include "store/persistence/PersistenceFiles.h"

namespace qv::test {

struct HeldDraftWriter {
    explicit HeldDraftWriter(DraftWriter& writer, bool holdFolderLock = false) {
        writer.post([gate = gate_.get_future().share(), ran = ran, holdFolderLock] {
            *ran = std::this_thread::get_id();
            if (!holdFolderLock) return gate.wait();
            std::lock_guard lock(persistence::folderLock());
            gate.wait();
        });
    }
    ~HeldDraftWriter() { release(); }
    void release() {
        if (!released_) gate_.set_value();
        released_ = true;
    }

    /// The thread that ran the held job (set once it started).
    std::shared_ptr<std::thread::id> ran = std::make_shared<std::thread::id>();

private:
    std::promise<void> gate_;
    bool released_ = false;
};

} // namespace qv::test
