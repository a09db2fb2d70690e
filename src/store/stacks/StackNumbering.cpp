// Cue numbers on the steps of a stack: setting one step's number (unique within its stack), renumbering
// the active stack, and the number a new step gets.
#include "model/TextTrim.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/core/SettingKeys.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/rules/StackLookup.h"
#include "store/stacks/CueNumbering.h"
#include "store/stacks/CueStacks.h"

namespace qv {

namespace {


} // namespace

// Gives steps their cue numbers, which are kept as text. Setting one trims the input, refuses a
// number another step of the active stack has, and stores blank input as no number at all; keeping
// a step's own number is allowed. Renumbering collects the steps to change, asks CueNumbering for
// that many numbers and writes them in list order. Both work on a copy of the stacks and make
// their checks before registering the undo, so a refusal leaves the show untouched. The number for
// a new step is only computed and returned, not stored.
bool CueStacks::setStackCueNumber(const Uuid& stepId, const std::string& raw) {
    auto stacks = stacksCopy();
    const auto si = stackIndex(stacks, activeStackId_);
    if (!si) return false;
    auto& steps = stacks[*si].steps;
    const auto k = stepIndex(stacks[*si], stepId);
    if (!k) return false;
    const std::string text = trimmingWhitespace(raw);
    // Blank is exempt from the check, as many steps may go without a number. The comparison is of
    // exact text, so “1” and “1.0” count as different.
    if (!text.empty())
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (i != *k && steps[i].cueNumber == text) {
                status_.set(text + " is already used in this stack");
                return false;
            }
    document_.registerUndo("Cue number", "cue-number-" + stepId.string());
    // Stored as nullopt rather than an empty string, because renumbering and autoCueNumber tell
    // numbered steps by whether the optional is set.
    steps[*k].cueNumber = text.empty() ? std::nullopt : std::optional<std::string>(text);
    commitStacks(std::move(stacks));
    return true;
}

void CueStacks::renumberActiveStack(const std::string& start, double increment, const std::string& prefix,
                                    const std::string& suffix, bool includeBlank) {
    auto stacks = stacksCopy();
    const auto si = stackIndex(stacks, activeStackId_);
    if (!si) return;
    auto& steps = stacks[*si].steps;
    // Indexes into steps, in list order. With steps numbered, blank, numbered and includeBlank off
    // this holds 0 and 2, so the second number goes to step 2 and the blank one stays blank.
    std::vector<std::size_t> targets;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (includeBlank || steps[i].cueNumber) targets.push_back(i);
    if (targets.empty()) {
        status_.set("No numbered cues to renumber");
        return;
    }
    const auto numbers = CueNumbering::sequence(start, increment, prefix, suffix, targets.size());
    // Checked before the loop below, which reads one number for each target.
    if (numbers.size() < targets.size()) {
        // The increment keeps giving numbers already handed out: nothing is changed.
        status_.set("Renumber stopped · the step repeats numbers — choose another start or step");
        return;
    }
    document_.registerUndo("Renumber stack");
    for (std::size_t k = 0; k < targets.size(); ++k)
        steps[targets[k]].cueNumber = numbers[k];
    commitStacks(std::move(stacks));
    status_.set("Renumbered " + std::to_string(targets.size()) + " cues");
}

// Works on the steps it is given, not on the active stack. Returns nullopt when automatic
// numbering is switched off.
std::optional<std::string> CueStacks::autoCueNumber(const std::vector<StackStep>& steps) const {
    if (!UIPrefs::stackAutoNumber()) return std::nullopt;
    std::optional<std::string> after;
    // Walks back from the end to the last step that has a number: for “1”, “2”, blank it finds
    // “2”. If no step has one, after stays empty.
    for (auto it = steps.rbegin(); it != steps.rend() && !after; ++it)
        after = it->cueNumber;
    // The numbers in use go along too, since the one that follows the last may already be taken
    // earlier in the list.
    return CueNumbering::next(after, settings().get(setting::numberIncrement), cueNumbersIn(steps));
}

} // namespace qv
