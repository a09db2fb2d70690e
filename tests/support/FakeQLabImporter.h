#pragma once
// A stand-in for the QLab workspace importer: answers a set outcome (or throws when told to), and can be
// held at its start until the test lets it go (or the import is cancelled, unless told to pay no heed),
// to look at what happens while an import runs.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "store/files/QLabImport.h"

namespace qv::test {

/// An importer that answers `outcome` (or throws when asked to), held at its start while the test keeps
/// the gate shut; a cancel ends the hold with ImportError::cancelled while `heedsCancel`. Records where
/// and with what it was called.
struct FakeImporter {
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = true;
        bool waiting = false;
        bool throws = false;
        bool heedsCancel = true;
        bool sawCancel = false;
        QLabImporter::Outcome outcome = QLabImporter::Failure::of(QLabImporter::ImportError::notQLab);
        std::vector<std::filesystem::path> picked;
        std::thread::id thread;
        const TaskControl* control = nullptr; // while held
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    QLabImporter::ImportFunction function() const {
        return [st = state](const std::filesystem::path& picked, const TaskControl& control) -> QLabImporter::Outcome {
            const std::atomic<bool>& cancel = *control.cancel;
            st->control = &control;
            std::unique_lock lock(st->mutex);
            st->picked.push_back(picked);
            st->thread = std::this_thread::get_id();
            st->waiting = true;
            st->changed.notify_all();
            // The cancel flag is no condition variable: it is looked at now and then.
            while (!st->open && !(st->heedsCancel && cancel.load()))
                st->changed.wait_for(lock, std::chrono::milliseconds(2));
            st->waiting = false;
            st->control = nullptr;
            st->sawCancel = cancel.load();
            st->changed.notify_all();
            if (st->sawCancel && st->heedsCancel)
                return QLabImporter::Failure::of(QLabImporter::ImportError::cancelled);
            if (st->throws) throw std::runtime_error("bad plist");
            return st->outcome;
        };
    }
    void hold() {
        std::lock_guard lock(state->mutex);
        state->open = false;
    }
    void release() {
        std::lock_guard lock(state->mutex);
        state->open = true;
        state->changed.notify_all();
    }
    /// Waits until the importer was entered and is held at the gate. An importer that never starts fails
    /// the test (at kGateWait) instead of holding it until the test run's time-out.
    void waitUntilHeld() {
        std::unique_lock lock(state->mutex);
        if (!state->changed.wait_for(lock, kGateWait, [&] { return state->waiting; }))
            ADD_FAILURE() << "the importer did not start";
    }
    /// Waits until the importer has left the gate, and tells whether it saw the cancel.
    bool waitUntilLeft() {
        std::unique_lock lock(state->mutex);
        if (!state->changed.wait_for(lock, kGateWait, [&] { return !state->waiting; }))
            ADD_FAILURE() << "the importer did not leave its gate";
        return state->sawCancel;
    }
    static constexpr std::chrono::seconds kGateWait{30};
    std::size_t calls() {
        std::lock_guard lock(state->mutex);
        return state->picked.size();
    }
    /// Tells the store's import how far the held importer is, as the real one does from its thread.
    void report(std::int64_t cue, std::int64_t cues, const std::string& copying = {}) {
        std::lock_guard lock(state->mutex);
        if (state->control) state->control->report(cue, cues, copying);
    }
};

/// Lets a held importer go from a thread of its own a moment after go(): for a test that then destroys
/// what waits for the importer, so the importer returns while that is under way.
class ReleaseWhenGoing {
public:
    explicit ReleaseWhenGoing(FakeImporter& importer)
        : thread_([this, importer]() mutable {
              while (!going_.load())
                  std::this_thread::yield();
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
              importer.release(); // a copy: it shares the importer's state
          }) {}
    ~ReleaseWhenGoing() {
        go();
        thread_.join();
    }
    ReleaseWhenGoing(const ReleaseWhenGoing&) = delete;
    ReleaseWhenGoing& operator=(const ReleaseWhenGoing&) = delete;
    void go() { going_.store(true); }

private:
    std::atomic<bool> going_{false};
    std::thread thread_;
};

} // namespace qv::test
