/*
 * Checks the built-in board themes: their order, how an id is turned into a theme, how stored
 * numbers become colours, and how strictly a theme is read from JSON. Colours are kept as unsigned
 * 32-bit numbers and reduced to red, green and blue only when drawn.
 */
#include "model/BoardTheme.h"
#include "model/json/JsonCodec.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;

TEST(BoardTheme, BuiltInThemesAndIdResolution) {
    const auto& all = BoardTheme::all();
    ASSERT_EQ(all.size(), 5u);
    const char* ids[] = {"gridline", "classic-dark", "arena-night", "light-board", "team-blue"};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, ids[i]);
        EXPECT_TRUE(BoardTheme::isBuiltIn(ids[i]));
        // Comparing addresses shows that resolving hands out the entry of the shared list itself,
        // not a copy.
        EXPECT_EQ(&BoardTheme::resolve(ids[i]), &all[i]);
    }
    // Ids must match exactly. Different case or a trailing space makes an id unknown, and unknown
    // ids fall back to the first theme.
    for (const char* other : {"Gridline", "", "Light-Board", "neon", "gridline "}) {
        EXPECT_EQ(BoardTheme::resolve(other).id, "gridline") << other;
        EXPECT_FALSE(BoardTheme::isBuiltIn(other)) << other;
    }
    EXPECT_EQ(BoardTheme::resolve("light-board").name, "Light Board");

    // The default theme draws with the palette's colours.
    const auto& g = all.front();
    EXPECT_EQ(BoardTheme::color(g.appBg), QVColor::appBg);
    EXPECT_EQ(BoardTheme::color(g.panel), QVColor::panel);
    EXPECT_EQ(BoardTheme::color(g.btnPlay), QVColor::btnPlay);
    EXPECT_EQ(BoardTheme::color(g.btnCue), QVColor::btnCue);
    EXPECT_EQ(BoardTheme::color(g.accent), QVColor::accent);
}

TEST(BoardTheme, ColoursIgnoreTheTopByte) {
    EXPECT_EQ(BoardTheme::color(0xFF2A9B8F), BoardTheme::color(0x2A9B8F));
    // The top byte 0xAB is dropped instead of being taken as alpha, which is set to 255.
    constexpr auto c = RgbaColor::fromRgb24(0xAB123456);
    static_assert(c.red == 0x12 && c.green == 0x34 && c.blue == 0x56 && c.alpha == 255);
    EXPECT_EQ(QVColor::timerElapsed, QVColor::btnPause);
    EXPECT_EQ(QVColor::text.rgb24(), 0xEEF1F6u);
    EXPECT_EQ(QVColor::meterWell, (RgbaColor{10, 13, 20, 255}));
}

TEST(BoardTheme, JsonRequiresEveryKeyAndUnsignedColours) {
    const auto j = *encodeJson(BoardTheme::all().front());
    // 1185311 is 0x12161F, so colours are written as plain numbers.
    EXPECT_EQ(j["appBg"], 1185311);
    EXPECT_EQ(j.size(), 8u);
    EXPECT_EQ(decodeJson<BoardTheme>(j).value, BoardTheme::all().front());

    Json noAccent = j;
    noAccent.erase("accent");
    EXPECT_EQ(decodeJson<BoardTheme>(noAccent).error, "accent: required key is missing");
    // One below the range, one above it, and a text in place of a number.
    for (const Json& bad : {Json(-1), Json(4294967296LL), Json("0x12161F")}) {
        Json k = j;
        k["panel"] = bad;
        EXPECT_FALSE(decodeJson<BoardTheme>(k)) << bad.dump();
    }
    Json top = j;
    top["panel"] = 4294967295LL;
    // The largest value is accepted and keeps its top byte in storage, although drawing ignores
    // it.
    EXPECT_EQ(decodeJson<BoardTheme>(top).value->panel, 4294967295u);
}
