/*
 * Mirrors the server's playing streams and input devices in two maps, so that queries copy from
 * memory. A ready connection triggers requestLists, whose answers fill the maps; subscription
 * events then erase entries or fetch them anew. When the connection is lost the maps are emptied
 * and listed_ is cleared until the application list has been read again. The loop lock covers the
 * callbacks and the listener, while mutex_ covers the maps and status, and is taken after the loop
 * lock where both are held.
 */
#include "platform/audio_hw/backends/pulse/PulseCaptureDirectory.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace qv::audiohw {

namespace {

// Accepts the property only if the whole text is a positive number that fits 32 bits: "1234" gives
// 1234, while "12ab" stops before the end and "0" fails the sign test, so both give nullopt. Empty
// or overflowing text is caught by the error code.
std::optional<std::int32_t> processIdOf(const pa_proplist* props) {
    const char* text = props ? pa_proplist_gets(props, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    if (!text) return std::nullopt;
    std::int32_t pid = 0;
    const auto end = text + std::strlen(text);
    const auto [at, ec] = std::from_chars(text, end, pid);
    if (ec != std::errc() || at != end || pid <= 0) return std::nullopt;
    return pid;
}

} // namespace

std::unique_ptr<PulseCaptureDirectory> PulseCaptureDirectory::open(std::string* why) {
    std::unique_ptr<PulseCaptureDirectory> directory(new PulseCaptureDirectory());
    auto* self = directory.get();
    bool ready = false;
    std::string reason;
    if (!self->connection_.openWaiting(
            "Quorvales Recorder", [self](pa_context_state_t s) { self->serverStateChanged(s); }, &ready, &reason)) {
        if (why) *why = reason;
        return nullptr;
    }
    self->connection_.lock();
    // The outcome of the wait is not checked: after a timeout the directory is returned all the
    // same, and applications() gives nullopt until the list arrives.
    if (ready) {
        // The state hook asked for the lists on connecting; they are in before anyone asks.
        self->connection_.waitUntil(
            [self] {
                std::lock_guard lock(self->mutex_);
                return self->listed_;
            },
            PulseConnection::kOperationTimeout);
    } else {
        std::lock_guard lock(self->mutex_);
        self->unavailable_ = reason;
    }
    self->connection_.unlock();
    return directory;
}

// Closed explicitly because connection_ is the first member and would otherwise outlive the maps
// and the mutex that its callbacks use.
PulseCaptureDirectory::~PulseCaptureDirectory() { connection_.close(); }

// Nullopt means that there is no list, an empty vector that nothing is playing. Entries stand for
// streams, so a program playing two streams appears twice, and they come in order of stream index.
std::optional<std::vector<CaptureApplication>> PulseCaptureDirectory::applications(std::string* error) const {
    std::lock_guard lock(mutex_);
    if (!listed_) {
        if (error) *error = unavailable_.empty() ? pa_strerror(PA_ERR_CONNECTIONREFUSED) : unavailable_;
        return std::nullopt;
    }
    std::vector<CaptureApplication> list;
    list.reserve(applications_.size());
    for (const auto& [index, app] : applications_)
        list.push_back(app);
    return list;
}

// Has no error to report: without a server the result is simply empty, just as with no input
// device.
std::vector<CaptureInput> PulseCaptureDirectory::inputDevices() const {
    std::lock_guard lock(mutex_);
    std::vector<CaptureInput> list;
    list.reserve(inputs_.size());
    for (const auto& [index, input] : inputs_)
        list.push_back(input);
    return list;
}

void PulseCaptureDirectory::setChangeListener(std::function<void()> listener) {
    // Under the loop lock, so a notification in progress finishes before the listener changes.
    connection_.lock();
    listener_ = std::move(listener);
    connection_.unlock();
}

// Callers hold the loop lock but have released mutex_, so the listener may call applications() or
// inputDevices() without blocking itself. It runs on the loop thread and holds up further events
// until it returns.
void PulseCaptureDirectory::notify() {
    if (listener_) listener_();
}

// Subscribes before listing, so nothing in between is missed; the lists replace what a lost server left.
void PulseCaptureDirectory::requestLists() {
    pa_context* c = connection_.context();
    {
        std::lock_guard lock(mutex_);
        applications_.clear();
        inputs_.clear();
    }
    pa_context_set_subscribe_callback(c, &PulseCaptureDirectory::subscriptionEvent, this);
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                          PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
    // Sink inputs are asked for last, so the end of their list, which sets listed_, comes after
    // the sources have been answered.
    for (pa_operation* op : {pa_context_subscribe(c, mask, nullptr, nullptr),
                             pa_context_get_source_info_list(c, &PulseCaptureDirectory::sourceInfo, this),
                             pa_context_get_sink_input_info_list(c, &PulseCaptureDirectory::sinkInputInfo, this)})
        if (op) pa_operation_unref(op);
}

void PulseCaptureDirectory::serverStateChanged(pa_context_state_t state) {
    if (state == PA_CONTEXT_READY) {
        requestLists();
        return;
    }
    if (PA_CONTEXT_IS_GOOD(state) || !connection_.reconnectLater()) return;
    bool wasListed = false;
    {
        std::lock_guard lock(mutex_);
        // exchange tells the first loss from later failed retries: it yields true once, then false
        // until a list has been read again.
        wasListed = std::exchange(listed_, false);
        unavailable_ = pa_strerror(pa_context_errno(connection_.context()));
        applications_.clear();
        inputs_.clear();
    }
    // Told once when the server goes, not at every failed retry.
    if (wasListed) notify();
}

void PulseCaptureDirectory::subscriptionEvent(pa_context* c, pa_subscription_event_type_t t, std::uint32_t index,
                                              void* userdata) {
    auto* self = static_cast<PulseCaptureDirectory*>(userdata);
    const auto facility = t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const bool removed = (t & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    pa_operation* op = nullptr;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
        if (removed) {
            {
                std::lock_guard lock(self->mutex_);
                self->applications_.erase(index);
            }
            self->notify();
        } else {
            // No notification yet: the listener hears of it when the answer has been stored and
            // its end mark arrives.
            op = pa_context_get_sink_input_info(c, index, &PulseCaptureDirectory::sinkInputInfo, self);
        }
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
        if (removed) {
            {
                std::lock_guard lock(self->mutex_);
                self->inputs_.erase(index);
            }
            self->notify();
        } else {
            op = pa_context_get_source_info_by_index(c, index, &PulseCaptureDirectory::sourceInfo, self);
        }
    } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        // Nothing about the server, such as its default devices, is stored here, so the listener
        // is told and no query is made.
        self->notify();
    }
    if (op) pa_operation_unref(op);
}

void PulseCaptureDirectory::sinkInputInfo(pa_context*, const pa_sink_input_info* i, int eol, void* userdata) {
    auto* self = static_cast<PulseCaptureDirectory*>(userdata);
    if (eol > 0) {
        // The end of the full list (an answer about one stream ends the same way: harmless).
        {
            std::lock_guard lock(self->mutex_);
            self->listed_ = true;
            self->unavailable_.clear();
        }
        // Wakes open(), which may be waiting for listed_ to turn true.
        self->connection_.signal();
        self->notify();
        return;
    }
    if (eol < 0 || !i) return; // the stream ended before we asked
    CaptureApplication app;
    app.stream = i->index;
    // A stream without a client carries PA_INVALID_INDEX, which must not be passed on as if it
    // were a client's number.
    if (i->client != PA_INVALID_INDEX) app.client = i->client;
    app.processId = processIdOf(i->proplist);
    if (const char* name = pa_proplist_gets(i->proplist, PA_PROP_APPLICATION_NAME)) app.name = name;
    {
        std::lock_guard lock(self->mutex_);
        self->applications_[i->index] = std::move(app);
    }
}

void PulseCaptureDirectory::sourceInfo(pa_context*, const pa_source_info* i, int eol, void* userdata) {
    auto* self = static_cast<PulseCaptureDirectory*>(userdata);
    if (eol > 0) {
        // One notification for the whole answer, not one for each source in it.
        self->notify();
        return;
    }
    if (eol < 0 || !i || !isInputDevice(*i)) return;
    CaptureInput input{i->name, deviceDisplayName(*i)};
    {
        std::lock_guard lock(self->mutex_);
        self->inputs_[i->index] = std::move(input);
    }
}

} // namespace qv::audiohw
