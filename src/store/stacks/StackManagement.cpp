// Cue stack management: the active stack, and adding, renaming, duplicating and deleting stacks and
// editing a stack's notes and default continue mode. A change of the active stack cancels the pending
// sequence work (setActiveStackId), so no pre-wait or auto-continue fires a cue of another stack.
#include <algorithm>

#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/rules/StackLookup.h"
#include "store/stacks/CueStacks.h"

namespace qv {

// Keeps one invariant for the other methods: the show has at least one stack and activeStackId_
// names one of them. A missing or empty list gets a single default stack, and an active id that
// matches no stack falls back to the first one. The edits below share a pattern: they change a
// copy of the list, register the undo only once the call can no longer be refused, and swap the
// whole list in through editShow. A new stack goes into the show before its id is made active,
// since an id not found there would count as stale here.
void CueStacks::ensureStacksExist() {
    if (!document_.show().stacks || document_.show().stacks->empty()) {
        Quorvale stack;
        stack.id = Uuid::random();
        stack.name = "Main Stack";
        stack.defaultContinueMode = StackContinueMode::stop;
        const Uuid id = stack.id;
        document_.editShow([&](ShowSet& s) { s.stacks = std::vector<Quorvale>{std::move(stack)}; });
        setActiveStackId(id);
        return;
    }
    const auto& stacks = *document_.show().stacks;
    const bool known = activeStackId_ && std::any_of(stacks.begin(), stacks.end(),
                                                     [&](const Quorvale& q) { return q.id == *activeStackId_; });
    if (!known) setActiveStackId(stacks.front().id);
}

// Falls back to index 0 when the active id matches no stack; nullopt is left for an empty list.
std::optional<std::size_t> CueStacks::resolvedActiveStackIndex() {
    ensureStacksExist();
    const auto stacks = stacksCopy();
    if (const auto i = stackIndex(stacks, activeStackId_)) return i;
    if (!stacks.empty()) return 0;
    return std::nullopt;
}

void CueStacks::addStack(const std::string& name) {
    ensureStacksExist();
    document_.registerUndo("New stack");
    Quorvale stack;
    stack.name = name;
    const Uuid id = stack.id;
    auto stacks = stacksCopy();
    stacks.push_back(std::move(stack));
    // The list is moved into the show here, so the id was read from the new stack beforehand.
    document_.editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    setActiveStackId(id);
    setStackPlayhead(0);
    document_.markShowChanged();
}

void CueStacks::renameActiveStack(const std::string& name) {
    if (activeStackId_) renameStack(*activeStackId_, name);
}

// An unknown id returns before registerUndo, so it leaves no undo step behind. The undo key
// carries the stack's id, which keeps renames of different stacks apart.
void CueStacks::renameStack(const Uuid& id, const std::string& name) {
    auto stacks = stacksCopy();
    const auto i = stackIndex(stacks, id);
    if (!i) return;
    document_.registerUndo("Rename stack", "rename-stack-" + stacks[*i].id.string());
    stacks[*i].name = name;
    commitStacks(std::move(stacks));
}

void CueStacks::deleteActiveStack() {
    if (activeStackId_) deleteStack(*activeStackId_);
}

void CueStacks::deleteStack(const Uuid& id) {
    auto stacks = stacksCopy();
    // The last remaining stack cannot be deleted, so front() below always has a stack to name.
    if (stacks.size() < 2) return;
    const auto i = stackIndex(stacks, id);
    if (!i) return;
    document_.registerUndo("Delete stack");
    // Compared before setActiveStackId runs: deleteActiveStack passes a reference into
    // activeStackId_ itself, so id would change along with it.
    const bool wasActive = activeStackId_ == id;
    stacks.erase(stacks.begin() + std::ptrdiff_t(*i));
    const Uuid first = stacks.front().id;
    document_.editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    // Deleting another stack leaves the active stack and its playhead alone.
    if (wasActive) {
        setActiveStackId(first);
        setStackPlayhead(0);
    }
    document_.markShowChanged();
}

void CueStacks::duplicateActiveStack() {
    ensureStacksExist();
    if (const auto source = activeStack()) duplicateStack(source->id);
}

void CueStacks::duplicateStack(const Uuid& id) {
    // Points into the show's own list, so what is needed from it is copied before editShow
    // replaces that list.
    const Quorvale* source = stackInShow(id);
    if (!source) return;
    document_.registerUndo("Duplicate stack");
    Quorvale copy = *source;
    copy.id = Uuid::random();
    copy.name = source->name + " copy";
    // Step ids must differ across the whole show: stackStepLocation and moveStackStep search the
    // stacks in order and take the first match, which would be the original's step.
    for (auto& step : copy.steps)
        step.id = Uuid::random();
    const Uuid copyId = copy.id;
    // An empty stack has no first step, and nullopt then clears the selection. Both this and the
    // name are read before the copy is moved away.
    const std::optional<Uuid> firstStep =
        copy.steps.empty() ? std::nullopt : std::optional<Uuid>(copy.steps.front().id);
    const std::string name = copy.name;
    auto stacks = stacksCopy();
    stacks.push_back(std::move(copy));
    document_.editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    setActiveStackId(copyId);
    setStackPlayhead(0);
    setSelectedStackStepId(firstStep);
    document_.markShowChanged();
    status_.set("Duplicated stack “" + name + "”");
}

// Does nothing when no stack matches the active id; unlike addStack it does not create one.
void CueStacks::updateActiveStackNotes(const std::string& notes) {
    auto stacks = stacksCopy();
    const auto i = stackIndex(stacks, activeStackId_);
    if (!i) return;
    document_.registerUndo("Stack notes", "stack-notes-" + stacks[*i].id.string());
    stacks[*i].notes = notes;
    commitStacks(std::move(stacks));
}

// Changes only the stack's default. The continue modes already stored on its steps stay as they
// are, and sequencing reads those.
void CueStacks::setActiveStackDefaultContinue(StackContinueMode mode) {
    auto stacks = stacksCopy();
    const auto i = stackIndex(stacks, activeStackId_);
    if (!i) return;
    document_.registerUndo("Stack default continue");
    stacks[*i].defaultContinueMode = mode;
    commitStacks(std::move(stacks));
}

} // namespace qv
