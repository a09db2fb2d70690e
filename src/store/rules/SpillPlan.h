#pragma once
// Laying a list of files onto consecutive pads of one page: which pad takes which file, which pads
// would lose a file, and what is left over. The plan walks the page with the same cursor the fill uses
// (placeholders are passed over), so the question names exactly the pads the fill will overwrite.
// Pure; the store asks the question and writes the page.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/SoundGroup.h"

namespace qv::rules {

struct SpillTarget {
    std::size_t padIndex = 0;  // position on the page
    std::size_t fileIndex = 0; // position in the file list
    Uuid padId;
};

struct SpillPlan {
    std::size_t startIndex = 0;
    std::size_t fileCount = 0;                // files offered
    std::size_t plannedCount = 0;             // files that fit from the start pad to the page's end
    std::vector<SpillTarget> targets;         // pads that take a file, in fill order
    std::vector<std::string> overwriteLabels; // pads among the targets that hold a file now

    /// Files that find no pad: beyond the plan, or pushed past the page's end by placeholders.
    std::size_t unplaced() const { return fileCount - targets.size(); }
};

/// Nothing when the start pad is not on the page or no file is offered.
std::optional<SpillPlan> planSpill(const SoundPage& page, const Uuid& startPadId, std::size_t fileCount);

/// The label a pad is named by in the overwrite question: its title, else "pad " and its 1-based place.
std::string padLabel(const SoundButton& pad, std::size_t index);

/// The spill's question, or nothing when none is asked (a single file onto a pad without one).
/// The first button performs the spill.
struct SpillQuestion {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    bool warning = false;
};
std::optional<SpillQuestion> spillQuestion(const SpillPlan& plan, const std::string& sourceLabel);

/// The outcome line after a spill that placed `placed` of `offered` files.
std::string spillStatus(std::size_t placed, std::size_t offered, const std::string& sourceLabel);

/// A pad taking a spilled file: file, names, duration and marks (the mark out always set), a sound pad
/// with flat effects. Everything else of the pad stays.
void loadFileOntoPad(SoundButton& pad, const std::string& path, const std::string& title, const std::string& subtitle,
                     double duration);

} // namespace qv::rules
