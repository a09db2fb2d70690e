// Cue stack management: the active stack, and adding, renaming, duplicating and deleting stacks and
// editing a stack's notes and default continue mode. A change of the active stack cancels the pending
// sequence work (setActiveStackId), so no pre-wait or auto-continue fires a cue of another stack.
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/stacks/StackLookup.h"

namespace qv {

std::optional<std::size_t> CueStacks::resolvedActiveStackIndex() {
    store_.files().ensureStacksExist();
    const auto stacks = stacksCopy();
    if (const auto i = stackIndex(stacks, activeStackId_)) return i;
    if (!stacks.empty()) return 0;
    return std::nullopt;
}

void CueStacks::addStack(const std::string& name) {
    store_.files().ensureStacksExist();
    store_.document().registerUndo("New stack");
    Quorvale stack;
    stack.name = name;
    const Uuid id = stack.id;
    auto stacks = stacksCopy();
    stacks.push_back(std::move(stack));
    store_.document().editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    setActiveStackId(id);
    setStackPlayhead(0);
    store_.document().markShowChanged();
}

void CueStacks::renameActiveStack(const std::string& name) {
    if (activeStackId_) renameStack(*activeStackId_, name);
}

void CueStacks::renameStack(const Uuid& id, const std::string& name) {
    auto stacks = stacksCopy();
    const auto i = stackIndex(stacks, id);
    if (!i) return;
    store_.document().registerUndo("Rename stack", "rename-stack-" + stacks[*i].id.string());
    stacks[*i].name = name;
    commitStacks(std::move(stacks));
}

void CueStacks::deleteActiveStack() {
    if (activeStackId_) deleteStack(*activeStackId_);
}

void CueStacks::deleteStack(const Uuid& id) {
    auto stacks = stacksCopy();
    if (stacks.size() < 2) return;
    const auto i = stackIndex(stacks, id);
    if (!i) return;
    store_.document().registerUndo("Delete stack");
    const bool wasActive = activeStackId_ == id;
    stacks.erase(stacks.begin() + std::ptrdiff_t(*i));
    const Uuid first = stacks.front().id;
    store_.document().editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    if (wasActive) {
        setActiveStackId(first);
        setStackPlayhead(0);
    }
    store_.document().markShowChanged();
}

void CueStacks::duplicateActiveStack() {
    store_.files().ensureStacksExist();
    if (const auto source = activeStack()) duplicateStack(source->id);
}

void CueStacks::duplicateStack(const Uuid& id) {
    const Quorvale* source = stackInShow(id);
    if (!source) return;
    store_.document().registerUndo("Duplicate stack");
    Quorvale copy = *source;
    copy.id = Uuid::random();
    copy.name = source->name + " copy";
    for (auto& step : copy.steps)
        step.id = Uuid::random();
    const Uuid copyId = copy.id;
    const std::optional<Uuid> firstStep =
        copy.steps.empty() ? std::nullopt : std::optional<Uuid>(copy.steps.front().id);
    const std::string name = copy.name;
    auto stacks = stacksCopy();
    stacks.push_back(std::move(copy));
    store_.document().editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    setActiveStackId(copyId);
    setStackPlayhead(0);
    setSelectedStackStepId(firstStep);
    store_.document().markShowChanged();
    store_.shell().setStatusMessage("Duplicated stack “" + name + "”");
}

void CueStacks::updateActiveStackNotes(const std::string& notes) {
    auto stacks = stacksCopy();
    const auto i = stackIndex(stacks, activeStackId_);
    if (!i) return;
    store_.document().registerUndo("Stack notes", "stack-notes-" + stacks[*i].id.string());
    stacks[*i].notes = notes;
    commitStacks(std::move(stacks));
}

void CueStacks::setActiveStackDefaultContinue(StackContinueMode mode) {
    auto stacks = stacksCopy();
    const auto i = stackIndex(stacks, activeStackId_);
    if (!i) return;
    store_.document().registerUndo("Stack default continue");
    stacks[*i].defaultContinueMode = mode;
    commitStacks(std::move(stacks));
}

} // namespace qv
