#pragma once
// Finding a stack in a list of stacks and a step in a stack by id; the cue numbers of steps.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/Quorvale.h"

namespace qv {

/// The index of the first stack with `id`; nothing for no id or no such stack.
inline std::optional<std::size_t> stackIndex(const std::vector<Quorvale>& stacks, const std::optional<Uuid>& id) {
    if (!id) return std::nullopt;
    const auto it = std::find_if(stacks.begin(), stacks.end(), [&](const Quorvale& s) { return s.id == *id; });
    if (it == stacks.end()) return std::nullopt;
    return std::size_t(it - stacks.begin());
}

/// The index of the first step with `id` in `stack`, or nothing.
inline std::optional<std::size_t> stepIndex(const Quorvale& stack, const Uuid& id) {
    const auto it =
        std::find_if(stack.steps.begin(), stack.steps.end(), [&](const StackStep& s) { return s.id == id; });
    if (it == stack.steps.end()) return std::nullopt;
    return std::size_t(it - stack.steps.begin());
}

/// Every cue number the steps hold.
inline std::unordered_set<std::string> cueNumbersIn(const std::vector<StackStep>& steps) {
    std::unordered_set<std::string> taken;
    for (const auto& s : steps)
        if (s.cueNumber) taken.insert(*s.cueNumber);
    return taken;
}

} // namespace qv
