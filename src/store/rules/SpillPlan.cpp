// The spill's plan, question and outcome texts.
#include "store/rules/SpillPlan.h"

#include <algorithm>

#include "model/CueKind.h"
#include "store/rules/PlaybackRules.h"

namespace qv::rules {

namespace {

// Plans and words the laying of files onto consecutive pads. planSpill walks the page once and
// records the targets and the labels of pads that would lose a file; spillQuestion chooses between
// a warning, a plain question and none from those two lists alone. The plan keeps positions and
// ids of the page as it was, so it goes stale if the pads change before the fill.
std::string plural(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

} // namespace

std::string padLabel(const SoundButton& pad, std::size_t index) {
    return pad.title.empty() ? "pad " + std::to_string(index + 1) : pad.title;
}

std::optional<SpillPlan> planSpill(const SoundPage& page, const Uuid& startPadId, std::size_t fileCount) {
    if (fileCount == 0) return std::nullopt;
    const auto& pads = page.buttons;
    const auto start = std::find_if(pads.begin(), pads.end(), [&](const SoundButton& b) { return b.id == startPadId; });
    if (start == pads.end()) return std::nullopt;

    SpillPlan plan;
    plan.startIndex = std::size_t(start - pads.begin());
    plan.fileCount = fileCount;
    // The start pad was found, so the subtraction cannot wrap. With 10 pads, start index 7 and 5
    // files this is min(5, 3) = 3.
    plan.plannedCount = std::min(fileCount, pads.size() - plan.startIndex);
    std::size_t cursor = plan.startIndex;
    for (std::size_t f = 0; f < plan.plannedCount; ++f) {
        // Passing over a pad moves the cursor but not `f`, so the file goes to the next fillable
        // pad. If index 8 is not fillable in that example, files 0 and 1 land on 7 and 9, the walk
        // ends, and unplaced() gives 5 - 2 = 3.
        while (cursor < pads.size() && !cueKind(pads[cursor].kind).fillable)
            ++cursor;
        if (cursor >= pads.size()) break;
        plan.targets.push_back(SpillTarget{cursor, f, pads[cursor].id});
        if (hasFile(pads[cursor])) plan.overwriteLabels.push_back(padLabel(pads[cursor], cursor));
        ++cursor;
    }
    return plan;
}

std::optional<SpillQuestion> spillQuestion(const SpillPlan& plan, const std::string& sourceLabel) {
    const std::size_t n = plan.targets.size();
    const std::size_t k = plan.overwriteLabels.size();
    if (k >= 1) {
        std::string names;
        // Six labels at most are spelled out and a seventh brings the ellipsis, while the title
        // still gives the full count.
        for (std::size_t i = 0; i < std::min<std::size_t>(k, 6); ++i)
            names += (i ? ", " : "") + plan.overwriteLabels[i];
        if (k >= 7) names += "…";
        return SpillQuestion{"Replace " + plural(k, "existing pad") + "?",
                             "Spilling " + plural(n, "file") + " from “" + sourceLabel + "” will overwrite:\n" + names +
                                 "\n\nEmpty pads fill automatically. Cancel leaves the board unchanged.",
                             {"Replace & Spill", "Cancel"},
                             true};
    }
    // Reached only when no target holds a file. Zero targets also ask nothing, so a missing
    // question does not mean that a file found a pad.
    if (n >= 2)
        return SpillQuestion{"Fill " + std::to_string(n) + " empty pads?",
                             "Drop “" + sourceLabel + "” will place " + std::to_string(n) +
                                 " sounds starting at the target pad.",
                             {"Fill Pads", "Cancel"},
                             false};
    return std::nullopt;
}

std::string spillStatus(std::size_t placed, std::size_t offered, const std::string& sourceLabel) {
    // Testing this first keeps the unsigned subtraction from wrapping.
    if (offered > placed)
        return "Spilled " + std::to_string(placed) + " · " + std::to_string(offered - placed) + " left (page full)";
    return "Spilled " + std::to_string(placed) + " from " + sourceLabel;
}

void loadFileOntoPad(SoundButton& pad, const std::string& path, const std::string& title, const std::string& subtitle,
                     double duration) {
    pad.filePath = path;
    pad.title = title;
    pad.subtitle = subtitle;
    pad.duration = duration;
    pad.markIn = 0;
    // playedEnd prefers the mark-out, so one left from the former file would set the new file's
    // end.
    pad.markOut = duration;
    pad.kind = ButtonKind::sound;
    pad.effects = CueEffects::flat();
}

} // namespace qv::rules
