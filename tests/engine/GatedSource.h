#pragma once
// Files that read like a slow disk: an opener for the engine whose files read normally until a gate
// frame, where a read blocks (as on a stalled network mount) until the test opens the gate. The test
// watches how far each file has been read, so it can pump the device in step with the readers instead
// of sleeping. Opening the gates (the destructor does) lets every blocked reader go.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/decode/StreamOpening.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/FileStream.h"

namespace qv::test {

class GatedSources {
public:
    ~GatedSources() { openAll(); }

    /// Reads of `path` that start at `frame` or later block until open(path).
    void closeFrom(const std::string& path, std::int64_t frame) {
        std::lock_guard lock(mutex_);
        state(path).gate = frame;
    }
    void open(const std::string& path) {
        {
            std::lock_guard lock(mutex_);
            state(path).gate = INT64_MAX;
        }
        changed_.notify_all();
    }
    void openAll() {
        {
            std::lock_guard lock(mutex_);
            for (auto& [path, s] : states_)
                s.gate = INT64_MAX;
        }
        changed_.notify_all();
    }

    /// How far `path` has been streamed (one past the last frame a stream's read delivered; the larger
    /// reads of the engine's silence check do not count), and whether a read waits at the gate.
    std::int64_t readUpTo(const std::string& path) {
        std::lock_guard lock(mutex_);
        return state(path).readUpTo;
    }
    bool blocked(const std::string& path) {
        std::lock_guard lock(mutex_);
        return state(path).blocked;
    }
    /// Threads that opened `path`.
    std::vector<std::thread::id> openers(const std::string& path) {
        std::lock_guard lock(mutex_);
        return state(path).openers;
    }

    /// Waits (5 s at most) until `done` holds, looking again whenever a read starts, ends or blocks.
    bool waitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(10));
        }
        return true;
    }

    /// The engine's opener: the real file behind a gated source.
    StreamFileOpener opener() {
        return [this](const std::string& path, audio::AudioError* error) -> std::shared_ptr<audio::AudioFile> {
            auto inner = audio::AudioFile::openForReading(path, error);
            if (!inner) return nullptr;
            {
                std::lock_guard lock(mutex_);
                state(path).openers.push_back(std::this_thread::get_id());
            }
            return audio::AudioFile::withDecoder(path, std::make_unique<Decoder>(*this, path, std::move(inner)));
        };
    }

private:
    struct State {
        std::int64_t gate = INT64_MAX;
        std::int64_t readUpTo = 0;
        bool blocked = false;
        std::vector<std::thread::id> openers;
    };

    class Decoder final : public audio::AudioDecoder {
    public:
        Decoder(GatedSources& owner, std::string path, std::shared_ptr<audio::AudioFile> inner)
            : owner_(owner), path_(std::move(path)), inner_(std::move(inner)) {}
        const audio::AudioFormat& format() const override { return inner_->processingFormat(); }
        std::int64_t length() const override { return inner_->length(); }
        const char* backendName() const override { return "gated"; }
        std::int64_t read(std::int64_t start, float* const* dest, std::int64_t frames,
                          audio::AudioError* error) override {
            {
                std::unique_lock lock(owner_.mutex_);
                State& s = owner_.state(path_);
                if (start >= s.gate) {
                    s.blocked = true;
                    owner_.changed_.notify_all();
                    owner_.changed_.wait(lock, [&] { return start < s.gate; });
                    s.blocked = false;
                }
            }
            const std::int64_t got = inner_->readFrames(start, dest, frames, error);
            {
                std::lock_guard lock(owner_.mutex_);
                State& s = owner_.state(path_);
                if (frames <= audio::FileStream::kChunkFrames)
                    s.readUpTo = std::max(s.readUpTo, start + std::max<std::int64_t>(got, 0));
            }
            owner_.changed_.notify_all();
            return got;
        }

    private:
        GatedSources& owner_;
        std::string path_;
        std::shared_ptr<audio::AudioFile> inner_;
    };

    State& state(const std::string& path) { return states_[path]; }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, State> states_;
};

} // namespace qv::test
