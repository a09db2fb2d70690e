#pragma once
// Results that worker threads hand to an owner on its thread in batches: however many come in, one queued
// call at a time takes what has arrived, so a thousand small results cost the owner a turn, not a thousand
// events. The owner's `take` is given them in the order they came and may take only some (a turn's
// budget); what it leaves is offered again on a later turn, after whatever else the loop has waiting.
//
// Threads: construct, destroy and take on the owner's thread; send from any thread. Once the hand-over
// is gone, sends are dropped (a worker may outlive it).
//
// Memory: the senders' list and the owner's are two vectors that change places, each keeping its room, so
// a steady flow allocates nothing and the owner never frees, a result at a time, blocks a worker allocated.
#include <QMetaObject>
#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qv {

template <class T> class Handover {
public:
    /// What has come in and not been taken yet, oldest first.
    class Waiting {
    public:
        bool empty() const { return head_ == items_.size(); }
        T& front() { return items_[head_]; }
        /// The front is left as moved from; it goes with the rest once all are taken.
        void pop_front() { ++head_; }

    private:
        friend class Handover;
        std::vector<T> items_;
        std::size_t head_ = 0;
    };
    /// Owner's thread: takes from the front of `waiting`; what is left there is offered again later.
    using Take = std::function<void(Waiting& waiting)>;
    /// Any thread.
    using Send = std::function<void(T)>;

    Handover(QObject* owner, Take take) : state_(std::make_shared<State>()), take_(std::move(take)) {
        state_->owner = owner;
        state_->handover = this;
    }
    ~Handover() {
        std::lock_guard lock(state_->mutex);
        state_->owner = nullptr;
    }
    Handover(const Handover&) = delete;
    Handover& operator=(const Handover&) = delete;

    /// What a worker calls with each result; it holds the shared state, never this object.
    Send sender() const {
        return [state = state_](T item) {
            std::lock_guard lock(state->mutex);
            if (!state->owner) return;
            state->arrived.push_back(std::move(item));
            post(*state);
        };
    }

private:
    struct State {
        std::mutex mutex;
        QObject* owner = nullptr; // cleared as the hand-over goes
        Handover* handover = nullptr;
        std::vector<T> arrived;
        bool posted = false;
    };

    // Under the state's lock, with the owner alive: the owner's thread is sure to take it, and the call
    // dies with the owner (the destructor clears the owner under the same lock first).
    static void post(State& state) {
        if (state.posted) return;
        state.posted = true;
        QMetaObject::invokeMethod(state.owner, [handover = state.handover] { handover->takeArrived(); },
                                  Qt::QueuedConnection);
    }

    // What came in is taken over whole, by changing places, only once the owner has taken all it had:
    // moving thousands of results one by one would cost the turn what the owner's budget bounds.
    void takeArrived() {
        if (waiting_.empty()) {
            waiting_.items_.clear();
            waiting_.head_ = 0;
        }
        {
            std::lock_guard lock(state_->mutex);
            state_->posted = false;
            if (waiting_.items_.empty()) {
                waiting_.items_.swap(state_->arrived);
                // The senders' list gets room for as many again, so a sender never grows it holding the lock.
                state_->arrived.reserve(waiting_.items_.capacity());
            }
        }
        if (!waiting_.empty()) take_(waiting_);
        std::lock_guard lock(state_->mutex);
        if (state_->owner && !(waiting_.empty() && state_->arrived.empty())) post(*state_);
    }

    std::shared_ptr<State> state_;
    Take take_;
    Waiting waiting_; // owner's thread
};

} // namespace qv
