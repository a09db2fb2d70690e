#pragma once
// A disk the test holds, in front of real take files: while it is held, the making, a write or the
// completion of a take file, or a call the test makes on it (a folder listing), waits (as on a USB stick
// or a network folder that stopped answering) and goes on when the test lets go. The frames of the write
// it holds are noted. A disk held past a guard lets go by itself, so a program that waits on it fails its
// test rather than hanging it. Files on it may outlive the test object (a writer left to finish by
// itself): they share its state.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/capture/TakeFile.h"

namespace qv::test {

class HeldDisk {
public:
    using Opener = std::function<std::unique_ptr<capture::TakeFile>(const std::filesystem::path&,
                                                                    capture::RecordingFormat, std::string*)>;

    void hold() { set(true); }
    void release() { set(false); }
    /// The frames of the write the disk holds now; 0 while none waits.
    std::int64_t framesHeld() const {
        std::lock_guard lock(state_->mutex);
        return state_->framesHeld;
    }
    /// Something waits on the disk now.
    bool somethingWaits() const {
        std::lock_guard lock(state_->mutex);
        return state_->waiting > 0;
    }
    /// Waits until a write (or a completion) waits on the disk; false after the guard.
    bool waitUntilSomethingWaits() const {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, kGuard, [&] { return state_->waiting > 0; });
    }
    /// Take files made as the recorder makes them, on this disk.
    Opener opener() const {
        return [state = state_](const std::filesystem::path& wanted, capture::RecordingFormat format,
                                std::string* error) -> std::unique_ptr<capture::TakeFile> {
            state->pass(0);
            auto file = capture::TakeFile::create(wanted, format, error);
            return file ? std::make_unique<File>(std::move(file), state) : nullptr;
        };
    }
    /// `call`, made on this disk: it waits while the disk is held.
    template <class R, class... A> std::function<R(A...)> held(R (*call)(A...)) const {
        return [state = state_, call](A... args) {
            state->pass(0);
            return call(std::forward<A>(args)...);
        };
    }

private:
    static constexpr auto kGuard = std::chrono::seconds(20);

    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        int waiting = 0;
        std::int64_t framesHeld = 0;

        void pass(std::int64_t frames) {
            std::unique_lock lock(mutex);
            if (!held) return;
            ++waiting;
            framesHeld = frames;
            changed.notify_all();
            changed.wait_for(lock, kGuard, [&] { return !held; });
            --waiting;
            framesHeld = 0;
        }
    };

    class File final : public capture::TakeFile {
    public:
        File(std::unique_ptr<capture::TakeFile> real, std::shared_ptr<State> state)
            : real_(std::move(real)), state_(std::move(state)) {}
        const std::filesystem::path& path() const override { return real_->path(); }
        bool write(const float* interleavedStereo, std::int64_t frames, std::string& error) override {
            state_->pass(frames);
            return real_->write(interleavedStereo, frames, error);
        }
        bool complete(std::string& error) override {
            state_->pass(0);
            return real_->complete(error);
        }
        void discard() override { real_->discard(); }
        std::int64_t framesWritten() const override { return real_->framesWritten(); }

    private:
        std::unique_ptr<capture::TakeFile> real_;
        std::shared_ptr<State> state_;
    };

    void set(bool held) {
        std::lock_guard lock(state_->mutex);
        state_->held = held;
        state_->changed.notify_all();
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace qv::test
