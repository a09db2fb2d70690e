#include "platform/capture/SystemAudioCaptureWriter.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/audio/SpscQueue.h"
#include "platform/capture/RecorderSampleProcessor.h"
#include "platform/capture/TakeFile.h"
#include "platform/core/SerialQueue.h"

namespace qv::capture {

namespace {

/// How long the writer rests when the ring is empty: short beside the ring's seconds of room.
constexpr auto kIdleWait = std::chrono::milliseconds(2);
/// diskWait()'s mark while the writer waits on no disk call.
constexpr std::int64_t kNoDiskCall = std::numeric_limits<std::int64_t>::min();

static_assert(std::atomic<std::int64_t>::is_always_lock_free, "the capture side counts without locks");

std::int64_t steadyNow() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

} // namespace

/// The take as the writer's thread works on it. The capture thread touches only the ring and the
/// atomics; `mutex` guards what the handle and report() hand across and the handlers' calls, and is never
/// taken by push().
struct SystemAudioCaptureWriter::Take {
    enum class Command { none, finish, cancel };

    Take(Opener o, std::unique_ptr<TakeFile> f, std::shared_ptr<RecorderGainLinearBox> g, std::size_t ringFrames)
        : open(std::move(o)), file(std::move(f)), gain(g ? std::move(g) : std::make_shared<RecorderGainLinearBox>()),
          ring(ringFrames), block(kBlockFrames) {
        if (file) path = file->path();
    }
    static std::unique_ptr<SystemAudioCaptureWriter> start(std::shared_ptr<Take> take);

    void run();
    void makeFile();
    bool writeBlock(std::size_t frames, std::string& error);
    void fail(const std::string& message);
    Result finalize();
    /// Runs `call`, which may wait on the disk, with the wait shown in diskWait().
    template <class Call> decltype(auto) onDisk(Call call) {
        diskCallSince.store(steadyNow(), std::memory_order_release);
        struct Done {
            std::atomic<std::int64_t>& since;
            ~Done() { since.store(kNoDiskCall, std::memory_order_release); }
        } done{diskCallSince};
        return call();
    }

    Opener open;                    // the writer's thread, once
    std::unique_ptr<TakeFile> file; // the writer's thread; gone once the take ended
    std::shared_ptr<RecorderGainLinearBox> gain;
    audio::SpscQueue<StereoFrame> ring;
    std::vector<StereoFrame> block;
    float smoothGain = 1.0f;
    std::int64_t written = 0;
    std::string failure; // writer thread

    std::atomic<Command> command{Command::none};
    std::atomic<bool> accepting{true};
    std::atomic<bool> reported{false};
    std::atomic<std::int64_t> lost{0};
    std::atomic<std::int64_t> diskCallSince{kNoDiskCall};

    std::mutex mutex;
    std::condition_variable endedSignal;
    std::function<void(const std::string&)> failureHandler;
    std::function<void(const std::filesystem::path&)> openedHandler;
    Completion completion;
    std::shared_ptr<LevelMailbox> meter;
    std::string reportedMessage;
    std::optional<std::filesystem::path> path; // once the file is made
    std::optional<std::string> failedWith;     // once the take failed
    Result result;                             // final once `ended`
    bool ended = false;                        // the thread is done with the file
};

float SystemAudioCaptureWriter::smoothTowards(float current, float target) {
    return std::fabs(target - current) < 0.0005f ? target : current + (target - current) * 0.25f;
}

SystemAudioCaptureWriter::SystemAudioCaptureWriter(std::shared_ptr<Take> take) : take_(std::move(take)) {}

std::unique_ptr<SystemAudioCaptureWriter> SystemAudioCaptureWriter::create(const std::filesystem::path& wanted,
                                                                           RecordingFormat format,
                                                                           std::shared_ptr<RecorderGainLinearBox> gain,
                                                                           std::string* error, std::size_t ringFrames) {
    auto file = TakeFile::create(wanted, format, error);
    if (!file) return nullptr;
    return create(std::move(file), std::move(gain), ringFrames);
}

std::unique_ptr<SystemAudioCaptureWriter> SystemAudioCaptureWriter::create(std::unique_ptr<TakeFile> file,
                                                                           std::shared_ptr<RecorderGainLinearBox> gain,
                                                                           std::size_t ringFrames) {
    return Take::start(std::make_shared<Take>(Opener{}, std::move(file), std::move(gain), ringFrames));
}

std::unique_ptr<SystemAudioCaptureWriter>
SystemAudioCaptureWriter::create(Opener open, std::shared_ptr<RecorderGainLinearBox> gain, std::size_t ringFrames) {
    return Take::start(std::make_shared<Take>(std::move(open), nullptr, std::move(gain), ringFrames));
}

std::unique_ptr<SystemAudioCaptureWriter> SystemAudioCaptureWriter::Take::start(std::shared_ptr<Take> take) {
    // The gain the operator set applies from the first frame; only later changes are smoothed.
    take->smoothGain = take->gain->load();
    std::unique_ptr<SystemAudioCaptureWriter> w{new SystemAudioCaptureWriter(take)};
    w->thread_ = std::make_unique<SerialQueue>("quorvales.capture.take");
    w->thread_->post([take] { take->run(); });
    return w;
}

SystemAudioCaptureWriter::~SystemAudioCaptureWriter() {
    {
        // A handler running now ends first; none runs later for a writer that is gone.
        std::lock_guard lock(take_->mutex);
        take_->failureHandler = nullptr;
        take_->openedHandler = nullptr;
        take_->completion = nullptr;
    }
    if (!done_) finish(Completion{});
    // A thread still at work may be held by a disk that does not answer: it is let go and ends by itself.
    thread_.reset();
}

void SystemAudioCaptureWriter::setFailureHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(take_->mutex);
    if (take_->failedWith && handler)
        handler(*take_->failedWith);
    else
        take_->failureHandler = std::move(handler);
}

void SystemAudioCaptureWriter::setOpenedHandler(std::function<void(const std::filesystem::path&)> handler) {
    std::lock_guard lock(take_->mutex);
    if (take_->path && handler)
        handler(*take_->path);
    else
        take_->openedHandler = std::move(handler);
}

std::optional<std::filesystem::path> SystemAudioCaptureWriter::outputURL() const {
    std::lock_guard lock(take_->mutex);
    return take_->path;
}

void SystemAudioCaptureWriter::setMeter(std::shared_ptr<LevelMailbox> mailbox) {
    std::lock_guard lock(take_->mutex);
    take_->meter = std::move(mailbox);
}

bool SystemAudioCaptureWriter::push(const float* interleavedStereo, std::size_t frames) noexcept {
    Take& t = *take_;
    if (!t.accepting.load(std::memory_order_acquire)) return false;
    const std::size_t taken = t.ring.pushSome(reinterpret_cast<const StereoFrame*>(interleavedStereo), frames);
    if (taken == frames) return true;
    t.lost.fetch_add(std::int64_t(frames - taken), std::memory_order_relaxed);
    return false;
}

std::int64_t SystemAudioCaptureWriter::lostFrames() const noexcept {
    return take_->lost.load(std::memory_order_relaxed);
}

std::chrono::steady_clock::duration SystemAudioCaptureWriter::diskWait() const noexcept {
    const std::int64_t since = take_->diskCallSince.load(std::memory_order_acquire);
    if (since == kNoDiskCall) return {};
    return std::max(std::chrono::steady_clock::duration(steadyNow() - since), std::chrono::steady_clock::duration{});
}

void SystemAudioCaptureWriter::report(const std::string& message) {
    {
        std::lock_guard lock(take_->mutex);
        if (take_->reported.load()) return;
        take_->reportedMessage = message;
    }
    take_->accepting.store(false, std::memory_order_release);
    take_->reported.store(true, std::memory_order_release);
}

void SystemAudioCaptureWriter::Take::run() {
    makeFile();
    for (;;) {
        const std::size_t n = ring.popSome(block.data(), block.size());
        if (n > 0) {
            if (failure.empty() && command.load(std::memory_order_acquire) != Command::cancel) {
                std::string why;
                if (!writeBlock(n, why)) fail(why);
            }
            continue;
        }
        // Only once what was queued before it is written does a reported failure end the take.
        if (failure.empty() && reported.load(std::memory_order_acquire)) {
            std::string message;
            {
                std::lock_guard lock(mutex);
                message = reportedMessage;
            }
            fail(message);
        }
        if (command.load(std::memory_order_acquire) != Command::none) {
            // A push that passed its check just before the finish may land now: one more pass takes it.
            if (!ring.empty()) continue;
            break;
        }
        std::this_thread::sleep_for(kIdleWait);
    }
    if (command.load() == Command::cancel) {
        if (file) onDisk([&] { file->discard(); });
        file.reset();
        result = {std::nullopt, kNoAudioMessage};
    } else if (file) {
        result = finalize();
    }
    result.lostFrames = lost.load(std::memory_order_relaxed);
    std::lock_guard lock(mutex);
    ended = true;
    if (completion) completion(result);
    endedSignal.notify_all();
}

// First of all, on the writer's thread: the file is made, however long the disk takes; frames wait in
// the ring meanwhile. A take cancelled by then makes one all the same and removes it with the take.
void SystemAudioCaptureWriter::Take::makeFile() {
    if (!file) {
        std::string why;
        if (open) file = onDisk([&] { return open(&why); });
        open = nullptr;
        if (!file) {
            fail(why);
            return;
        }
    }
    std::lock_guard lock(mutex);
    path = file->path();
    if (openedHandler) openedHandler(*path);
    openedHandler = nullptr;
}

bool SystemAudioCaptureWriter::Take::writeBlock(std::size_t frames, std::string& error) {
    smoothGain = smoothTowards(smoothGain, gain->load());
    const float g = smoothGain;
    SampleBuffer buffer{block.data(), kRecordingChannels, std::uint32_t(frames * sizeof(StereoFrame))};
    std::span<SampleBuffer> list{&buffer, 1};
    std::shared_ptr<LevelMailbox> levels;
    {
        std::lock_guard lock(mutex);
        levels = meter;
    }
    if (levels) {
        if (auto a = RecorderSampleProcessor::measure(list, kCaptureFormat, g)) levels->publish(*a);
    }
    if (!RecorderSampleProcessor::isUnityGain(g)) RecorderSampleProcessor::applyGainInPlace(list, kCaptureFormat, g);
    std::string why;
    const bool ok =
        onDisk([&] { return file->write(reinterpret_cast<const float*>(block.data()), std::int64_t(frames), why); });
    written = file->framesWritten();
    if (!ok) error = "The audio writer stopped unexpectedly (" + why + ").";
    return ok;
}

void SystemAudioCaptureWriter::Take::fail(const std::string& message) {
    failure = message.empty() ? std::string("The audio writer stopped unexpectedly.") : message;
    accepting.store(false, std::memory_order_release);
    // What was written is kept and readable now, whatever the caller does next.
    result = file ? finalize() : Result{std::nullopt, failure};
    std::lock_guard lock(mutex);
    failedWith = failure;
    if (failureHandler) failureHandler(failure);
    failureHandler = nullptr;
}

SystemAudioCaptureWriter::Result SystemAudioCaptureWriter::Take::finalize() {
    Result r{std::nullopt, failure};
    if (written == 0) {
        // An empty take leaves nothing behind: the file is the writer's own, made empty.
        onDisk([&] { file->discard(); });
        if (r.error.empty()) r.error = kNoAudioMessage;
    } else {
        std::string why;
        const bool closed = onDisk([&] { return file->complete(why); });
        r.file = file->path(); // kept either way: it holds audio
        if (!closed && r.error.empty()) r.error = why.empty() ? kFinishedMessage : why;
    }
    file.reset();
    return r;
}

void SystemAudioCaptureWriter::finish(Completion done) {
    Take& t = *take_;
    {
        std::lock_guard lock(t.mutex);
        if (done_) {
            // The take's end is under way or over: its outcome is the one already on its way.
            if (done && t.ended)
                done(t.result);
            else if (done)
                t.completion = std::move(done);
            return;
        }
        t.completion = std::move(done);
    }
    done_ = true;
    t.accepting.store(false, std::memory_order_release);
    if (t.command.load() == Take::Command::none) t.command.store(Take::Command::finish, std::memory_order_release);
}

std::optional<SystemAudioCaptureWriter::Result> SystemAudioCaptureWriter::finish(std::chrono::milliseconds bound) {
    if (!done_) finish(Completion{});
    std::unique_lock lock(take_->mutex);
    if (!take_->endedSignal.wait_for(lock, bound, [&] { return take_->ended; })) return std::nullopt;
    return take_->result;
}

void SystemAudioCaptureWriter::cancel() {
    if (done_) return;
    done_ = true;
    take_->accepting.store(false, std::memory_order_release);
    take_->command.store(Take::Command::cancel, std::memory_order_release);
}

} // namespace qv::capture
