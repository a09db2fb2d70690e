#pragma once
// The next cue number after a given one, as much of the cue-number grammar as the automatic numbering of
// appended steps needs: a trailing decimal number goes up by the increment keeping its prefix, a single
// letter goes to the next letter, and a number already taken falls back to decimal sub-numbers. Pure.
#include <optional>
#include <set>
#include <string>

namespace qv::editing {

std::string nextCueNumber(const std::optional<std::string>& after, double increment,
                          const std::set<std::string>& taken);

} // namespace qv::editing
