/*
 * Keeps a page's pad list in step with its grid and resolves which page of a board is selected.
 * Reading and storing the selected page follow the same fallback, so a page that is read, edited
 * and stored lands where it came from.
 */
#include "model/SoundGroup.h"

#include "model/json/FieldCodec.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace qv {

namespace {

// columns x rows with negative sizes as 0 and a product past the 64-bit range saturated.
std::int64_t cellCount(std::int64_t columns, std::int64_t rows) {
    if (columns <= 0 || rows <= 0) return 0;
    // Dividing first avoids the signed overflow that the product itself could cause; rows is above
    // 0 here.
    if (columns > std::numeric_limits<std::int64_t>::max() / rows) return std::numeric_limits<std::int64_t>::max();
    return columns * rows;
}

} // namespace

SoundPage SoundPage::blank(std::string name, std::int64_t columns, std::int64_t rows) {
    SoundPage page;
    page.name = std::move(name);
    page.columns = columns;
    page.rows = rows;
    page.ensureCapacity();
    return page;
}

void SoundPage::ensureCapacity() {
    // Two sizes are at work: a 20 x 5 page is filled to 12 x 5 = 60 pads but trimmed only past
    // 100, so 80 stored pads stay as they are.
    const std::int64_t fill =
        cellCount(std::min(columns, kPageGridLimits.maxColumns), std::min(rows, kPageGridLimits.maxRows));
    if (static_cast<std::int64_t>(buttons.size()) < fill) {
        buttons.reserve(static_cast<std::size_t>(fill));
        while (static_cast<std::int64_t>(buttons.size()) < fill)
            buttons.emplace_back();
    }
    // Trimming follows the real grid, so a page wider than the fill limit loses none of its pads.
    const std::int64_t target = cellCount(columns, rows);
    if (static_cast<std::int64_t>(buttons.size()) > target)
        buttons.erase(buttons.begin() + static_cast<std::ptrdiff_t>(target), buttons.end());
}

SoundPage SoundGroup::selectedPage() const {
    if (const SoundPage* stored = storedSelectedPage()) return *stored;
    return SoundPage::blank("Page", kDefaultPageColumns, kDefaultPageRows);
}

const SoundPage* SoundGroup::storedSelectedPage() const {
    if (selectedPageIndex >= 0 && selectedPageIndex < static_cast<std::int64_t>(pages.size()))
        return &pages[static_cast<std::size_t>(selectedPageIndex)];
    return pages.empty() ? nullptr : &pages.front();
}

// The index itself is left alone: with index 5 and two pages, the first page is replaced and the
// index stays 5.
void SoundGroup::setSelectedPage(SoundPage page) {
    if (selectedPageIndex >= 0 && selectedPageIndex < static_cast<std::int64_t>(pages.size()))
        pages[static_cast<std::size_t>(selectedPageIndex)] = std::move(page);
    else if (!pages.empty())
        pages.front() = std::move(page);
    else
        pages.push_back(std::move(page));
}

} // namespace qv

namespace qv::json {

template struct FieldCodec<SoundPage>;
template struct FieldCodec<SoundGroup>;

} // namespace qv::json
