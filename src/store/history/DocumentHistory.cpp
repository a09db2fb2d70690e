/*
 * Keeps undo and redo as two stacks of whole-state snapshots. registerChange pushes the state
 * before an edit and clears the redo stack, unless the edit merges with the one before. Undo and
 * redo are one step with the stacks swapped: it pops a snapshot for the caller to apply and pushes
 * the caller's current state onto the other stack.
 */
#include "store/history/DocumentHistory.h"

#include <cstdio>

namespace qv {

namespace {

std::string stampText(const Date& d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", d.secondsSince1970);
    return buf;
}

} // namespace

bool DocumentHistory::registerChange(const std::function<ShowSnapshot()>& take,
                                     const std::optional<std::string>& coalesceKey, double now) {
    // The window slides, because each merged change renews the time: with one key, changes at 0,
    // 0.5 and 1.0 s make one step. redo_ needs no clearing here: step() drops the key, so a match
    // means that no undo or redo came since the last push.
    if (coalesceKey && coalesceKey_ && *coalesceKey == *coalesceKey_ && now - coalesceAt_ < coalesceWindow &&
        !undo_.empty()) {
        coalesceAt_ = now;
        return false;
    }
    undo_.push_back(take());
    if (undo_.size() > std::size_t(maxUndoLevels))
        undo_.erase(undo_.begin(), undo_.begin() + std::ptrdiff_t(undo_.size() - std::size_t(maxUndoLevels)));
    redo_.clear();
    coalesceKey_ = coalesceKey;
    coalesceAt_ = now;
    return true;
}

std::optional<ShowSnapshot> DocumentHistory::undo(const std::function<ShowSnapshot(const std::string&)>& current) {
    return step(undo_, redo_, current);
}

std::optional<ShowSnapshot> DocumentHistory::redo(const std::function<ShowSnapshot(const std::string&)>& current) {
    return step(redo_, undo_, current);
}

std::optional<ShowSnapshot> DocumentHistory::step(std::vector<ShowSnapshot>& from, std::vector<ShowSnapshot>& to,
                                                  const std::function<ShowSnapshot(const std::string&)>& current) {
    if (from.empty()) return std::nullopt;
    ShowSnapshot s = std::move(from.back());
    from.pop_back();
    // The current state takes the popped label, so an edit keeps its name as it moves between the
    // stacks.
    to.push_back(current(s.label));
    coalesceKey_.reset();
    return s;
}

void DocumentHistory::reset() {
    undo_.clear();
    redo_.clear();
    coalesceKey_.reset();
}

std::string DocumentHistory::undoMenuTitle() const { return undo_.empty() ? "Undo" : "Undo " + undo_.back().label; }

std::string DocumentHistory::redoMenuTitle() const { return redo_.empty() ? "Redo" : "Redo " + redo_.back().label; }

std::vector<UndoHistoryItem> DocumentHistory::items() const {
    std::vector<UndoHistoryItem> rows;
    rows.reserve(undo_.size() + redo_.size() + 1);
    // Indexes run on across the three kinds: with two undo steps and one redo step, the past rows
    // are 0 and 1, the present is 2 and the future row is 3.
    const int n = int(undo_.size());
    for (int i = 0; i < n; ++i) {
        const auto& s = undo_[std::size_t(i)];
        rows.push_back({"past-" + std::to_string(i) + "-" + s.label + "-" + stampText(s.stampedAt), s.label,
                        UndoHistoryItem::Kind::past, i, s.stampedAt});
    }
    rows.push_back({"present", (undo_.empty() && redo_.empty()) ? "Current state · no edits yet" : "Current state",
                    UndoHistoryItem::Kind::present, n, std::nullopt});
    int k = 0;
    for (auto it = redo_.rbegin(); it != redo_.rend(); ++it, ++k)
        rows.push_back({"future-" + std::to_string(k) + "-" + it->label + "-" + stampText(it->stampedAt), it->label,
                        UndoHistoryItem::Kind::future, n + 1 + k, it->stampedAt});
    return rows;
}

} // namespace qv
