#include "platform/audio/StreamReader.h"

#include <algorithm>
#include <chrono>

namespace qv::audio {

namespace {
// Well inside the ring's two seconds, and cheap: a round over full rings reads nothing.
constexpr auto kPollInterval = std::chrono::milliseconds(5);
} // namespace

StreamReader::~StreamReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void StreamReader::add(std::shared_ptr<FileStream> stream) {
    {
        std::lock_guard lock(mutex_);
        streams_.push_back(std::move(stream));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

std::vector<std::shared_ptr<FileStream>> StreamReader::snapshot() {
    std::lock_guard lock(mutex_);
    std::erase_if(streams_, [](const auto& s) { return s->cancelled() || s->fullyRead(); });
    return streams_;
}

void StreamReader::fillAll() {
    for (const auto& stream : snapshot())
        stream->fill();
}

void StreamReader::run() {
    for (;;) {
        for (const auto& stream : snapshot())
            stream->fill();
        std::unique_lock lock(mutex_);
        if (stopping_) return;
        wake_.wait_for(lock, kPollInterval);
        if (stopping_) return;
    }
}

} // namespace qv::audio
