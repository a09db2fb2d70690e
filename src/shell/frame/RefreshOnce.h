#pragma once
// Redraws coalesced to one per event-loop turn: a view redraws from the store's change signals, many of
// which can come in one turn.
#include <QObject>

#include <functional>
#include <utility>

namespace qv {

/// Runs `run` once on the next turn of the event loop however often it was asked for before then. `done`
/// drops a pending run, after a redraw made at once.
class RefreshOnce {
public:
    /// `owner` holds this: an owner gone before the turn runs nothing.
    RefreshOnce(QObject* owner, std::function<void()> run) : owner_(owner), run_(std::move(run)) {}
    RefreshOnce(const RefreshOnce&) = delete;
    RefreshOnce& operator=(const RefreshOnce&) = delete;

    void request();
    void done() { pending_ = false; }
    bool pending() const { return pending_; }

private:
    QObject* owner_;
    std::function<void()> run_;
    bool pending_ = false;
};

} // namespace qv
