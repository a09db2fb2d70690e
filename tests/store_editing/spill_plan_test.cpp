// The spill's plan walks the page with the fill's own cursor.
#include <gtest/gtest.h>

#include "store/rules/SpillPlan.h"

using namespace qv;
using namespace qv::rules;

namespace {

// Checks the pure planning rules on pages built in memory, with no store or rig. planSpill takes a
// page, a start pad's id and a file count and returns the target pads; spillQuestion turns that
// plan into a prompt, or into nothing when no question is needed; spillStatus words the result.
// The helpers build a page four pads wide, give pads files and reduce a plan to its pad indexes.
SoundPage pageOf(std::size_t pads) {
    SoundPage p;
    p.columns = 4;
    // Rounds up so that a part-filled last row counts: 12 pads give 3 rows, and 5 would give 2.
    p.rows = std::int64_t((pads + 3) / 4);
    p.buttons.resize(pads);
    return p;
}

void giveFile(SoundButton& b, std::string title) {
    b.title = std::move(title);
    // Reads b.title and not the parameter, which has just been moved from. An empty title still
    // gives a path, so the pad counts as holding a file.
    b.filePath = "/media/" + b.title + ".wav";
}

std::vector<std::size_t> padIndexes(const SpillPlan& plan) {
    std::vector<std::size_t> out;
    for (const auto& t : plan.targets)
        out.push_back(t.padIndex);
    return out;
}

} // namespace

TEST(SpillPlan, PlansFromTheStartPadToThePageEnd) {
    auto page = pageOf(12);
    // Pads 2 to 11 are exactly 10 places, so 10 files just fit; the 20 planned below leave 10
    // over.
    const auto plan10 = planSpill(page, page.buttons[2].id, 10);
    ASSERT_TRUE(plan10);
    EXPECT_EQ(plan10->targets.size(), 10u);
    EXPECT_EQ(plan10->unplaced(), 0u);
    const auto q = spillQuestion(*plan10, "Walk-ins");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->title, "Fill 10 empty pads?");
    EXPECT_EQ(q->message, "Drop “Walk-ins” will place 10 sounds starting at the target pad.");
    EXPECT_EQ(spillStatus(10, 10, "Walk-ins"), "Spilled 10 from Walk-ins");

    const auto plan20 = planSpill(page, page.buttons[2].id, 20);
    EXPECT_EQ(plan20->plannedCount, 10u);
    EXPECT_EQ(plan20->unplaced(), 10u);
    EXPECT_EQ(spillStatus(10, 20, "x"), "Spilled 10 · 10 left (page full)");

    // An unknown start pad or a count of zero gives no plan at all, not an empty one.
    EXPECT_FALSE(planSpill(page, Uuid::random(), 3));
    EXPECT_FALSE(planSpill(page, page.buttons[0].id, 0));
}

TEST(SpillPlan, PlaceholdersPushFilesOnAndThoseOverwrittenAreAllListed) {
    auto page = pageOf(8);
    page.buttons[3].kind = ButtonKind::placeholder;
    giveFile(page.buttons[5], "Anthem");
    giveFile(page.buttons[6], "");
    // Files 0..4 from pad 2: pads 2, 4, 5, 6, 7 (pad 3 passed over); pad 7 sits beyond the plain range.
    giveFile(page.buttons[7], "Horn");
    const auto plan = planSpill(page, page.buttons[2].id, 5);
    ASSERT_TRUE(plan);
    EXPECT_EQ(padIndexes(*plan), (std::vector<std::size_t>{2, 4, 5, 6, 7}));
    // A pad with a file but no title is named by its position counted from one, so index 6 reads
    // "pad 7".
    EXPECT_EQ(plan->overwriteLabels, (std::vector<std::string>{"Anthem", "pad 7", "Horn"}));
    const auto q = spillQuestion(*plan, "Folder");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->title, "Replace 3 existing pads?");
    EXPECT_EQ(q->buttons.front(), "Replace & Spill");
    EXPECT_EQ(q->message, "Spilling 5 files from “Folder” will overwrite:\nAnthem, pad 7, Horn\n\n"
                          "Empty pads fill automatically. Cancel leaves the board unchanged.");

    // A file pushed past the page end by a placeholder is counted as unplaced.
    const auto tail = planSpill(page, page.buttons[6].id, 2);
    EXPECT_EQ(tail->plannedCount, 2u);
    EXPECT_EQ(padIndexes(*tail), (std::vector<std::size_t>{6, 7}));
    page.buttons[7].kind = ButtonKind::placeholder;
    // Pad 6 takes the first file, the placeholder at 7 is passed over and the page ends, so one of
    // the two files is left unplaced.
    const auto pushed = planSpill(page, page.buttons[6].id, 2);
    EXPECT_EQ(padIndexes(*pushed), (std::vector<std::size_t>{6}));
    EXPECT_EQ(pushed->unplaced(), 1u);

    // A single file onto a placeholder whose next pad holds a file asks, naming that pad.
    auto single = pageOf(4);
    // The cursor steps over the placeholder and lands on pad 1, so the file that would be lost is
    // "Bell", not anything on the pad it was dropped on.
    single.buttons[0].kind = ButtonKind::placeholder;
    giveFile(single.buttons[1], "Bell");
    const auto one = planSpill(single, single.buttons[0].id, 1);
    const auto ask = spillQuestion(*one, "1 files");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->title, "Replace 1 existing pad?");
}

TEST(SpillPlan, LongOverwriteListsShowSixNamesAndAnEllipsis) {
    auto page = pageOf(12);
    for (int i = 0; i < 8; ++i)
        giveFile(page.buttons[std::size_t(i)], "P" + std::to_string(i));
    const auto plan = planSpill(page, page.buttons[0].id, 8);
    const auto q = spillQuestion(*plan, "L");
    // Eight pads would be overwritten; the first six are named and the ellipsis stands for P6 and
    // P7. The line break in the search text proves that the list ends there.
    EXPECT_NE(q->message.find("P0, P1, P2, P3, P4, P5…\n"), std::string::npos);
    // One file onto an empty pad asks nothing.
    EXPECT_FALSE(spillQuestion(*planSpill(page, page.buttons[9].id, 1), "L"));
}
