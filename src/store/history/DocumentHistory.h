#pragma once
// The undo and redo history of the show and the Audio Editor session, by whole snapshots. A snapshot
// shares the show and the session it was taken of (both immutable once published), so taking one costs
// a few pointer copies, not a copy of the show.
//
// Threads: main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ShowSet.h"
#include "model/audio_editor/MiniDawSession.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"

namespace qv {

/// The selection that goes with a snapshot: the board's pad and the active stack's place in it.
struct ShowSelection {
    std::optional<Uuid> selectedButtonId;
    std::optional<Uuid> activeStackId;
    std::int64_t stackPlayhead = 0;
    std::optional<Uuid> selectedStackStepId;
};

/// The store's state before a change: the document, the session and the selection that goes with them.
struct ShowSnapshot {
    std::shared_ptr<const ShowSet> show;
    std::shared_ptr<const MiniDawSession> miniDawSession;
    std::string label; // of the change that followed this state
    std::optional<Uuid> selectedButtonId;
    std::optional<Uuid> activeStackId;
    std::int64_t stackPlayhead = 0;
    std::optional<Uuid> selectedStackStepId;
    Date stampedAt;
};

/// One row of the history panel.
struct UndoHistoryItem {
    enum class Kind { past, present, future };
    std::string id; // unique in the list
    std::string label;
    Kind kind = Kind::present;
    int timelineIndex = 0; // what jumpTo() takes to reach this row
    std::optional<Date> stampedAt;
    friend bool operator==(const UndoHistoryItem&, const UndoHistoryItem&) = default;
};

class DocumentHistory {
public:
    static constexpr int maxUndoLevels = 50;
    /// Registrations with the same key closer together than this (seconds) are one step.
    static constexpr double coalesceWindow = 0.65;

    /// Records the state before a change. `take` is called only when a new step is taken; `now` is a
    /// monotonic time in seconds. Returns true when a snapshot was appended (false when coalesced).
    bool registerChange(const std::function<ShowSnapshot()>& take, const std::optional<std::string>& coalesceKey,
                        double now);

    /// The snapshot to apply for undo, after `current` (labelled with its label) went onto the redo
    /// stack; nothing when there is no step to undo.
    std::optional<ShowSnapshot> undo(const std::function<ShowSnapshot(const std::string& label)>& current);
    std::optional<ShowSnapshot> redo(const std::function<ShowSnapshot(const std::string& label)>& current);

    /// Empties both stacks and forgets the coalesce key (a show replaced whole).
    void reset();
    /// The next registration always takes a new snapshot.
    void breakCoalescing() { coalesceKey_.reset(); }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    int undoDepth() const { return int(undo_.size()); }
    int redoDepth() const { return int(redo_.size()); }
    /// "Undo <label>" or "Undo"; "Redo <label>" or "Redo".
    std::string undoMenuTitle() const;
    std::string redoMenuTitle() const;
    /// Past rows oldest first, the present row, future rows next redo first.
    std::vector<UndoHistoryItem> items() const;

    const std::vector<ShowSnapshot>& undoStack() const { return undo_; }
    const std::vector<ShowSnapshot>& redoStack() const { return redo_; }

private:
    std::optional<ShowSnapshot> step(std::vector<ShowSnapshot>& from, std::vector<ShowSnapshot>& to,
                                     const std::function<ShowSnapshot(const std::string&)>& current);

    std::vector<ShowSnapshot> undo_; // oldest first
    std::vector<ShowSnapshot> redo_; // next redo last
    std::optional<std::string> coalesceKey_;
    double coalesceAt_ = -1e300;
};

} // namespace qv
