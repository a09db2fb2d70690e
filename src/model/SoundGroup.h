#pragma once
// Boards (lettered banks of pages) and pages (grids of pads in row-major order).
#include "model/CowVector.h"
#include "model/SoundButton.h"
#include "model/json/FieldList.h"
#include "platform/core/Uuid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

/// The grid sizes the grid editor offers. Sizes read from a document are kept as they are, but a
/// page is never filled with blank pads beyond maxColumns x maxRows, so that a crafted document
/// cannot make a fill allocate without bound; views should draw within the same limits.
struct PageGridLimits {
    std::int64_t minColumns, maxColumns, minRows, maxRows;
};
inline constexpr PageGridLimits kPageGridLimits{3, 12, 3, 14};

/// The grid of a new show's pages and of the page a board without pages shows.
inline constexpr std::int64_t kDefaultPageColumns = 6;
inline constexpr std::int64_t kDefaultPageRows = 8;

struct SoundPage {
    Uuid id = Uuid::random();
    std::string name;
    bool isPlaylist = false; // when a pad ends, the next filled pad of the page starts (with playlist firing on)
    bool isSpecial = false;  // an operator's mark only
    std::int64_t columns = kDefaultPageColumns;
    std::int64_t rows = kDefaultPageRows;
    std::vector<SoundButton> buttons; // row-major: the first `columns` pads are the top row

    /// A new page of `columns` x `rows` blank pads (within the fill limit of ensureCapacity).
    static SoundPage blank(std::string name, std::int64_t columns, std::int64_t rows);

    /// Makes `buttons` hold columns x rows pads: blank pads (each with a fresh id) are appended,
    /// surplus pads at the end dropped; the pads that stay keep their ids and order. Negative sizes
    /// count as 0; the fill stops at the grid editor's largest grid (kPageGridLimits).
    void ensureCapacity();

    friend bool operator==(const SoundPage&, const SoundPage&) = default;
};

struct SoundGroup {
    Uuid id = Uuid::random();
    std::string letter; // "A", "B" …
    std::string name;
    CowVector<SoundPage> pages;         // pages are shared between copies of the show until written
    std::int64_t selectedPageIndex = 0; // not kept in range; selectedPage() copes

    /// The page on screen: pages[selectedPageIndex] when in range, else the first page, else (no
    /// pages) a fresh 6 x 8 page named "Page" that is not stored in the board.
    SoundPage selectedPage() const;
    /// The stored page selectedPage() reads, in place; none for a board without pages.
    const SoundPage* storedSelectedPage() const;
    /// Stores `page` where selectedPage() read it from: at selectedPageIndex when in range, else
    /// over the first page, else (no pages) as the board's only page.
    void setSelectedPage(SoundPage page);

    friend bool operator==(const SoundGroup&, const SoundGroup&) = default;
};

} // namespace qv

template <> struct qv::json::Fields<qv::SoundPage> {
    using T = qv::SoundPage;
    static constexpr auto list = fieldList(req("id", &T::id), req("name", &T::name), req("isPlaylist", &T::isPlaylist),
                                           req("isSpecial", &T::isSpecial), req("columns", &T::columns),
                                           req("rows", &T::rows), req("buttons", &T::buttons));
};

extern template struct qv::json::FieldCodec<qv::SoundPage>;

template <> struct qv::json::Fields<qv::SoundGroup> {
    using T = qv::SoundGroup;
    static constexpr auto list = fieldList(req("id", &T::id), req("letter", &T::letter), req("name", &T::name),
                                           req("pages", &T::pages), req("selectedPageIndex", &T::selectedPageIndex));
};

extern template struct qv::json::FieldCodec<qv::SoundGroup>;
