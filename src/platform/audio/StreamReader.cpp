#include "platform/audio/StreamReader.h"

#include <algorithm>

#include <pthread.h>
#include <sched.h>

namespace qv::audio {

namespace {
// A stream playing faster than its rate (a time-pitch stage pulling ahead) drains its ring sooner than
// its fill level says: readers come back at half the estimate, and never sleep long.
constexpr double kRestMargin = 0.5;
constexpr auto kMinRest = std::chrono::milliseconds(2);
constexpr auto kMaxRest = std::chrono::milliseconds(250);

// Readers feed the device: on a machine busy with other work a reader at normal priority falls behind and
// the device plays its empty ring as silence. Where the system grants it, a reader takes the lowest
// real-time priority: above every thread at normal priority, below the device threads (SCHED_FIFO 70)
// and the sound server's own (PulseAudio's at 5, PipeWire's higher), which a dozen readers shifting at
// once would otherwise keep from the processors. A reader rests between fills, so it takes the
// processor only for what its streams play, half a second ahead.
constexpr int kReaderPriority = 1;

void raiseReaderPriority() {
    sched_param param{};
    param.sched_priority = std::min(kReaderPriority, sched_get_priority_max(SCHED_RR));
    (void)pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &param); // else normal
}
} // namespace

StreamReader::StreamReader(int maxReaders) : maxReaders_(std::max(maxReaders, 1)) {}

StreamReader::~StreamReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto& reader : readers_)
            reader->wake.notify_all();
    }
    for (const auto& reader : readers_)
        reader->thread.join();
}

void StreamReader::forgetFinished(Reader& reader) {
    std::erase_if(reader.entries,
                  [](const EntryPtr& e) { return !e->reading && (e->stream->cancelled() || e->stream->fullyRead()); });
}

void StreamReader::add(std::shared_ptr<RingStream> stream) {
    std::lock_guard lock(mutex_);
    Reader* least = nullptr;
    for (const auto& reader : readers_) {
        forgetFinished(*reader);
        if (!least || reader->entries.size() < least->entries.size()) least = reader.get();
    }
    if ((!least || !least->entries.empty()) && int(readers_.size()) < maxReaders_) {
        readers_.push_back(std::make_unique<Reader>());
        least = readers_.back().get();
        least->thread = std::thread([this, least] { run(*least); });
    }
    least->entries.push_back(std::make_shared<Entry>(Entry{std::move(stream), false, Clock::now()}));
    least->wake.notify_one();
}

void StreamReader::fill(const EntryPtr& entry) {
    RingStream& stream = *entry->stream;
    stream.fill();
    const double seconds = kRestMargin * double(stream.framesBeforeRefill()) / stream.outputRate();
    const auto rest = std::clamp(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)),
                                 Clock::duration(kMinRest), Clock::duration(kMaxRest));
    {
        std::lock_guard lock(mutex_);
        entry->reading = false;
        entry->due = Clock::now() + rest;
    }
    released_.notify_all();
}

void StreamReader::fillAll() {
    std::unique_lock lock(mutex_);
    std::vector<EntryPtr> entries;
    for (const auto& reader : readers_)
        entries.insert(entries.end(), reader->entries.begin(), reader->entries.end());
    for (const EntryPtr& e : entries) {
        released_.wait(lock, [&] { return !e->reading; });
        e->reading = true;
        lock.unlock();
        fill(e);
        lock.lock();
    }
    for (const auto& reader : readers_)
        reader->wake.notify_one(); // one that found its stream taken waits for nothing otherwise
}

void StreamReader::run(Reader& reader) {
    raiseReaderPriority();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        forgetFinished(reader);
        EntryPtr most;
        for (const EntryPtr& e : reader.entries)
            if (!e->reading && (!most || e->due < most->due)) most = e;
        if (!most) {
            reader.wake.wait(lock);
        } else if (most->due > Clock::now()) {
            reader.wake.wait_until(lock, most->due);
        } else {
            most->reading = true;
            lock.unlock();
            fill(most);
            lock.lock();
        }
    }
}

} // namespace qv::audio
