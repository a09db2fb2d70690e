#pragma once
// The engine's read-ahead thread: keeps the ring of every streamed file segment full, polling every
// few milliseconds (the render thread never signals it) and waking at once for a new stream.
// Started with the first stream; joined by the destructor.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/FileStream.h"

namespace qv::audio {

class StreamReader {
public:
    StreamReader() = default;
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    /// Any non-audio thread. Takes the stream into the read-ahead rounds until it is read or cancelled.
    void add(std::shared_ptr<FileStream> stream);
    /// Calling thread: fills every stream's ring now (deterministic tests, priming before a start).
    void fillAll();

private:
    void run();
    std::vector<std::shared_ptr<FileStream>> snapshot();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<FileStream>> streams_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qv::audio
