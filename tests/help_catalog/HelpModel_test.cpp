// The manual's value types: category and callout raw values, block ids and search texts, article identity.
#include <gtest/gtest.h>

#include <QSet>

#include "help/HelpModel.h"

namespace qv {
namespace {

// Each row ties a category to its raw string, which has to serve as id, title, parse input and
// hash source at once. The row order matters too, because it is compared index by index with
// allCases. Symbols need not be unique: showOps and demo share "sportscourt.fill", so a symbol
// cannot be mapped back to one category.
TEST(HelpCategoryTest, RawValuesSymbolsAndOrder) {
    struct Row { HelpCategory category; const char* raw; const char* symbol; };
    const Row rows[] = {
        {HelpCategory::start, "Getting Started", "flag.checkered"},
        {HelpCategory::board, "The Board", "square.grid.3x3.fill"},
        {HelpCategory::playback, "Playback & Modes", "play.circle.fill"},
        {HelpCategory::stacks, "Stacks & Spill", "square.stack.3d.up.fill"},
        {HelpCategory::showOps, "Show Ops", "sportscourt.fill"},
        {HelpCategory::files, "Files & Projects", "doc.on.doc.fill"},
        {HelpCategory::aem, "Cue Editor", "slider.horizontal.3"},
        {HelpCategory::library, "Media Library", "folder.fill"},
        {HelpCategory::midi, "MIDI", "pianokeys"},
        {HelpCategory::devices, "Devices & Patch", "hifispeaker.fill"},
        {HelpCategory::keyboard, "Keyboard", "keyboard.fill"},
        {HelpCategory::demo, "Demo Show", "sportscourt.fill"},
        {HelpCategory::troubleshoot, "Troubleshooting", "wrench.and.screwdriver.fill"},
        {HelpCategory::reference, "Reference", "book.closed.fill"},
    };
    // A fatal assertion, because the loop below indexes allCases with the row count as its bound
    // and would read past the end if allCases were shorter.
    ASSERT_EQ(std::size(rows), help_category::allCases.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(help_category::allCases[i], rows[i].category);
        EXPECT_EQ(help_category::id(rows[i].category), QString::fromUtf8(rows[i].raw));
        EXPECT_EQ(help_category::title(rows[i].category), QString::fromUtf8(rows[i].raw));
        EXPECT_EQ(help_category::symbol(rows[i].category), QString::fromUtf8(rows[i].symbol));
        // Comparing the optional directly with a category also fails when it is empty, so no
        // separate has_value() check is needed.
        EXPECT_EQ(help_category::fromRawValue(QString::fromUtf8(rows[i].raw)), rows[i].category);
        // The category has to hash like its raw string under the same seed, so a change to a raw
        // value changes the hash as well.
        EXPECT_EQ(qHash(rows[i].category, 7), qHash(QString::fromUtf8(rows[i].raw), 7));
    }
}

TEST(HelpCategoryTest, ConstructionIsExactAndCaseSensitive) {
    // The inputs cover changed case, a trailing space, empty text and the enumerator's own name;
    // "start" is refused because only the raw value "Getting Started" parses.
    for (const char* text : {"getting started", "Getting Started ", "", "start", "GETTING STARTED"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(help_category::fromRawValue(QString::fromUtf8(text)).has_value());
    }
}

TEST(HelpCalloutTest, RawValuesAndConstruction) {
    EXPECT_EQ(help_callout::rawValue(HelpCallout::tip), "Tip");
    EXPECT_EQ(help_callout::rawValue(HelpCallout::important), "Important");
    // Here the raw value differs from the enumerator name, so "safety" does not parse below. This
    // string also becomes part of a callout block's id.
    EXPECT_EQ(help_callout::rawValue(HelpCallout::safety), "Live Safety");
    EXPECT_EQ(help_callout::rawValue(HelpCallout::note), "Note");
    EXPECT_EQ(help_callout::fromRawValue("Live Safety"), HelpCallout::safety);
    EXPECT_FALSE(help_callout::fromRawValue("live safety").has_value());
    EXPECT_FALSE(help_callout::fromRawValue("safety").has_value());
}

TEST(HelpBlockTest, IdsAndSearchTextsPerKind) {
    struct Case { HelpBlock block; QString id; QString searchText; };
    // 49 characters: the paragraph id keeps the first 40 and so stops before the hyphen, while the
    // search text keeps all of them.
    const QString longText = "0123456789012345678901234567890123456789-and more";
    // An id is a prefix per kind plus a piece of the content: lists and shortcuts use only their
    // first entry, tables join the headers, related blocks join the article ids and badges join
    // the letters. Ids can therefore repeat, as two empty bullet lists both give "bul-". Search
    // text joins the visible words with single spaces and adds none for an empty list; it leaves
    // out callout labels, badge colours and related article ids.
    const Case cases[] = {
        {HelpBlock::heading1("Glossary"), "h1-Glossary", "Glossary"},
        {HelpBlock::heading2("File"), "h2-File", "File"},
        {HelpBlock::heading3("Deep"), "h3-Deep", "Deep"},
        {HelpBlock::paragraph(longText), "p-0123456789012345678901234567890123456789", longText},
        {HelpBlock::paragraph("Short."), "p-Short.", "Short."},
        {HelpBlock::bullets({}), "bul-", ""},
        {HelpBlock::bullets({"one", "two"}), "bul-one", "one two"},
        {HelpBlock::numbered({"first", "second"}), "num-first", "first second"},
        {HelpBlock::numbered({}), "num-", ""},
        {HelpBlock::callout(HelpCallout::safety, "Esc = fade stop all (default ~1s). Shift+Esc …"),
         "call-Live Safety-Esc = fade stop all (def", "Esc = fade stop all (default ~1s). Shift+Esc …"},
        {HelpBlock::shortcuts({{"Esc", "Fade stop all"}, {"Shift+Esc", "Hard stop all"}}), "sc-Esc",
         "Esc Fade stop all Shift+Esc Hard stop all"},
        {HelpBlock::shortcuts({}), "sc-", ""},
        {HelpBlock::table({"Mode", "Behavior"}, {{"Cue", "Replaces"}, {"Loop", "Repeats"}}), "tbl-ModeBehavior",
         "Mode Behavior Cue Replaces Loop Repeats"},
        {HelpBlock::related({"home", "about"}), "rel-homeabout", ""},
        {HelpBlock::badgeInfographic({{"P", "Playlist page", 0x2EAE7A, {"a", "b"}}, {"S", "Special", 0xE8B44A, {}}}),
         "badge-PS", "P Playlist page a b S Special"},
        {HelpBlock::flowInfographic("Board move", {{"Hold", "Arm"}, {"Drop", "Move"}}), "flow-Board move",
         "Board move Hold Arm Drop Move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(c.block.id(), c.id);
        EXPECT_EQ(c.block.searchText(), c.searchText);
    }
}

TEST(HelpBlockTest, KindFollowsThePayload) {
    EXPECT_EQ(HelpBlock::heading1("x").kind(), HelpBlock::Kind::heading1);
    EXPECT_EQ(HelpBlock::callout(HelpCallout::tip, "x").kind(), HelpBlock::Kind::callout);
    // An empty step list, like the empty related list below, must not change the reported kind.
    EXPECT_EQ(HelpBlock::flowInfographic("x", {}).kind(), HelpBlock::Kind::flowInfographic);
    EXPECT_EQ(HelpBlock::related({}).kind(), HelpBlock::Kind::related);
}

TEST(HelpBlockTest, IdsCountUserPerceivedCharacters) {
    // Each flag is two code points (four UTF-16 units), each "é" a letter and a combining accent: the
    // id takes whole characters, never half of one.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
    const QString accented = QString::fromUtf8("e\xCC\x81");
    QString text;
    // Even positions get the flag and odd ones the accented letter: 30 characters, but 15 × 4 + 15
    // × 2 = 90 UTF-16 units. A limit counted in units would cut this text, while one counted in
    // characters leaves it whole.
    for (int i = 0; i < 30; ++i) text += (i % 2 ? accented : flag);
    QString first40;
    for (int i = 0; i < 40 && i < 30; ++i) first40 += (i % 2 ? accented : flag);
    EXPECT_EQ(HelpBlock::paragraph(text).id(), "p-" + first40); // shorter than 40: whole text
    QString longer = text + text;
    QString expected;
    // The inner % 30 restarts the pattern where the second copy of the text begins, so position 30
    // is a flag again. The 40 expected characters take up 120 UTF-16 units.
    for (int i = 0; i < 40; ++i) expected += (i % 30 % 2 ? accented : flag);
    EXPECT_EQ(HelpBlock::paragraph(longer).id(), "p-" + expected);
    // Callout ids have a shorter limit, 24 characters after the label, and count them in the same
    // way.
    QString callout24;
    for (int i = 0; i < 24; ++i) callout24 += (i % 2 ? accented : flag);
    EXPECT_EQ(HelpBlock::callout(HelpCallout::note, longer).id(), "call-Note-" + callout24);
}

// The first two articles share an id and differ in every other field; the third differs from the
// first only in the case of its id.
TEST(HelpArticleTest, IdentityIsTheIdAlone) {
    const HelpArticle a{"home", "One", HelpCategory::start, "s", {}, {}};
    const HelpArticle b{"home", "Two", HelpCategory::reference, "t", {"k"}, {HelpBlock::heading1("x")}};
    const HelpArticle c{"Home", "One", HelpCategory::start, "s", {}, {}};
    EXPECT_EQ(a, b);
    // Equal articles must hash equally under the same seed, or the set below could keep both of
    // them.
    EXPECT_EQ(qHash(a, 3), qHash(b, 3));
    EXPECT_NE(a, c);
    EXPECT_EQ(QSet<HelpArticle>({a, b, c}).size(), 2);
}

TEST(HelpBadgeCardTest, EqualWhenAllFieldsAre) {
    const HelpBadgeCard card{"P", "Playlist page", 0x2EAE7A, {"a"}};
    // The extra parentheses keep the preprocessor from splitting the braced initializer at its
    // commas into several macro arguments.
    EXPECT_EQ(card, (HelpBadgeCard{"P", "Playlist page", 0x2EAE7A, {"a"}}));
    // A colour one step away is enough to make two cards unequal, and so is one more entry in the
    // list below.
    EXPECT_NE(card, (HelpBadgeCard{"P", "Playlist page", 0x2EAE7B, {"a"}}));
    EXPECT_NE(card, (HelpBadgeCard{"P", "Playlist page", 0x2EAE7A, {"a", "b"}}));
}

} // namespace
} // namespace qv
