#pragma once
// When an edit's undo step is recorded.

namespace qv {

/// At once, or on the next turn of the event loop: after the rest of the event, so its other steps are
/// recorded first and the next event's step with the same key coalesces behind this one.
enum class UndoAt { now, nextTurn };

} // namespace qv
