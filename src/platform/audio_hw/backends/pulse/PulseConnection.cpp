/*
 * Runs a libpulse context on a threaded main loop and turns its callbacks into blocking calls.
 * Opening creates the loop and the context, starts the loop thread, then waits under the loop
 * lock. The context callback signals that waiter, and waitUntil() carries the waits for the
 * connection, operations, streams and the priority request. A failed context can be replaced on
 * the loop thread while the loop lives on, with the client name and server kept from opening.
 * Closing drops the context first, then stops and frees the loop.
 */
#include "platform/audio_hw/backends/pulse/PulseConnection.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>
#include <sched.h>

namespace qv::audiohw {

namespace {

constexpr int kLoopPriority = 70; // SCHED_FIFO, below the kernel's own and typical server threads

std::string contextError(pa_context* c) { return pa_strerror(pa_context_errno(c)); }

} // namespace

void PulseConnection::contextStateChanged(pa_context* c, void* userdata) {
    auto* self = static_cast<PulseConnection*>(userdata);
    // The hook runs before the signal, on the loop thread with the lock held, so it must not wait
    // on this connection.
    if (self->onState_) self->onState_(pa_context_get_state(c));
    self->signal();
}

bool PulseConnection::startLoop(std::string* error, bool* connecting) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        if (error) *error = "could not create the libpulse main loop";
        // The loop thread does not run yet, so the context can be made and its connect begun
        // without the lock.
        return false;
    }
    *connecting = newContext();
    if (!context_) {
        if (error) *error = "could not create the libpulse context";
        close();
        return false;
    }
    if (pa_threaded_mainloop_start(loop_) < 0) {
        if (error) *error = "could not start the libpulse main loop";
        close();
        return false;
    }
    return true;
}

bool PulseConnection::waitSettled() {
    return waitUntil(
        [this] {
            // A failed or terminated context also ends the wait, so a refusal is reported at once
            // instead of after the full timeout.
            const auto s = pa_context_get_state(context_);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        },
        kConnectTimeout);
}

bool PulseConnection::open(const char* clientName, std::string* error,
                           std::function<void(pa_context_state_t)> onState) {
    close();
    clientName_ = clientName;
    // An empty name makes newContext() pass null, which lets libpulse choose the default server.
    server_.clear();
    bool connecting = false;
    if (!startLoop(error, &connecting)) return false;
    if (!connecting) {
        // The error lives in the context, so it is copied out before close() releases it.
        if (error) *error = contextError(context_);
        close();
        return false;
    }
    lock();
    const bool settled = waitSettled();
    const bool ok = ready();
    if (!ok && error)
        *error =
            settled ? contextError(context_) : "no answer within " + std::to_string(kConnectTimeout.count()) + " ms";
    if (ok) {
        // Installed only now, still under the lock: the hook sees neither the states of this first
        // connect nor a failed attempt.
        onState_ = std::move(onState);
        if (const char* server = pa_context_get_server(context_)) server_ = server;
    }
    unlock();
    if (!ok) close();
    return ok;
}

bool PulseConnection::ensureOpen(const char* clientName, std::string* error, bool* opened) {
    if (opened) *opened = false;
    if (loop_) {
        // The lock is released again before open(), which calls close(); that joins the loop
        // thread, and the thread needs the lock to finish.
        lock();
        const bool connected = ready();
        unlock();
        if (connected) return true;
    }
    if (!open(clientName, error)) return false;
    if (opened) *opened = true;
    return true;
}

bool PulseConnection::openWaiting(const char* clientName, std::function<void(pa_context_state_t)> onState,
                                  bool* isReady, std::string* why) {
    close();
    clientName_ = clientName;
    server_.clear(); // reconnects look the server up afresh, as a first connect does
    // Set after close(), which clears the hook, and before startLoop(), so that the first state
    // change already reaches it.
    onState_ = std::move(onState);
    bool connecting = false;
    if (!startLoop(why, &connecting)) return false;
    lock();
    if (!connecting) {
        if (why) *why = contextError(context_);
        // The hook learns of the failure as it would of a later one, and retries.
        if (onState_) onState_(PA_CONTEXT_FAILED);
    } else {
        const bool settled = waitSettled();
        if (!ready() && why)
            *why = settled ? contextError(context_)
                           : "no answer within " + std::to_string(kConnectTimeout.count()) + " ms";
    }
    *isReady = ready();
    unlock();
    return true;
}

// Creates the context and starts connecting it; false when the connect call failed at once (the
// context then exists and holds the error).
bool PulseConnection::newContext() {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "org.quorvales.Quorvales");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), clientName_.c_str(), props);
    pa_proplist_free(props);
    if (!context_) return false;
    // Set before connecting, or the first state changes would go unseen.
    pa_context_set_state_callback(context_, &PulseConnection::contextStateChanged, this);
    return pa_context_connect(context_, server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) ==
           0;
}

bool PulseConnection::reconnect() {
    if (context_) {
        // Detached first, so that disconnecting the old context does not reach the hook as another
        // state change.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (newContext()) return true;
    if (onState_) onState_(PA_CONTEXT_FAILED);
    return false;
}

void PulseConnection::after(std::chrono::milliseconds delay, std::function<void()> fn) {
    // The task lives on the heap because it outlasts this call. Once the destroy callback is set
    // the timer owns it, and it is freed whether the timer fires or the loop is freed first.
    auto* task = new std::function<void()>(std::move(fn));
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    pa_time_event* e = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(delay.count()) * PA_USEC_PER_MSEC,
        [](pa_mainloop_api* a, pa_time_event* ev, const struct timeval*, void* userdata) {
            (*static_cast<std::function<void()>*>(userdata))();
            a->time_free(ev); // the destroy callback frees the task
        },
        task);
    if (!e) {
        delete task;
        return;
    }
    api->time_set_destroy(e, [](pa_mainloop_api*, pa_time_event*, void* userdata) {
        delete static_cast<std::function<void()>*>(userdata);
    });
}

bool PulseConnection::reconnectLater(std::chrono::milliseconds interval) {
    if (reconnectPending_) return false;
    reconnectPending_ = true;
    after(interval, [this] {
        // Cleared before reconnect(): a connect that fails at once calls the hook from inside it,
        // and the hook could not schedule the next try while the flag was still set.
        reconnectPending_ = false;
        reconnect();
    });
    return true;
}

void PulseConnection::close() {
    if (!loop_) return;
    if (context_) {
        lock();
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
        unlock();
    }
    // Called without the lock, because stopping waits for the loop thread to end. Freeing the loop
    // then destroys timers still pending, along with their tasks.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    // Cleared last, when no loop thread is left that could be running it.
    onState_ = nullptr;
}

bool PulseConnection::ready() const { return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY; }

bool PulseConnection::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    struct Deadline {
        PulseConnection* self;
        bool passed = false;
    } deadline{this};
    auto fire = [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
        auto* d = static_cast<Deadline*>(userdata);
        d->passed = true;
        d->self->signal();
    };
    // The deadline is an absolute time in microseconds: a timeout of 2000 ms lies 2,000,000 past
    // the current clock.
    pa_time_event* timer = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(timeout.count()) * PA_USEC_PER_MSEC, fire, &deadline);
    // The condition is tested before the first wait, so one that already holds returns at once.
    // Every wake-up tests it again, since signals meant for other changes arrive here too.
    while (!done() && !deadline.passed)
        pa_threaded_mainloop_wait(loop_);
    // The timer points at `deadline` on this stack frame, so it must be gone before the return.
    if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    return done();
}

bool PulseConnection::sync(pa_operation* op, std::chrono::milliseconds timeout) {
    if (!op) return false;
    pa_operation_set_state_callback(
        op, [](pa_operation*, void* self) { static_cast<PulseConnection*>(self)->signal(); }, this);
    // Leaving the running state is enough: true means the operation ended, not that the server
    // granted it. Callers learn the outcome from the operation's own callback.
    const bool finished = waitUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, timeout);
    // Once cancelled, the operation no longer calls back into data its caller may have released.
    if (!finished) pa_operation_cancel(op);
    pa_operation_set_state_callback(op, nullptr, nullptr);
    pa_operation_unref(op);
    return finished;
}

bool PulseConnection::waitStreamReady(pa_stream* stream) {
    // A failed stream leaves the creating state too, so the second check tells ready from failed.
    waitUntil([stream] { return pa_stream_get_state(stream) != PA_STREAM_CREATING; }, kConnectTimeout);
    return pa_stream_get_state(stream) == PA_STREAM_READY;
}

void PulseConnection::closeStream(pa_stream*& stream) {
    if (!stream) return;
    lock();
    // The callbacks go before the disconnect, so the owner does not take its own closing for a
    // lost stream.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
    unlock();
}

bool PulseConnection::raiseLoopPriority(std::string* error) {
    struct Request {
        PulseConnection* self;
        bool done = false;
        int result = 0;
    };
    // On the heap and left behind on a timeout: the loop thread may still run the request later.
    auto* request = new Request{this};
    auto raise = [](pa_mainloop_api*, void* userdata) {
        auto* r = static_cast<Request*>(userdata);
        sched_param param{};
        param.sched_priority = std::min(kLoopPriority, sched_get_priority_max(SCHED_FIFO));
        // It must run on the loop thread, since pthread_self() names the thread being raised. The
        // reset flag keeps child threads and processes from inheriting realtime scheduling. The
        // call returns its error number directly, which strerror() later turns into text.
        r->result = pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &param);
        r->done = true;
        r->self->signal();
    };
    lock();
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), raise, request);
    const bool answered = waitUntil([request] { return request->done; }, kOperationTimeout);
    const int result = request->result;
    unlock();
    if (!answered) {
        if (error) *error = "the audio thread did not answer";
        return false;
    }
    // An answered request has no more users, as the loop runs it only once.
    delete request;
    if (result == 0) return true;
    if (error) *error = std::strerror(result);
    return false;
}

} // namespace qv::audiohw
