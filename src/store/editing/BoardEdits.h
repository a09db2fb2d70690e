#pragma once
// Pure pieces of the board and page edits: fresh pages, copies with new ids for pasting, and where the
// selection goes when a page is deleted.
#include <cstdint>
#include <string>

#include "model/SoundGroup.h"

namespace qv::editing {

/// A page of `columns` × `rows` blank pads.
SoundPage freshPage(std::string name, std::int64_t columns, std::int64_t rows);
/// A copy with a new page id and a new id for every pad; everything else stays.
SoundPage remintedPage(const SoundPage& page);
/// A copy with new ids for the board, its pages and pads, its page selection kept in range; a board
/// without pages gets one fresh 6 × 8 page "Main".
SoundGroup remintedBoard(const SoundGroup& board);
/// The selected page index after deleting page `deleted`: a later selected page keeps its page, the
/// deleted selected page hands over to the page that took its place, or to the new last page.
std::int64_t selectionAfterDelete(std::int64_t selected, std::int64_t deleted, std::int64_t newCount);

} // namespace qv::editing
