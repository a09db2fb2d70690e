/*
 * Pins the fixed tables behind the settings panes: ids, titles, groups, widths, and the orders in
 * which panes are declared and shown. A table of selected panes is checked field by field, and
 * text is turned back into panes with near misses that must be refused. The last test rebuilds the
 * sidebar from the group list and the sidebar order, then compares it with the full expected
 * listing. Adding, renaming or moving a pane therefore means changing the expected lists here as
 * well.
 */
#include "model/SettingsPane.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace qv;
namespace sp = qv::settings_pane;

namespace {

struct PaneRow {
    SettingsPane pane;
    const char* id;
    const char* title;
    const char* group;
    bool wide;
};

// Ids that differ from titles, the wide panes and every group are the cases that go wrong.
const PaneRow kRows[] = {
    {SettingsPane::general, "general", "General", "PREFERENCES", false},
    {SettingsPane::transport, "transport", "Transport & Cues", "WORKSPACE", false},
    {SettingsPane::gameClock, "gameClock", "Clocks", "SHOW OPS", false},
    {SettingsPane::audioDevices, "audioDevices", "Devices", "AUDIO", true},
    {SettingsPane::audioPatch, "audioPatch", "Patch", "AUDIO", true},
    {SettingsPane::audio, "audio", "Mix", "AUDIO", false},
    {SettingsPane::remote, "remote", "Companion", "CONTROL", false},
    {SettingsPane::library, "library", "Media Library", "MEDIA", false},
    {SettingsPane::about, "about", "About", "ACCOUNT", false},
};

TEST(SettingsPaneTest, IdsTitlesGroupsAndWidthOfTheTrickyPanes) {
    for (const auto& row : kRows) {
        // Adds the id to the message of a failure inside the loop, which would otherwise not tell
        // which row was at fault.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(sp::id(row.pane), row.id);
        EXPECT_EQ(sp::title(row.pane), row.title);
        EXPECT_EQ(sp::sidebarGroup(row.pane), row.group);
        EXPECT_EQ(sp::isWide(row.pane), row.wide);
        EXPECT_EQ(sp::fromString(row.id), row.pane);
        // The hash is that of the id text, not of the enum's number, so renaming an id changes the
        // hash while reordering the enum does not.
        EXPECT_EQ(std::hash<SettingsPane>{}(row.pane), std::hash<std::string_view>{}(row.id));
    }
    EXPECT_EQ(sp::subtitle(SettingsPane::audioPatch), "Where each bus lands on the interface");
    EXPECT_EQ(sp::systemImage(SettingsPane::audioPatch), "point.3.connected.trianglepath.dotted");
    const std::string companion(sp::subtitle(SettingsPane::remote));
    const std::string lead = "Quorvales Companion 0.0.1 \u00b7 ";
    // Some text must follow the lead. The comparison is by bytes, and the middle dot takes two of
    // them in UTF-8, which size() counts on both sides.
    ASSERT_GT(companion.size(), lead.size());
    EXPECT_EQ(companion.substr(0, lead.size()), lead);
}

TEST(SettingsPaneTest, FromStringIsExactAndCaseSensitive) {
    // Only the exact id is accepted: no trimming, no folding of case and no lookup by title. "Mix"
    // is the title of the pane whose id is "audio", so the first gives nothing and the second
    // gives the pane.
    const std::pair<const char*, std::optional<SettingsPane>> cases[] = {
        {"gameClock", SettingsPane::gameClock},
        {"Clocks", std::nullopt},    // the title, not the id
        {"gameclock", std::nullopt}, // another case
        {"GameClock", std::nullopt},
        {"", std::nullopt},
        {"general ", std::nullopt},
        {"Mix", std::nullopt},
        {"audio", SettingsPane::audio},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(sp::fromString(text), want);
    }
    for (const SettingsPane pane : sp::allCases)
        EXPECT_EQ(sp::fromString(sp::id(pane)), pane);
}

TEST(SettingsPaneTest, OrdersAndGroups) {
    // The declared order differs from the sidebar's: transport is fourteenth here but comes right
    // after Stacks in the sidebar.
    const std::vector<std::string> declared = {
        "general", "board", "stacks",  "showOps", "gameClock", "surfaces", "video",   "audioDevices", "audioPatch",
        "audio",   "midi",  "library", "remote",  "transport", "safety",   "updates", "legal",        "about"};
    std::vector<std::string> ids;
    for (const SettingsPane pane : sp::allCases)
        ids.emplace_back(sp::id(pane));
    EXPECT_EQ(ids, declared);

    // The sidebar, group by group as the hub lists it: headers in order, rows in sidebar order.
    std::vector<std::string> listing;
    // Together with the count at the end, this proves that the sidebar shows each pane exactly
    // once. A pane left out of the order, or put in a group that is not listed, would make the set
    // too small.
    std::set<SettingsPane> seen;
    for (const std::string_view group : sp::sidebarGroups) {
        std::vector<std::string> rows;
        // Groups drive the outer loop, so rows of one group come out together even if other panes
        // stand between them in the sidebar order.
        for (const SettingsPane pane : sp::sidebarOrder)
            if (sp::sidebarGroup(pane) == group) {
                rows.emplace_back(sp::title(pane));
                EXPECT_TRUE(seen.insert(pane).second) << sp::id(pane) << " listed twice";
            }
        // A group without panes gets no header.
        if (rows.empty()) continue;
        listing.emplace_back(std::string("# ") + std::string(group));
        listing.insert(listing.end(), rows.begin(), rows.end());
    }
    // Seven headers and eighteen rows. A header is marked with "# " so that it cannot be taken for
    // a pane title.
    const std::vector<std::string> want = {
        "# PREFERENCES", "General",   "# WORKSPACE", "Board",     "Stacks",  "Transport & Cues", "# SHOW OPS",
        "Show Ops",      "Clocks",    "Surfaces",    "Video",     "# AUDIO", "Devices",          "Patch",
        "Mix",           "# CONTROL", "MIDI",        "Companion", "Safety",  "# MEDIA",          "Media Library",
        "# ACCOUNT",     "Updates",   "Legal",       "About"};
    EXPECT_EQ(listing, want);
    EXPECT_EQ(seen.size(), sp::kCount);

    for (const SettingsPane pane : sp::allCases) {
        SCOPED_TRACE(std::string(sp::id(pane)));
        EXPECT_FALSE(sp::title(pane).empty());
        EXPECT_FALSE(sp::subtitle(pane).empty());
        EXPECT_FALSE(sp::systemImage(pane).empty());
    }
}

} // namespace
