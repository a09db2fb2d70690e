#pragma once
// Pure pieces of the board and page edits: copies with new ids for pasting, and where the
// selection goes when a page is deleted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/SoundGroup.h"

namespace qv::rules {

/// A copy with a new page id and a new id for every pad; everything else stays.
SoundPage remintedPage(const SoundPage& page);
/// A copy with new ids for the board, its pages and pads, its page selection kept in range; a board
/// without pages gets one fresh 6 × 8 page "Main".
SoundGroup remintedBoard(const SoundGroup& board);
/// The selected page index after deleting page `deleted`: a later selected page keeps its page, the
/// deleted selected page hands over to the page that took its place, or to the new last page.
std::int64_t selectionAfterDelete(std::int64_t selected, std::int64_t deleted, std::int64_t newCount);
/// The status of an edit refused because it would grow the show from `before` to `after` pads, past the
/// pads a show may hold: "Can’t add a page — the show would hold 10,048 pads, more than the 10,000 a show
/// may hold". Nothing when the edit adds no pad or stays within the bound, so a show can always shrink.
std::optional<std::string> padBoundRefusal(const std::string& action, std::size_t before, std::size_t after);

} // namespace qv::rules
