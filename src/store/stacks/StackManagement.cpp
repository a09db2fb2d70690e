// Cue stack management: the active stack, and adding, renaming, duplicating and deleting stacks and
// editing a stack's notes and default continue mode. A running sequence is left alone throughout.
#include "store/AppStore.h"
#include "store/stacks/StackLookup.h"

namespace qv {

std::optional<std::size_t> AppStore::resolvedActiveStackIndex() {
    ensureStacksExist();
    const auto stacks = stacksCopy();
    if (const auto i = stackIndex(stacks, activeStackId_)) return i;
    if (!stacks.empty()) return 0;
    return std::nullopt;
}

void AppStore::addStack(const std::string& name) {
    ensureStacksExist();
    registerUndo("New stack");
    Quorvale stack;
    stack.name = name;
    const Uuid id = stack.id;
    auto stacks = stacksCopy();
    stacks.push_back(std::move(stack));
    editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    setActiveStackId(id);
    setStackPlayhead(0);
    markShowChanged();
}

void AppStore::renameActiveStack(const std::string& name) {
    auto stacks = stacksCopy();
    const auto i = stackIndex(stacks, activeStackId_);
    if (!i) return;
    registerUndo("Rename stack", "rename-stack-" + stacks[*i].id.string());
    stacks[*i].name = name;
    commitStacks(std::move(stacks));
}

void AppStore::deleteActiveStack() {
    auto stacks = stacksCopy();
    if (stacks.size() < 2) return;
    const auto i = stackIndex(stacks, activeStackId_);
    if (!i) return;
    registerUndo("Delete stack");
    stacks.erase(stacks.begin() + std::ptrdiff_t(*i));
    const Uuid first = stacks.front().id;
    editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    setActiveStackId(first);
    setStackPlayhead(0);
    markShowChanged();
}

void AppStore::duplicateActiveStack() {
    ensureStacksExist();
    const auto source = activeStack();
    if (!source) return;
    registerUndo("Duplicate stack");
    Quorvale copy = *source;
    copy.id = Uuid::random();
    copy.name = source->name + " copy";
    for (auto& step : copy.steps)
        step.id = Uuid::random();
    const Uuid id = copy.id;
    const std::optional<Uuid> firstStep =
        copy.steps.empty() ? std::nullopt : std::optional<Uuid>(copy.steps.front().id);
    const std::string name = copy.name;
    auto stacks = stacksCopy();
    stacks.push_back(std::move(copy));
    editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    setActiveStackId(id);
    setStackPlayhead(0);
    setSelectedStackStepId(firstStep);
    markShowChanged();
    setStatusMessage("Duplicated stack “" + name + "”");
}

void AppStore::updateActiveStackNotes(const std::string& notes) {
    auto stacks = stacksCopy();
    const auto i = stackIndex(stacks, activeStackId_);
    if (!i) return;
    registerUndo("Stack notes", "stack-notes-" + stacks[*i].id.string());
    stacks[*i].notes = notes;
    commitStacks(std::move(stacks));
}

void AppStore::setActiveStackDefaultContinue(StackContinueMode mode) {
    auto stacks = stacksCopy();
    const auto i = stackIndex(stacks, activeStackId_);
    if (!i) return;
    registerUndo("Stack default continue");
    stacks[*i].defaultContinueMode = mode;
    commitStacks(std::move(stacks));
}

} // namespace qv
