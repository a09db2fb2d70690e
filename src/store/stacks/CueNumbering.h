#pragma once
// Cue numbers of stack steps: free text such as "12", "12A", "Q7" or "1.5". These functions read the
// number inside such a text, give the number that follows it, find a free one, and produce the
// sequence a stack is renumbered with. Numbers are compared as exact text ("12a" and "12A" differ).
//
// Threads: pure functions, any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qv::CueNumbering {

/// The number that follows `after` by `increment` (0 counts as 1): "12" → "13", "12A" → "12B" (the
/// letter advances only for an increment of 1), "1.5" → "1.6", "Q12b" → "Q12c". Without `after`, or
/// when it holds no number, the increment itself ("1", "0.5", "10").
std::string inferred(const std::optional<std::string>& after, double increment);

/// A number not in `taken`: `inferred` when that is free, else the first free "base.k" (k = 1…200)
/// where base is `after` (or the inferred number) without a trailing numeric ".n" part; when all 200
/// are taken, "base.(taken count + 1)" without a further check.
std::string next(const std::optional<std::string>& after, double increment,
                 const std::unordered_set<std::string>& taken);

/// Up to `count` distinct numbers `prefix` + n + `suffix`, n running from `start` (trimmed; "1" when
/// empty) by `increment`; gives up after 5000 attempts, so an increment too small to change a number
/// gives fewer than asked.
std::vector<std::string> sequence(std::string_view start, double increment, std::string_view prefix,
                                  std::string_view suffix, std::size_t count);

/// The attempt limit of `sequence`.
inline constexpr int kSequenceAttempts = 5000;
/// Sub-numbers `next` tries before it gives up checking.
inline constexpr int kSubNumberTries = 200;

/// A number as written in a cue number: whole values without a decimal point ("3", "-2"), others as
/// the shortest decimal text that reads back as the same value ("2.5"), below 0.0001 in magnitude in
/// exponent form ("1e-05").
std::string format(double value);

} // namespace qv::CueNumbering
