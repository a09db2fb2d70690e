// Re-minted copies, the selection after a delete.
#include "store/rules/BoardEdits.h"

#include <algorithm>

#include "model/ShowSet.h"

namespace qv::rules {

// Copies pages and boards under fresh ids, works out the page selection after a delete, and words
// the refusal of an edit that adds too many pads. The functions keep no state, and the board copy
// builds on the page copy.
SoundPage remintedPage(const SoundPage& page) {
    SoundPage copy = page;
    copy.id = Uuid::random();
    for (auto& pad : copy.buttons)
        pad.id = Uuid::random();
    return copy;
}

SoundGroup remintedBoard(const SoundGroup& board) {
    SoundGroup copy = board;
    copy.id = Uuid::random();
    for (auto& page : copy.pages)
        page = remintedPage(page);
    if (copy.pages.empty()) {
        copy.pages.push_back(SoundPage::blank("Main", kDefaultPageColumns, kDefaultPageRows));
        copy.selectedPageIndex = 0;
    } else {
        // An index outside the pages is pulled in: with 3 pages, 7 becomes 2.
        copy.selectedPageIndex =
            std::clamp<std::int64_t>(copy.selectedPageIndex, 0, std::int64_t(copy.pages.size()) - 1);
    }
    return copy;
}

std::int64_t selectionAfterDelete(std::int64_t selected, std::int64_t deleted, std::int64_t newCount) {
    std::int64_t s = selected;
    // Four pages, 2 selected, 0 deleted: newCount is 3 and the result 1. With 3 selected the index
    // is past the end, so the last page, 2, is taken.
    if (s < newCount) {
        if (deleted < s) --s;
    } else {
        s = std::max<std::int64_t>(newCount - 1, 0);
    }
    return std::clamp<std::int64_t>(s, 0, std::max<std::int64_t>(newCount - 1, 0));
}

std::optional<std::string> padBoundRefusal(const std::string& action, std::size_t before, std::size_t after) {
    if (after <= before) return std::nullopt;
    const auto problem = ShowSet::padBoundProblem(after);
    if (!problem) return std::nullopt;
    return action + " — the show would hold " + *problem;
}

} // namespace qv::rules
