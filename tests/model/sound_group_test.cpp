/*
 * Checks how a board of pages finds its selected page, how a page fits its pads to its grid, and
 * how both are stored. Reading the selection yields a copy, which changes the board once it is
 * handed back to setSelectedPage. Both directions must resolve the stored index the same way,
 * including indexes that point at no page. Decoding keeps odd indexes, sizes and pad counts as
 * they are; fitting pads to the grid is a separate step, ensureCapacity.
 */
#include "model/SoundGroup.h"
#include "model/json/JsonCodec.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace qv;
using namespace qv::json;

namespace {

// The pad count is independent of columns times rows, so tests can build pages that are too short
// or too full. Titles carry the position, which makes a misplaced pad visible.
SoundPage pageWith(std::int64_t columns, std::int64_t rows, std::size_t pads, std::string name = "Main") {
    SoundPage p;
    p.name = std::move(name);
    p.columns = columns;
    p.rows = rows;
    for (std::size_t i = 0; i < pads; ++i) {
        SoundButton b;
        b.title = "pad " + std::to_string(i);
        p.buttons.push_back(b);
    }
    return p;
}

// The index is stored unchecked so that tests can select a page that does not exist.
SoundGroup boardOfThree(std::int64_t selected) {
    SoundGroup g;
    g.letter = "A";
    g.name = "Board A";
    g.pages = {pageWith(3, 3, 9, "one"), pageWith(3, 3, 9, "two"), pageWith(3, 3, 9, "three")};
    g.selectedPageIndex = selected;
    return g;
}

} // namespace

TEST(SoundGroup, SelectedPageWritesBackWhereItWasRead) {
    // With three pages, 0 to 2 select themselves; anything below or above, down to the smallest
    // 64-bit value, falls back to page 0.
    const struct {
        std::int64_t index;
        std::size_t page;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 0}, {-1, 0}, {std::numeric_limits<std::int64_t>::min(), 0}};
    for (const auto& c : cases) {
        SoundGroup g = boardOfThree(c.index);
        const SoundGroup before = g;
        SoundPage page = g.selectedPage();
        EXPECT_EQ(page, g.pages[c.page]) << c.index;

        // An operator's edit through the accessor lands on the page that was shown, and nowhere else.
        page.buttons[4].title = "edited";
        page.isSpecial = true;
        g.setSelectedPage(page);
        ASSERT_EQ(g.pages.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(g.pages[i], i == c.page ? page : before.pages[i]) << c.index;
        EXPECT_EQ(g.selectedPage(), page) << c.index;
        // The fallback is not written into the board: an index of 7 still reads 7 after page 0 was
        // shown and edited.
        EXPECT_EQ(g.selectedPageIndex, c.index);
    }
}

TEST(SoundGroup, BoardWithoutPagesShowsAFreshPageAndKeepsWhatIsWritten) {
    SoundGroup g;
    g.selectedPageIndex = 2;
    // With no pages, each call makes up a new page with its own id and stores nothing, hence the
    // two different ids and the still empty list.
    const SoundPage a = g.selectedPage(), b = g.selectedPage();
    EXPECT_TRUE(g.pages.empty());
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.name, "Page");
    EXPECT_EQ(a.columns, 6);
    EXPECT_EQ(a.rows, 8);
    EXPECT_FALSE(a.isPlaylist || a.isSpecial);
    // 48 is the default grid of 6 columns by 8 rows, already filled with blank pads.
    ASSERT_EQ(a.buttons.size(), 48u);
    EXPECT_EQ(a.buttons[47].title, "");
    EXPECT_EQ(a.buttons[47].kind, ButtonKind::sound);

    SoundPage edited = a;
    edited.buttons[0].title = "Horn";
    // The first write adds the page to the empty board. The index is still 2, so the read below
    // finds the page through the fallback to page 0.
    g.setSelectedPage(edited);
    ASSERT_EQ(g.pages.size(), 1u);
    EXPECT_EQ(g.selectedPage(), edited);
}

TEST(SoundPage, EnsureCapacityFitsThePadsToTheGrid) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t columns, rows;
        std::size_t before, after;
    } cases[] = {
        {6, 8, 0, 48},
        {3, 3, 10, 9},
        {4, 4, 16, 16},
        {2, 2, 0, 4},
        {0, 8, 5, 0},
        {-1, 8, 5, 0},
        {-5, -5, 0, 0},
        {6, -8, 3, 0},
        {12, 14, 0, 168},
        // Documents may carry any size: the fill stops at the editor's largest grid, and trimming
        // follows the real grid, so no stored pad is lost.
        {100000, 100000, 0, 168},
        {20, 10, 5, 120},
        {20, 10, 200, 200},
        {big, big, 3, 168},
        {big, 2, 30, 30},
    };
    for (const auto& c : cases) {
        SoundPage p = pageWith(c.columns, c.rows, c.before);
        const SoundPage before = p;
        // Trimming uses the real product, filling limits columns to 12 and rows to 14. So 20x10
        // with 5 pads grows to 12 x 10 = 120, while 200 pads all stay because 20 x 10 = 200. A
        // zero or negative side gives no pads, even when both are negative and their product would
        // be 25. The largest sizes must not overflow when multiplied.
        p.ensureCapacity();
        ASSERT_EQ(p.buttons.size(), c.after) << c.columns << "x" << c.rows << " with " << c.before;
        const std::size_t kept = std::min(c.before, c.after);
        for (std::size_t i = 0; i < kept; ++i)
            EXPECT_EQ(p.buttons[i], before.buttons[i]);
        // Added pads are blank and each needs its own id; copies of a single blank pad would
        // collapse in this set.
        std::set<Uuid> ids;
        for (std::size_t i = kept; i < p.buttons.size(); ++i) {
            EXPECT_EQ(p.buttons[i].title, "");
            ids.insert(p.buttons[i].id);
        }
        EXPECT_EQ(ids.size(), p.buttons.size() - kept);
        // Fitting changes the pads, never the stored grid, even when a side is negative.
        EXPECT_EQ(p.columns, c.columns);
        EXPECT_EQ(p.rows, c.rows);
        EXPECT_EQ(p.name, before.name);
    }
}

TEST(SoundGroup, RoundTripsAndKeepsWhatTheDocumentHolds) {
    // Index 9 is past the three pages and must survive storage, as must a 6x8 page holding 5 pads
    // instead of 48.
    SoundGroup g = boardOfThree(9);
    g.pages[1] = pageWith(6, 8, 5);
    g.pages[1].isPlaylist = true;
    auto text = encodePretty(g);
    ASSERT_TRUE(text) << text.error;
    auto back = decodeText<SoundGroup>(*text.text);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, g);
    EXPECT_EQ(back.value->pages[1].buttons.size(), 5u); // nothing is repaired on reading
    EXPECT_EQ(back.value->selectedPageIndex, 9);

    // A crafted grid size reads as stored.
    Json j = encode(g);
    j["pages"][0]["columns"] = 100000;
    j["pages"][0]["rows"] = -3;
    auto crafted = decodeJson<SoundGroup>(j);
    ASSERT_TRUE(crafted) << crafted.error;
    EXPECT_EQ(crafted.value->pages[0].columns, 100000);
    EXPECT_EQ(crafted.value->pages[0].rows, -3);
}

TEST(SoundGroup, EveryKeyIsRequired) {
    const Json good = encode(boardOfThree(0));
    for (const char* key : {"id", "letter", "name", "pages", "selectedPageIndex"}) {
        Json j = good;
        j.erase(key);
        EXPECT_EQ(decodeJson<SoundGroup>(j).error, std::string(key) + ": required key is missing");
    }
    for (const char* key : {"id", "name", "isPlaylist", "isSpecial", "columns", "rows", "buttons"}) {
        Json j = good;
        // Removing from the last page proves that the error path carries the real array position.
        j["pages"][2].erase(key);
        EXPECT_EQ(decodeJson<SoundGroup>(j).error, std::string("pages[2].") + key + ": required key is missing");
    }
    Json j = good;
    j["pages"][1]["buttons"][5].erase("kind");
    EXPECT_EQ(decodeJson<SoundGroup>(j).error, "pages[1].buttons[5].kind: required key is missing");
    j = good;
    // A fractional column count is refused rather than rounded to a whole number.
    j["pages"][0]["columns"] = 6.5;
    EXPECT_FALSE(decodeJson<SoundGroup>(j));
}
