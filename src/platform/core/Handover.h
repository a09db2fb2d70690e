#pragma once
// Results that worker threads hand to an owner on its thread in batches: however many come in, one queued
// call at a time takes what has arrived, so a thousand small results cost the owner a turn, not a thousand
// events. The owner's `take` is given them in the order they came and may take only some (a turn's
// budget); what it leaves is offered again on a later turn, after whatever else the loop has waiting.
//
// Threads: construct, destroy and take on the owner's thread; send from any thread. Once the hand-over
// is gone, sends are dropped (a worker may outlive it).
#include <QMetaObject>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qv {

template <class T> class Handover {
public:
    /// Owner's thread: takes from the front of `waiting`; what is left there is offered again later.
    using Take = std::function<void(std::deque<T>& waiting)>;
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

    void takeArrived() {
        {
            std::lock_guard lock(state_->mutex);
            state_->posted = false;
            for (T& item : state_->arrived)
                waiting_.push_back(std::move(item));
            state_->arrived.clear();
        }
        if (!waiting_.empty()) take_(waiting_);
        if (waiting_.empty()) return;
        std::lock_guard lock(state_->mutex);
        if (state_->owner) post(*state_);
    }

    std::shared_ptr<State> state_;
    Take take_;
    std::deque<T> waiting_; // owner's thread
};

} // namespace qv
