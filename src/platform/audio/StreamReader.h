#pragma once
// The engine's read-ahead: keeps the ring of every stream filled (streamed file segments, voices shifted
// in rate and pitch). Each stream has a
// reader thread of its own, so a file that is slow to read (a network mount, a disk waking up) holds up
// its own stream and no other. Readers are started as streams need them, up to a limit, and kept for
// the next streams; beyond the limit a new stream joins the reader with the fewest. Readers run at a
// real-time priority below the device threads' where the system grants it. A reader rests
// until a quarter of its stream's ring has been played (the render thread never signals) and is woken
// at once for a new stream.
//
// Threads: `add` and `fillAll` from any non-audio thread. The destructor joins the readers, after any
// read in progress.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/RingStream.h"

namespace qv::audio {

class StreamReader {
public:
    /// Reader threads at most.
    explicit StreamReader(int maxReaders);
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    /// Takes the stream into the read-ahead until it is read or cancelled.
    void add(std::shared_ptr<RingStream> stream);
    /// Fills every stream on the calling thread (deterministic tests), after waiting for a reader that
    /// is in one to leave it: never while a stream's file is stalled.
    void fillAll();

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        std::shared_ptr<RingStream> stream;
        bool reading = false; // its reader (or fillAll) is in it
        Clock::time_point due;
    };
    using EntryPtr = std::shared_ptr<Entry>;
    struct Reader {
        std::vector<EntryPtr> entries;
        std::condition_variable wake;
        std::thread thread;
    };

    void run(Reader& reader);
    /// Without mutex_: reads `entry` and leaves it with its next due time.
    void fill(const EntryPtr& entry);
    /// With mutex_ held: forgets the reader's finished streams (not one being read).
    static void forgetFinished(Reader& reader);

    const int maxReaders_;
    std::mutex mutex_;
    std::condition_variable released_; // a stream was left by its reader
    std::vector<std::unique_ptr<Reader>> readers_;
    bool stopping_ = false;
};

} // namespace qv::audio
