/*
 * Turns step, pad and stack records into the strings and numbers that views display, without
 * keeping any state. Durations go from the pad's marks through playableLength and stepDuration,
 * and stepTime formats such seconds for a cell. The standby readout builds on standbyStep, so text
 * and step agree on the playhead. Missing links, empty titles and unknown modes end in a fixed
 * fallback and not in an error.
 */
#include "stacks/StepText.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv::stacks {

namespace {

// The format must take exactly one double. Output longer than 47 characters is cut off, still
// terminated.
std::string printf1(const char* format, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

} // namespace

std::string stepTime(double x) {
    // Catches NaN first, because each comparison with it is false and it would fall through to the
    // minutes. Negative values give the dash too.
    if (std::isnan(x) || x < 0.001) return "—";
    if (std::isinf(x)) return "∞";
    if (x < 60) {
        const std::string s = printf1("%.1f", x);
        // 59.97 would print as "60.0", so it moves on to the minutes branch and reads "1:00.0".
        if (s != "60.0") return s;
        x = 60; // 59.95 … rounds to a whole minute
    }
    auto m = std::int64_t(std::trunc(x)) / 60;
    double r = x - 60.0 * double(m);
    // The seconds are rounded by the format: a value that rounds to 60.0 belongs to the next minute.
    if (printf1("%04.1f", r) == "60.0") {
        // For 119.96, m is 1 and r is 59.96, which prints as "60.0"; the carry makes it 2 and 0.
        ++m;
        r = 0;
    }
    char buf[64];
    // The width of 4 pads the seconds with a zero: 65.5 reads "1:05.5".
    std::snprintf(buf, sizeof buf, "%lld:%04.1f", static_cast<long long>(m), r);
    return buf;
}

std::string timingSummary(const StackStep& step) {
    const std::string pre = step.preWait > 0 ? printf1("pre %.1fs", step.preWait) : "";
    // Puts the pre-wait in front with a separator, or gives the tail alone when there is no
    // pre-wait.
    const auto join = [&](const std::string& tail) { return pre.empty() ? tail : pre + " · " + tail; };
    switch (step.continueMode) {
    case StackContinueMode::stop: return join("Stop");
    case StackContinueMode::afterDelay: return join(printf1("post %.1fs", step.postWait));
    case StackContinueMode::afterEnd: return join("after end");
    }
    return join("Stop");
}

double playableLength(const SoundButton& pad) {
    // Without a mark-out the end is never before mark-in: a length of 10 with mark-in at 12 gives
    // an end of 12 and thus 0 seconds.
    const double end = pad.markOut ? *pad.markOut : std::max(pad.duration, pad.markIn);
    const double len = end - pad.markIn;
    // A mark-out before the mark-in, or a NaN among the values, counts as nothing to play.
    return std::isnan(len) || len < 0 ? 0 : len;
}

double stepDuration(const ShowSet& show, const StackStep& step) {
    if (!step.buttonId) return 0;
    // The linked pad may no longer be in the show, so the lookup can come back empty and gives 0.
    const auto pad = show.button(*step.buttonId);
    return pad ? playableLength(*pad) : 0;
}

std::vector<std::pair<std::size_t, StackStep>> filteredSteps(const std::vector<StackStep>& steps,
                                                             const std::string& filter) {
    // A filter of spaces only becomes empty here and lets all steps through.
    const QString query = QString::fromStdString(filter).trimmed().toLower();
    std::vector<std::pair<std::size_t, StackStep>> rows;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& s = steps[i];
        if (!query.isEmpty()) {
            // The fields are searched as one lower-case text joined by spaces, so a query can also
            // match across the end of one field and the start of the next.
            const std::string hay =
                s.title + " " + s.notes + " " + s.cueNumber.value_or("") + " " + s.hotkey.value_or("");
            if (!QString::fromStdString(hay).toLower().contains(query)) continue;
        }
        // The index is the one in the unfiltered stack, so it still addresses the right step when
        // earlier ones are hidden.
        rows.emplace_back(i, s);
    }
    return rows;
}

const char* continueLabel(StackContinueMode mode) {
    switch (mode) {
    case StackContinueMode::stop: return "Stop";
    case StackContinueMode::afterDelay: return "After delay";
    case StackContinueMode::afterEnd: return "After end";
    }
    return "Stop";
}

const char* secondTriggerLabel(StackSecondTrigger trigger) {
    switch (trigger) {
    case StackSecondTrigger::doNothing: return "Does nothing";
    case StackSecondTrigger::restart: return "Restart";
    case StackSecondTrigger::panicThis: return "Stop this cue";
    case StackSecondTrigger::panicAll: return "Stop all";
    }
    return "Does nothing";
}

const char* continueCell(StackContinueMode mode) {
    switch (mode) {
    case StackContinueMode::stop: return "—";
    case StackContinueMode::afterDelay: return "→ delay";
    case StackContinueMode::afterEnd: return "→ end";
    }
    return "—";
}

std::string padSummary(const ShowSet& show, const StackStep& step) {
    if (!step.buttonId) return "unlinked";
    const auto pad = show.button(*step.buttonId);
    if (!pad) return "unlinked";
    return pad->title.empty() ? "pad" : pad->title;
}

std::optional<StackStep> standbyStep(const std::optional<Quorvale>& stack, std::int64_t playhead) {
    if (!stack || stack->steps.empty()) return std::nullopt;
    const auto count = std::int64_t(stack->steps.size());
    // With three steps, a playhead of -1 gives the first step and 1 the second; 3 is past the end
    // and gets the last step below.
    if (playhead < count) return stack->steps[std::size_t(std::clamp<std::int64_t>(playhead, 0, count - 1))];
    return stack->steps.back();
}

std::string standbyText(const std::optional<Quorvale>& stack, std::int64_t playhead) {
    const auto step = standbyStep(stack, playhead);
    // A step exists only if the stack has steps, so the stack can be dereferenced here. Past the
    // end standbyStep still returns the last step, and the second test keeps that from being shown
    // as standing by.
    if (step && playhead < std::int64_t(stack->steps.size()))
        return step->cueNumber.value_or("") + "  ·  " + (step->title.empty() ? "Untitled" : step->title);
    if (stack && !stack->steps.empty()) return "Complete — ↑ to previous";
    return "Empty stack — add pads";
}

// Returns a copy of the first match, so later changes to the stack do not reach it.
std::optional<StackStep> liveStep(const std::optional<Quorvale>& stack, const Uuid& id) {
    if (!stack) return std::nullopt;
    for (const auto& s : stack->steps)
        if (s.id == id) return s;
    return std::nullopt;
}

std::optional<std::string> hotkeyFromText(const std::string& text) {
    const QString t = QString::fromStdString(text).trimmed();
    if (t.isEmpty()) return std::nullopt;
    // The first character as the reader sees it (a surrogate pair stays whole).
    const qsizetype n = t.at(0).isHighSurrogate() && t.size() > 1 ? 2 : 1;
    // Later characters are dropped: "Ab" gives "a".
    return t.left(n).toLower().toStdString();
}

} // namespace qv::stacks
