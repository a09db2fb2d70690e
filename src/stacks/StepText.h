#pragma once
// The texts and derived values the stacks workspace shows for a step: time cells, the timing summary,
// the played length of its pad, the filter, labels of the step's modes and the standby readout. Pure
// functions of the show's records, so every view shows the same text for the same step.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Quorvale.h"
#include "model/ShowSet.h"

namespace qv::stacks {

/// A step time in the list: "—" below a millisecond, "%.1f" below a minute, else "m:ss.s" with the
/// minute carried when the seconds round up to 60 (119.96 s reads "2:00.0"); "∞" for an endless time.
std::string stepTime(double seconds);

/// "Stop", "pre 1.5s · post 2.0s", "pre 0.5s · after end" …
std::string timingSummary(const StackStep& step);

/// How long the step's pad plays between its marks; 0 without a pad.
double stepDuration(const ShowSet& show, const StackStep& step);
/// The same for a pad: mark-out (or the longer of the length and mark-in) less mark-in, at least 0.
double playableLength(const SoundButton& pad);

/// The steps the filter lets through, each with its index in the whole stack.
std::vector<std::pair<std::size_t, StackStep>> filteredSteps(const std::vector<StackStep>& steps,
                                                             const std::string& filter);

const char* continueLabel(StackContinueMode mode);
const char* secondTriggerLabel(StackSecondTrigger trigger);
/// The continue column of a row: "—", "→ delay", "→ end".
const char* continueCell(StackContinueMode mode);

/// The PAD section's summary: "unlinked", "pad" for an empty title, else the pad's title.
std::string padSummary(const ShowSet& show, const StackStep& step);

/// The standby step: the step at the playhead (clamped), the last one past the end; none when empty.
std::optional<StackStep> standbyStep(const std::optional<Quorvale>& stack, std::int64_t playhead);
/// The GO strip's readout text.
std::string standbyText(const std::optional<Quorvale>& stack, std::int64_t playhead);

/// The step with `id` in the stack as it is now, or nothing.
std::optional<StackStep> liveStep(const std::optional<Quorvale>& stack, const Uuid& id);

/// A hotkey as typed: trimmed, its first character in lower case, none when nothing is left.
std::optional<std::string> hotkeyFromText(const std::string& text);

} // namespace qv::stacks
