// The operator manual as shipped: its order, outlines, links, fixed texts and key notation, and the
// search over it.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "help/HelpCatalog.h"
#include "shell/KeyboardShortcuts.h"

namespace qv {
namespace {

// Each article's blocks in a short notation: "H1=" a heading equal to the title, "H2*" a section heading
// of any text, UL/OL with the item count, callout kinds in capitals, SC with the pair count, TBL with the
// headers, row count and first cells, REL with the links, BADGE with the cards, FLOW with title and steps.
struct Outline {
    // The order test compares this with the catalog article at the same index, and OutlinesMatch
    // looks the article up by it. A row's position therefore matters as much as its text.
    const char* id;
    // Tokens are separated by exactly " ; ", the separator outlineOf joins with. Behind an H2* the
    // real heading text is not visible here, and if it held that separator the article would yield
    // one token more than the row and fail the size check.
    const char* blocks;
};

// Rows stand in catalog order, one per article. Adding or removing an article also means changing
// the literal 52 in the tests and the count of its category in CategoryListsKeepCatalogOrder. As
// an example of the notation, TBL[Mode|After fire]3:Stop|After delay|After end is a table with two
// headers and three rows whose first cells are Stop, After delay and After end.
const Outline kOutlines[] = {
    {"home", "H1:Quorvales — Operator Manual ; P ; SAFETY ; H2:This build ; P ; H2:Good to know ; UL5 ; H2:Also in this build ; UL3 ; H2:Start here ; UL6 ; H2:Browse ; P ; REL:release-notes,getting-started,shell-stage,keyboard-cheatsheet,board-overview,board-move,board-page-badges,stacks-go,tools-recorder,waveform-studio,qlab-import,projects-save,library-relink,projects-media,operator-flow,devices-settings,aem-overview,cue-start,video-cues,demo-gameday,stacks-basic-show,troubleshoot-audio"},
    {"release-notes", "H1= ; P ; H2:Stage ; UL10 ; H2:Video and the window ; UL2 ; H2:The mix ; UL4 ; H2:Cue Editor ; UL1 ; H2:Audio Editor ; UL5 ; H2:Stacks ; UL7 ; H2:Walk-Ups ; UL1 ; H2:Recorder ; UL1 ; H2:Recovery, media and control ; UL7 ; H2:As always ; UL3 ; REL:stacks-go,stacks-basic-show,show-ops-overview,aem-overview,audio-editor-minidaw,video-cues,demo-gameday,keyboard-cheatsheet"},
    {"getting-started", "H1= ; P ; H2:In 90 seconds ; OL6 ; H2:New blank show ; P ; H2* ; TBL[Region|What it does]6:Top chrome|Left rail|Stage|Right rail|Transport dock|Sheets ; TIP ; REL:keyboard-cheatsheet,shell-stage,board-overview,demo-gameday,projects-save,projects-media,operator-flow"},
    {"shell-stage", "H1= ; P ; H2:Board vs Stacks ; TBL[Workspace|Job]2:Board|Stacks ; P ; H2:Rails & stage focus ; SC3 ; H2:Stage Hero (Board) ; UL6 ; H2:View menu ; P ; H2:Transport dock ; P ; UL6 ; REL:getting-started,stacks-go,playback-modes,broadcast-panel,show-ops-overview"},
    {"about", "H1:About Quorvales ; P ; H2:Stock audio ; P ; H2* ; UL4 ; REL:home,demo-gameday,legal-stock"},
    {"board-overview", "H1= ; P ; H2:Boards ; UL4 ; H2:Pages ; P ; REL:board-page-badges ; UL2 ; H2:Pads ; TBL[Action|Result]6:Click (Instant on)|Click (Instant off)|Click while playing|Right-click → Cue Editor…|Drag audio onto pad|Drag folder onto empty pad ; IMPORTANT ; REL:board-page-badges,board-buttons,shell-stage,playback-modes,quick-panel"},
    {"board-page-badges", "H1:Page badges · P & S ; P ; BADGE2 ; H2:How board playlist works ; FLOW:Playlist fire chain:5 ; H2:Rules at a glance ; TBL[Topic|Behavior]6:What advances|Order|P badge alone|S badge|Stacks workspace|Stop All ; TIP ; NOTE ; REL:board-overview,playback-modes,board-buttons,demo-gameday"},
    {"board-buttons", "H1= ; H2* ; UL4 ; H2* ; OL4 ; H2:Rename ; UL4 ; H2:Hotkeys ; P ; OL4 ; H2:Pad color ; P ; H2:Move between pads ; P ; REL:keyboard-cheatsheet,library-overview,aem-overview,board-move,qlab-import"},
    {"board-move", "H1= ; P ; H2:How to move ; OL4 ; H2* ; UL3 ; IMPORTANT ; TIP ; H2:What was removed ; P ; FLOW:Board move:3 ; REL:board-buttons,board-overview,stacks-go,playback-modes,operator-flow"},
    {"quick-panel", "H1= ; P ; UL4 ; TIP ; REL:board-overview,shell-stage,playback-modes"},
    {"broadcast-panel", "H1= ; P ; H2:Layout ; UL4 ; H2:Waveform Studio ; P ; H2:Expand / collapse ; P ; H2:Loop playhead ; P ; REL:devices-routing,playback-modes,show-ops-overview,shell-stage,waveform-studio"},
    {"playback-modes", "H1= ; P ; H2:Core modes ; TBL[Mode|Behavior]15:Cue|Multi-Play|Fade In / Out|Auto Fade|Cross Fade|Loop (mode)|Rapid Fire|Shuffle|Duck|Playlist|Search|Equalizer|Keys|Video|Reset Page ; H2:Dock Multi vs mode strip Multi-Play ; P ; H2* ; P ; H2:Per-cue loop (Board only) ; P ; H2:View layouts ; P ; H2:Transport safety ; SAFETY ; REL:keyboard-cheatsheet,aem-fades,stacks-go,devices-routing,broadcast-panel,shell-stage"},
    {"playback-stack", "H1= ; P ; UL5 ; REL:playback-modes,stacks-go,troubleshoot-audio"},
    {"stacks-go", "H1= ; P ; H2:Board vs Stacks ; TBL[|Board|Stacks]4:Space|Enter|↑↓|Hotkeys ; H2* ; P ; TIP ; H2:Continue modes ; TBL[Mode|After fire]3:Stop|After delay|After end ; P ; H2:BPM & quantize ; UL4 ; H2:GO + CLEAR ; P ; H2:Cue numbers ; P ; UL5 ; H2:Useful step options ; UL4 ; REL:playback-stack,playback-modes,cue-start,stacks-basic-show,keyboard-cheatsheet,shell-stage"},
    {"stacks-basic-show", "H1= ; P ; H2:Three cues per person ; OL3 ; P ; H2:Numbers ; P ; TIP ; REL:stacks-go,demo-gameday,playback-stack"},
    {"cue-start", "H1= ; P ; H2:The short path ; OL4 ; H2:Waits that are on purpose ; UL3 ; H2:What is not Quorvales ; P ; IMPORTANT ; REL:playback-modes,aem-effects,troubleshoot-lag,midi-overview"},
    {"video-cues", "H1= ; P ; H2:Where it opens ; UL4 ; H2:What a cue can override ; UL4 ; H2:Displays ; P ; IMPORTANT ; REL:show-ops-overview,stacks-go,devices-settings,playback-modes"},
    {"projects-save", "H1= ; H2* ; TBL[Layer|What|When]2:Working draft|Project file (.quorvale) ; IMPORTANT ; H2:Commands ; SC6 ; H2:New Project / Save Project panel ; P ; UL5 ; TIP ; H2:Restore Previous Session ; P ; H2:Open Recent · Recovery ; UL3 ; REL:projects-media,projects-format,edit-history,operator-flow,qlab-import,demo-gameday,troubleshoot-files"},
    {"projects-media", "H1= ; P ; H2:Contained vs Linked ; TBL[Mode|Meaning|When]2:Contained|Linked ; H2:Media Sync… (File menu) ; P ; TBL[Status|Meaning]3:In Project|External|Missing ; IMPORTANT ; H2:Actions ; UL5 ; H2:Demo Sounds layout ; P ; H2:Defaults ; P ; REL:projects-save,library-overview,library-relink,demo-gameday,operator-flow,troubleshoot-files"},
    {"operator-flow", "H1= ; P ; H2* ; OL8 ; H2:Live ; UL5 ; H2:After a miss / wrong open ; UL3 ; H2:Pack-out ; UL3 ; SAFETY ; REL:getting-started,projects-save,projects-media,board-move,stacks-go,stacks-basic-show,audio-patch,show-ops-overview,keyboard-cheatsheet"},
    {"edit-history", "H1= ; P ; H2:Shortcuts ; SC4 ; H2:Recorded ; UL4 ; H2* ; UL3 ; H2:History panel ; P ; REL:projects-save,keyboard-cheatsheet,aem-overview"},
    {"projects-format", "H1:Project File Format (.quorvale) ; P ; P ; UL4 ; REL:projects-save,projects-media,library-relink,qlab-import"},
    {"qlab-import", "H1= ; P ; H2:Flow ; OL5 ; IMPORTANT ; TIP ; REL:library-relink,projects-media,projects-save,stacks-go,troubleshoot-files"},
    {"audio-editor-minidaw", "H1= ; P ; H2:What you can do ; UL5 ; H2:Export ; UL3 ; IMPORTANT ; TIP ; REL:aem-overview,waveform-studio,tools-recorder,projects-save,stacks-go,board-buttons"},
    {"waveform-studio", "H1= ; P ; H2:Open ; UL2 ; H2:What you can do ; UL4 ; TIP ; REL:broadcast-panel,aem-trim,aem-fades,aem-overview"},
    {"tools-recorder", "H1= ; P ; P ; H2:Sources ; TBL[Mode|Captures]3:System|Application|Input Device ; H2:Workflow ; OL5 ; IMPORTANT ; SAFETY ; REL:legal-stock,library-overview,board-buttons,stacks-go,aem-overview"},
    {"updates-sparkle", "H1= ; P ; H2:When checks run ; UL3 ; SAFETY ; H2:Install ; P ; REL:getting-started,projects-save"},
    {"aem-overview", "H1= ; P ; P ; H2:Open ; UL3 ; H2:Save vs Cancel ; UL4 ; REL:aem-trim,aem-fades,aem-eq,aem-effects"},
    {"aem-trim", "H1= ; P ; UL5 ; TIP ; REL:aem-fades,aem-overview"},
    {"aem-fades", "H1= ; OL2 ; P ; REL:aem-trim,aem-overview"},
    {"aem-eq", "H1= ; P ; H2:Where you edit it ; UL4 ; H2:The analyzer ; P ; TIP ; REL:aem-effects,aem-overview,broadcast-panel"},
    {"aem-effects", "H1:Effects ; P ; TBL[Effect|When it is in the path]6:Dynamics|EQ|Pitch / tempo|Reverb|Duck|Volume ; TIP ; REL:aem-eq,aem-overview,playback-modes,cue-start"},
    {"library-overview", "H1= ; P ; UL5 ; P ; REL:library-relink,board-buttons,qlab-import"},
    {"library-relink", "H1= ; P ; P ; IMPORTANT ; TIP ; REL:projects-media,library-overview,qlab-import,troubleshoot-files"},
    {"midi-overview", "H1:MIDI ; P ; H2:Mapping ; UL3 ; H2:Instant vs select-then-Space ; UL2 ; H2:Per-cue (Cue Editor) ; UL4 ; SAFETY ; REL:devices-settings,aem-overview,remote-control"},
    {"spill-stacks-board", "H1:Stacks → Board spill ; P ; H2:Modes (Settings → Show Ops) ; TBL[Mode|Board reaction]5:Off|Light pad|Light + select|Light + select + NOW|Full mirror ; IMPORTANT ; P ; REL:stacks-go,board-buttons,show-ops-overview"},
    {"show-ops-overview", "H1:Show Ops ; P ; H2:Sport profile ; P ; H2:Game clock — where it shows ; UL5 ; H2:Game clock options ; UL3 ; H2:Shot clock ; UL3 ; H2:DSM (downstage monitor) ; P ; H2:Scoreboard ; P ; REL:spill-stacks-board,audio-patch,devices-settings,stacks-go"},
    {"audio-patch", "H1:Audio Patch ; P ; H2:Layout ; UL3 ; H2:Workflow ; OL6 ; TIP ; H2:Per-cue routing ; P ; REL:devices-routing,devices-settings,aem-overview,show-ops-overview"},
    {"devices-routing", "H1= ; TBL[Path|Use]4:Broadcast|Monitor|Monitor Mode|Aux / DSM / Scoreboard ; P ; REL:audio-patch,devices-settings,broadcast-panel,remote-control"},
    {"devices-settings", "H1= ; P ; H2:Sidebar groups ; TBL[Group|Panes|Scope]7:PREFERENCES|WORKSPACE|SHOW OPS|AUDIO|CONTROL|MEDIA|ACCOUNT ; H2:General (day-to-day defaults) ; UL8 ; H2:Board · Stacks · Transport ; UL3 ; H2:Chrome customization (View menu) ; UL5 ; H2:Show Ops · Clocks · Surfaces · Video ; P ; H2:Media Library pane ; UL4 ; H2:Control & safety ; UL4 ; NOTE ; TIP ; REL:projects-save,projects-media,audio-patch,show-ops-overview,spill-stacks-board,midi-overview,remote-control,operator-flow,shell-stage"},
    {"remote-control", "H1= ; P ; H2:Setup ; OL4 ; H2:What the phone can do ; UL5 ; H2:Auth ; P ; TIP ; SAFETY ; REL:devices-settings,midi-overview,stacks-go,shell-stage"},
    {"keyboard-cheatsheet", "H1= ; SAFETY ; H2:Transport & shell ; SC12 ; H2:File ; SC7 ; H2:Show · I/O · clocks · surfaces ; SC6 ; H2:Board ; SC7 ; H2* ; P ; REL:getting-started,audio-patch,show-ops-overview,shell-stage,playback-modes,board-buttons"},
    {"demo-gameday", "H1= ; P ; H2:Where the audio lives ; P ; H2* ; TBL[Page|Contents]7:Live Pad|Crowds|Horns & Sirens|Organ & Fanfare|Utility|Walk-Ups|Demo ; P ; TIP ; REL:legal-stock,getting-started,projects-save,stacks-basic-show"},
    {"legal-stock", "H1= ; P ; H2:Bundled demo audio ; P ; UL4 ; H2:Your media & recordings ; P ; H2:Privacy (short) ; P ; REL:demo-gameday,about,remote-control,tools-recorder"},
    {"troubleshoot-audio", "H1= ; OL9 ; REL:audio-patch,devices-routing,aem-trim,troubleshoot-lag"},
    {"troubleshoot-patch", "H1:Audio Patch issues ; UL5 ; REL:audio-patch,troubleshoot-audio,devices-routing"},
    {"troubleshoot-lag", "H1:Lag or a late start ; P ; H2:The cue feels late ; UL5 ; H2:The window feels heavy ; UL3 ; REL:cue-start,troubleshoot-audio,playback-stack,aem-effects"},
    {"troubleshoot-files", "H1= ; H2:Missing media ; P ; H2:I opened Demo and lost my board ; P ; H2:Default show ; P ; H2:External count looks huge ; P ; REL:projects-save,projects-media,library-relink,qlab-import,demo-gameday"},
    {"ref-glossary", "H1= ; TBL[Term|Meaning]29 ; REL:home,keyboard-cheatsheet,audio-patch,show-ops-overview,board-move,projects-media,tools-recorder"},
    {"ref-menus", "H1= ; H2:File ; P ; H2:Edit ; P ; H2:Show ; P ; H2:Stage ; P ; H2:Tools ; P ; H2:View (menu bar) ; P ; H2:Stacks (menu bar) ; P ; H2:Playback ; P ; H2:Themes ; P ; H2:Log ; P ; H2:Help ; P ; NOTE ; REL:keyboard-cheatsheet,audio-patch,show-ops-overview,projects-save,projects-media,operator-flow,qlab-import,devices-settings"},
    {"ref-themes", "H1= ; P ; REL:board-overview,shell-stage"},
    {"ref-log", "H1= ; P ; REL:playback-modes"},
};

// Adds one token per block in block order, so token i describes block i and the "block i" in a
// failure message points straight at the article's block list. Wording is kept for headings, table
// headers, first cells, links and flow titles; paragraphs and list items can be reworded without
// touching kOutlines.
QString outlineOf(const HelpArticle& article) {
    QStringList tokens;
    for (const HelpBlock& block : article.blocks) {
        // There is no default branch: a block of a kind without a case would add no token, and the
        // tokens after it would move up one place against the expected row.
        switch (block.kind()) {
        case HelpBlock::Kind::heading1: {
            const QString& text = block.as<HelpBlock::Heading1>()->text;
            // Collapsing a heading that equals the title makes the difference itself testable: a
            // row with "H1:" and a text, such as "H1:About Quorvales", states that this heading
            // deliberately differs from the article's title.
            tokens << (text == article.title ? QStringLiteral("H1=") : "H1:" + text);
            break;
        }
        case HelpBlock::Kind::heading2: tokens << "H2:" + block.as<HelpBlock::Heading2>()->text; break;
        // No row in kOutlines uses this token and ArticleConventions rejects the kind. Emitting it
        // still lets a stray heading of this level show up by name in the mismatch message.
        case HelpBlock::Kind::heading3: tokens << "H3:" + block.as<HelpBlock::Heading3>()->text; break;
        case HelpBlock::Kind::paragraph: tokens << "P"; break;
        case HelpBlock::Kind::bullets: tokens << "UL" + QString::number(block.as<HelpBlock::Bullets>()->items.size()); break;
        case HelpBlock::Kind::numbered: tokens << "OL" + QString::number(block.as<HelpBlock::Numbered>()->items.size()); break;
        // Upper-casing has to come first because the replacement is case-sensitive. A raw value of
        // "Live Safety" would turn into "LIVE SAFETY" and then into "SAFETY", the form used in
        // kOutlines.
        case HelpBlock::Kind::callout: tokens << help_callout::rawValue(block.as<HelpBlock::Callout>()->kind).toUpper().replace("LIVE ", ""); break;
        case HelpBlock::Kind::shortcuts: tokens << "SC" + QString::number(block.as<HelpBlock::Shortcuts>()->pairs.size()); break;
        case HelpBlock::Kind::table: {
            const auto* table = block.as<HelpBlock::Table>();
            QStringList firsts;
            // first() needs a non-empty list, so a row without cells is recorded as an empty
            // string. That keeps the number of first cells equal to the number of rows.
            for (const QStringList& row : table->rows) firsts << (row.isEmpty() ? QString() : row.first());
            // The number counts body rows without the header line. A header may be empty, as in
            // TBL[|Board|Stacks]4, where the corner above the first column is blank.
            tokens << "TBL[" + table->headers.join('|') + "]" + QString::number(table->rows.size()) + ":" + firsts.join('|');
            break;
        }
        // The ids are joined in their stored order, so swapping two links in an article fails
        // OutlinesMatch even though the set of links is the same.
        case HelpBlock::Kind::related: tokens << "REL:" + block.as<HelpBlock::Related>()->ids.join(','); break;
        case HelpBlock::Kind::badgeInfographic:
            // Just the card count goes into the outline; colours and lines of the cards are
            // checked in GlossaryAndInfographicsInFull.
            tokens << "BADGE" + QString::number(block.as<HelpBlock::BadgeInfographic>()->cards.size());
            break;
        case HelpBlock::Kind::flowInfographic: {
            const auto* flow = block.as<HelpBlock::FlowInfographic>();
            tokens << "FLOW:" + flow->title + ":" + QString::number(flow->steps.size());
            break;
        }
        }
    }
    return tokens.join(" ; ");
}

// Every text an article shows or searches, related ids and callout kinds aside.
QStringList textsOf(const HelpArticle& article) {
    // Each text stays an element of its own instead of being joined into one string. A pattern
    // then cannot match across the border of two texts, and a failure prints the one text that
    // caused it.
    QStringList texts{article.title, article.summary};
    texts += article.keywords;
    for (const HelpBlock& block : article.blocks) texts << block.searchText();
    return texts;
}

// Keeps the order of the list, so comparing two results of this function checks order as well as
// membership.
QStringList idsOf(const QList<HelpArticle>& articles) {
    QStringList ids;
    for (const HelpArticle& article : articles) ids << article.id;
    return ids;
}

// Appends the pairs of each shortcut block in article order, ignoring the headings between them.
// By the outline the blocks hold 12, 7, 6 and 7 pairs, so indexes 0 to 11 are the first block, 12
// to 18 the second, 19 to 24 the third and 25 to 31 the last. The article must exist, because the
// lookup result is dereferenced directly.
QList<HelpShortcut> cheatsheetPairs() {
    QList<HelpShortcut> pairs;
    for (const HelpBlock& block : HelpCatalog::article("keyboard-cheatsheet")->blocks) {
        if (const auto* keys = block.as<HelpBlock::Shortcuts>()) pairs += keys->pairs;
    }
    return pairs;
}

TEST(HelpCatalogTest, FiftyTwoDistinctArticlesInCatalogOrder) {
    const QList<HelpArticle>& articles = HelpCatalog::articles();
    // This has to stop the test on a mismatch, since the loop below indexes kOutlines with
    // positions taken from the catalog and would otherwise run past the end of the array.
    ASSERT_EQ(articles.size(), std::size(kOutlines));
    // The literal catches what the comparison above cannot: an article dropped from the catalog
    // and from kOutlines together.
    ASSERT_EQ(articles.size(), 52);
    QSet<QString> seen;
    // Groups of lower-case letters, digits and dots joined by single hyphens. "ref-log" passes;
    // "Ref-log", "-log" and "ref--log" do not.
    const QRegularExpression idForm(QStringLiteral("^[a-z0-9.]+(-[a-z0-9.]+)*$"));
    for (qsizetype i = 0; i < articles.size(); ++i) {
        EXPECT_EQ(articles[i].id, QString::fromUtf8(kOutlines[i].id)) << "position " << i;
        EXPECT_TRUE(idForm.match(articles[i].id).hasMatch()) << articles[i].id.toStdString();
        seen.insert(articles[i].id);
    }
    // The set swallows repeated ids, so it reaches 52 only when all of them differ.
    EXPECT_EQ(seen.size(), 52);
    EXPECT_EQ(&HelpCatalog::articles(), &HelpCatalog::articles()); // built once
}

// Compares token by token rather than the whole strings, which allows the two looser forms in the
// table, H2* and a TBL without first cells, and names the block that differs.
TEST(HelpCatalogTest, OutlinesMatch) {
    for (const Outline& outline : kOutlines) {
        const HelpArticle* article = HelpCatalog::article(QString::fromUtf8(outline.id));
        // A fatal check, because the article is dereferenced right after it; the first missing
        // article ends the test.
        ASSERT_NE(article, nullptr) << outline.id;
        const QStringList expected = QString::fromUtf8(outline.blocks).split(" ; ");
        // The outline is joined and split again rather than taken as a list, so a separator inside
        // a text that both sides spell out divides them in the same way.
        const QStringList actual = outlineOf(*article).split(" ; ");
        // Equal sizes are required before the loop uses one index for both lists. The full outline
        // is printed because a single added or missing block would otherwise appear as a mismatch
        // in each block behind it.
        ASSERT_EQ(actual.size(), expected.size()) << outline.id << "\n" << outlineOf(*article).toStdString();
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // A copy, since it may be shortened for the comparison. For the glossary the row says
            // TBL[Term|Meaning]29 while the article yields the same text followed by a colon and
            // 29 first cells; cutting at the first colon leaves the two equal. The row count is
            // still compared.
            QString got = actual[i];
            // A table given in full elsewhere is outlined without its first cells.
            if (expected[i].startsWith("TBL") && !expected[i].contains(':')) got = got.section(':', 0, 0);
            if (expected[i] == "H2*") {
                // "H2:" alone is three characters long, so the size condition demands that the
                // heading has some text.
                EXPECT_TRUE(got.startsWith("H2:") && got.size() > 3) << outline.id << " block " << i;
            } else {
                // Converted to std::string so that GoogleTest can print both tokens as readable
                // text.
                EXPECT_EQ(got.toStdString(), expected[i].toStdString()) << outline.id << " block " << i;
            }
        }
    }
}

TEST(HelpCatalogTest, ArticleConventions) {
    for (const HelpArticle& article : HelpCatalog::articles()) {
        SCOPED_TRACE(article.id.toStdString());
        // first() and last() below need a non-empty list, so an article without blocks ends the
        // test here.
        ASSERT_FALSE(article.blocks.isEmpty());
        EXPECT_EQ(article.blocks.first().kind(), HelpBlock::Kind::heading1);
        // Together with the heading check above this also rules out an article of a single block,
        // which could not be both kinds at once.
        EXPECT_EQ(article.blocks.last().kind(), HelpBlock::Kind::related);
        EXPECT_FALSE(article.title.isEmpty());
        EXPECT_FALSE(article.summary.isEmpty());
        // Summaries are kept to one line; a line break in the text fails here.
        EXPECT_FALSE(article.summary.contains('\n'));
        EXPECT_GE(article.keywords.size(), 3);
        EXPECT_LE(article.keywords.size(), 13);
        // Created anew for each article: block ids have to be unique within an article, while two
        // articles may use the same one.
        QSet<QString> blockIds;
        for (const HelpBlock& block : article.blocks) {
            EXPECT_NE(block.kind(), HelpBlock::Kind::heading3);
            // The lookup must come before the insert, otherwise each block would find its own id
            // and be reported as a duplicate.
            EXPECT_FALSE(blockIds.contains(block.id())) << block.id().toStdString();
            blockIds.insert(block.id());
            if (const auto* list = block.as<HelpBlock::Bullets>()) {
                for (const QString& item : list->items) EXPECT_FALSE(item.isEmpty());
            }
            if (const auto* table = block.as<HelpBlock::Table>()) {
                for (const QStringList& row : table->rows) {
                    // A row shorter or longer than the header list would leave a header without a
                    // cell or a cell without a header. Headers themselves may be empty, as in the
                    // stacks-go table, but body cells may not.
                    EXPECT_EQ(row.size(), table->headers.size()) << row.join('|').toStdString();
                    for (const QString& cell : row) EXPECT_FALSE(cell.isEmpty());
                }
            }
        }
    }
}

TEST(HelpCatalogTest, EveryRelatedLinkResolvesAndNoneIsToItself) {
    for (const HelpArticle& article : HelpCatalog::articles()) {
        for (const HelpBlock& block : article.blocks) {
            const auto* related = block.as<HelpBlock::Related>();
            // as() gives a null pointer for a block of another kind, so this skips everything but
            // the link blocks.
            if (!related) continue;
            EXPECT_FALSE(related->ids.isEmpty()) << article.id.toStdString();
            for (const QString& id : related->ids) {
                // article() matches ids exactly, so a link that differs from its target in letter
                // case alone also fails here.
                EXPECT_NE(HelpCatalog::article(id), nullptr) << article.id.toStdString() << " → " << id.toStdString();
                // A link to its own article would pass the lookup above, so it needs a separate
                // check.
                EXPECT_NE(id, article.id);
            }
        }
    }
}

TEST(HelpCatalogTest, CategoryListsKeepCatalogOrder) {
    // An empty ids list means that only the count is checked for that category, not that the
    // category is expected to be empty.
    struct Row { HelpCategory category; int count; QStringList ids; };
    // The counts add up to 52, so moving an article to another category changes two rows and
    // leaves the total as it is.
    const Row rows[] = {
        {HelpCategory::start, 7,
         {"home", "release-notes", "getting-started", "shell-stage", "about", "operator-flow", "updates-sparkle"}},
        {HelpCategory::board, 6, {}},
        {HelpCategory::playback, 6, {}},
        {HelpCategory::stacks, 1, {"spill-stacks-board"}},
        {HelpCategory::showOps, 1, {"show-ops-overview"}},
        {HelpCategory::files, 6, {}},
        {HelpCategory::aem, 7, {}},
        {HelpCategory::library, 2, {"library-overview", "library-relink"}},
        {HelpCategory::midi, 1, {"midi-overview"}},
        {HelpCategory::devices, 4, {"audio-patch", "devices-routing", "devices-settings", "remote-control"}},
        {HelpCategory::keyboard, 1, {"keyboard-cheatsheet"}},
        {HelpCategory::demo, 2, {"demo-gameday", "legal-stock"}},
        {HelpCategory::troubleshoot, 4,
         {"troubleshoot-audio", "troubleshoot-patch", "troubleshoot-lag", "troubleshoot-files"}},
        {HelpCategory::reference, 4, {"ref-glossary", "ref-menus", "ref-themes", "ref-log"}},
    };
    int total = 0;
    const QStringList catalogOrder = idsOf(HelpCatalog::articles());
    for (const Row& row : rows) {
        SCOPED_TRACE(help_category::title(row.category).toStdString());
        const QList<HelpArticle> found = HelpCatalog::articles(row.category);
        EXPECT_EQ(found.size(), row.count);
        if (!row.ids.isEmpty()) {
            // Compares order too, so the lists in the table must be written in catalog order.
            EXPECT_EQ(idsOf(found), row.ids);
        }
        // Starts below the first valid index so that "home", at index 0, passes the strict
        // comparison.
        qsizetype last = -1;
        for (const HelpArticle& article : found) {
            EXPECT_EQ(article.category, row.category);
            // Strictly greater rejects a repeated article as well as a swapped pair. An id unknown
            // to the catalog gives -1 from indexOf, which cannot exceed last either.
            EXPECT_GT(catalogOrder.indexOf(article.id), last);
            last = catalogOrder.indexOf(article.id);
        }
        total += row.count;
    }
    // Each list was shown to hold its own category alone, so the sum reaches the catalog size only
    // if no article belongs to a category without a row here.
    EXPECT_EQ(total, 52);
    // These three sit in categories whose rows above give just a count, and not where their names
    // might suggest: the stacks category, for one, holds spill-stacks-board and nothing else.
    EXPECT_TRUE(idsOf(HelpCatalog::articles(HelpCategory::playback)).contains("stacks-go"));
    EXPECT_TRUE(idsOf(HelpCatalog::articles(HelpCategory::files)).contains("tools-recorder"));
    EXPECT_TRUE(idsOf(HelpCatalog::articles(HelpCategory::aem)).contains("waveform-studio"));
}

TEST(HelpCatalogTest, CalloutsByKind) {
    QHash<HelpCallout, int> counts;
    for (const HelpArticle& article : HelpCatalog::articles()) {
        for (const HelpBlock& block : article.blocks) {
            // operator[] inserts a zero for a kind met for the first time, so the increment needs
            // no earlier setup.
            if (const auto* callout = block.as<HelpBlock::Callout>()) ++counts[callout->kind];
        }
    }
    // The four numbers equal the TIP, IMPORTANT, SAFETY and NOTE tokens in kOutlines, so adding a
    // callout means changing a row there and a number here. value() returns 0 for a kind that was
    // not met, which then fails as an ordinary wrong count.
    EXPECT_EQ(counts.value(HelpCallout::tip), 18);
    EXPECT_EQ(counts.value(HelpCallout::important), 11);
    EXPECT_EQ(counts.value(HelpCallout::safety), 8);
    EXPECT_EQ(counts.value(HelpCallout::note), 3);
}

TEST(HelpCatalogTest, IdsTheProgramOpensResolve) {
    for (const char* id : {"home", "keyboard-cheatsheet", "troubleshoot-audio", "ref-glossary", "about"}) {
        EXPECT_NE(HelpCatalog::article(QString::fromUtf8(id)), nullptr) << id;
    }
    // Compares addresses, not contents: the lookup must return a pointer into the catalog's own
    // list rather than to a copy. It also pins "home" as the first article.
    EXPECT_EQ(HelpCatalog::article("home"), &HelpCatalog::articles().first());
    // The lookup neither folds case nor trims blanks, and both an empty and an unknown id give a
    // null pointer instead of a fallback article.
    for (const char* id : {"Home", "", "HOME", " home", "nope"}) {
        EXPECT_EQ(HelpCatalog::article(QString::fromUtf8(id)), nullptr) << id;
    }
}

TEST(HelpCatalogTest, TextsSpeakLinux) {
    // The other platform's modifier symbols, tools and device layers never reach the operator.
    const QRegularExpression foreign(QStringLiteral(
        "[⌘⇧⌥⌃]|\\b(Command|Option|Finder|macOS|Mac|Core Audio|Sparkle|appcast|Bonjour|ASIO|ScreenCaptureKit)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Case-sensitive, unlike the pattern above, and applied to the matched word alone. "Command"
    // is found by the first pattern and not excused by this one, so it fails; "command" is found
    // and excused. A word such as "options" does not match at all because of the word boundaries.
    const QRegularExpression lowerCaseOk(QStringLiteral("\\b(command|option|mac)\\b"));
    for (const HelpArticle& article : HelpCatalog::articles()) {
        for (const QString& text : textsOf(article)) {
            // The modifier symbols stand outside the word-boundary group of the pattern: they are
            // not word characters, so a boundary on both sides would be met only between letters,
            // and a symbol in front of a plus sign or a blank would slip through.
            const QRegularExpressionMatch hit = foreign.match(text);
            // "command" and "option" as plain words ("one fire command", "show options") are English.
            if (hit.hasMatch() && !lowerCaseOk.match(hit.captured()).hasMatch()) {
                ADD_FAILURE() << article.id.toStdString() << ": " << text.toStdString();
            }
        }
    }
}

TEST(HelpCatalogTest, CheatsheetShowsTheMenusKeys) {
    QStringList keys;
    // A row may show two keys, and each has to become an entry of its own: "Ctrl+Z / Ctrl+Shift+Z"
    // gives "Ctrl+Z" and "Ctrl+Shift+Z", which the undo and redo constants are then looked up
    // against. The blanks belong to the separator, so a slash that is itself part of a key stays
    // whole.
    for (const HelpShortcut& pair : cheatsheetPairs()) keys += pair.keys.split(" / ");
    for (const char* menuKey : {shortcut_keys::newBlankShow, shortcut_keys::newDemoShow, shortcut_keys::openProject,
                                shortcut_keys::saveProject, shortcut_keys::saveProjectAs,
                                shortcut_keys::restorePreviousSession, shortcut_keys::undo, shortcut_keys::redo,
                                shortcut_keys::history, shortcut_keys::audioPatch, shortcut_keys::help,
                                shortcut_keys::leftRail, shortcut_keys::rightRail, shortcut_keys::stageFocus}) {
        // contains() on a string list compares whole entries, so a key that is merely part of a
        // longer combination does not count as shown.
        EXPECT_TRUE(keys.contains(QString::fromLatin1(menuKey))) << menuKey;
    }
    const QList<HelpShortcut> pairs = cheatsheetPairs();
    // 12 + 7 + 6 + 7 pairs from the four shortcut blocks. Fatal, because fixed indexes up to 31
    // are read below.
    ASSERT_EQ(pairs.size(), 32);
    EXPECT_EQ(pairs[0].keys, "Esc");
    EXPECT_EQ(pairs[0].action, "Fade stop all");
    EXPECT_EQ(pairs[7].keys, "Ctrl+Z / Ctrl+Shift+Z");
    EXPECT_EQ(pairs[7].action, "Undo / Redo");
    EXPECT_EQ(pairs[8].keys, "Ctrl+Alt+Shift+Z");
    // The doubled backslash is a C++ escape; the sheet shows a single one.
    EXPECT_EQ(pairs[9].keys, "Ctrl+\\");
    EXPECT_EQ(pairs[10].keys, "Ctrl+[ / Ctrl+]");
    // The last pair of the last block, so it also shows that the pairs of all four blocks were
    // gathered in order.
    EXPECT_EQ(pairs[31].action, "Stack (default) or stop — Settings → Board");
}

TEST(HelpCatalogTest, GlossaryAndInfographicsInFull) {
    const HelpArticle* glossary = HelpCatalog::article("ref-glossary");
    // Block 0 is the heading, so the table is block 1. If the article's blocks are reordered, as()
    // yields null and the check below stops the test before the table is used.
    const auto* table = glossary->blocks[1].as<HelpBlock::Table>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), 29);
    // The outline leaves out this table's first cells, so the first, a middle and the last row are
    // sampled here in full. The extra parentheses are needed because the preprocessor would
    // otherwise split the macro arguments at the commas inside the braces.
    EXPECT_EQ(table->rows[0], (QStringList{"Show / Set", "Full project (boards × pages × pads + stacks + options)"}));
    EXPECT_EQ(table->rows[12], (QStringList{"Audio Patch / I/O Setup", "Bus → hardware out matrix (Ctrl+Shift+P)"}));
    EXPECT_EQ(table->rows[28],
              (QStringList{"Board move", "Hold ~1s drag pad relocate (Swap / Replace); no Move to Pad…"}));

    const HelpArticle* badges = HelpCatalog::article("board-page-badges");
    // The fixed positions follow the article's row in kOutlines: heading, paragraph, badges at 2,
    // section heading, flow at 4. A block inserted before them moves both indexes.
    const auto* cards = badges->blocks[2].as<HelpBlock::BadgeInfographic>();
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(cards->cards.size(), 2);
    EXPECT_EQ(cards->cards[0].accentHex, 0x2EAE7Au);
    EXPECT_EQ(cards->cards[1].accentHex, 0xE8B44Au);
    EXPECT_EQ(cards->cards[1].lines[0], "Operator mark only — “important page.”");
    EXPECT_EQ(badges->blocks[2].id(), "badge-PS");
    const auto* flow = badges->blocks[4].as<HelpBlock::FlowInfographic>();
    ASSERT_NE(flow, nullptr);
    // The fifth and last step; the outline token FLOW:Playlist fire chain:5 fixes the number of
    // steps that this index relies on.
    EXPECT_EQ(flow->steps[4].label, "Skip");
    EXPECT_EQ(flow->steps[4].detail, "Playback menu Next / Skip · or Playlist Skip control");

    const HelpArticle* home = HelpCatalog::article("home");
    // The expected id is made of the callout's kind and the opening of its text; it stops inside
    // an open bracket, 24 characters into that text. Rewording the start of this callout therefore
    // changes its id.
    EXPECT_EQ(home->blocks[2].id(), "call-Live Safety-Esc = fade stop all (def");
}

// ---- Search

TEST(HelpSearchTest, BlankQueriesReturnTheWholeCatalog) {
    // Tabs, line breaks and the em space U+2003 count as blank here, which is wider than what
    // separates terms: the Table test shows that a tab between two words does not split them.
    for (const char* query : {"", " ", "   ", "\t", " \n\t \r\n ", "\u2003"}) {
        // Comparing id lists also requires the unfiltered result to be in catalog order.
        EXPECT_EQ(idsOf(HelpCatalog::search(QString::fromUtf8(query))), idsOf(HelpCatalog::articles()))
            << "query " << query;
    }
}

TEST(HelpSearchTest, AllTermsInAnyCaseInCatalogOrder) {
    // Leading, trailing and repeated blanks must leave just the two terms, and their mixed case
    // must match text that searchText has lower-cased.
    const QList<HelpArticle> found = HelpCatalog::search("   GlOSSary    TERMS  ");
    // Without this an empty result would pass the loop below without a single check being made.
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(idsOf(found).contains("ref-glossary"));
    const QStringList order = idsOf(HelpCatalog::articles());
    qsizetype last = -1;
    for (const HelpArticle& article : found) {
        const QString text = HelpCatalog::searchText(article);
        EXPECT_TRUE(text.contains("glossary") && text.contains("terms")) << article.id.toStdString();
        EXPECT_GT(order.indexOf(article.id), last);
        last = order.indexOf(article.id);
    }
    // AND, not OR: each word alone finds at least as much.
    EXPECT_LE(found.size(), HelpCatalog::search("glossary").size());
    EXPECT_LE(found.size(), HelpCatalog::search("terms").size());
}

TEST(HelpSearchTest, Table) {
    // mustFind is a lower bound: further hits are accepted, so a new article that mentions a term
    // does not break its case. The empty flag is what pins a query that must find nothing.
    struct Case { const char* query; QStringList mustFind; bool empty; };
    const Case cases[] = {
        {"eq", {"aem-eq", "playback-modes"}, false},       // inside "Equalizer" too
        {"troubleshooting", {"troubleshoot-audio", "troubleshoot-patch", "troubleshoot-lag", "troubleshoot-files"}, false},
        {"GETTING STARTED", {"home", "release-notes", "getting-started", "shell-stage", "about", "operator-flow",
                             "updates-sparkle"}, false},
        {"quickstart", {"getting-started"}, false},        // keyword only
        {"ref-glossary", {}, true},                        // ids are not searched
        {"minidaw", {}, true},                             // nor the ids in related links
        {"live safety", {}, true},                         // nor callout titles
        {"fade\tstop", {}, true},                          // a tab does not split terms
        {"fade stop", {"keyboard-cheatsheet"}, false},
        {"zzzz", {}, true},
        {"cafe\u0301", {}, true},                          // marks count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QStringList found = idsOf(HelpCatalog::search(QString::fromUtf8(c.query)));
        // The ids found are printed because for a query expected to be empty they show which
        // article now contains the term.
        EXPECT_EQ(found.isEmpty(), c.empty) << found.join(',').toStdString();
        for (const QString& id : c.mustFind) EXPECT_TRUE(found.contains(id)) << id.toStdString();
    }
    // Every article of a category is found through the category's title.
    for (HelpCategory category : help_category::allCases) {
        // The whole title serves as the query, so a title of several words needs each of them in
        // the article's search text. That works because searchText includes the category's title,
        // as the last test shows.
        const QStringList found = idsOf(HelpCatalog::search(help_category::title(category).toLower()));
        for (const HelpArticle& article : HelpCatalog::articles(category)) {
            // Membership only: articles of other categories may use the same words and turn up as
            // well.
            EXPECT_TRUE(found.contains(article.id)) << article.id.toStdString();
        }
    }
}

TEST(HelpSearchTest, SearchTextJoinsTheArticlesFieldsLowerCased) {
    // Built by hand, independent of the catalog, with an id, a callout kind and a related link
    // that must all stay out of the search text.
    const HelpArticle article{"my-id", "Title", HelpCategory::midi, "Sum", {"Kw1", "kw2"},
                              {HelpBlock::heading1("Title"), HelpBlock::callout(HelpCallout::safety, "Careful"),
                               HelpBlock::related({"home"})}};
    // The order is title, summary, category title, keywords, then the blocks, although the
    // category stands before the summary in the initializer. The related block contributes an
    // empty text, and joining it with a blank leaves the space at the end, so that space belongs
    // to the expected value.
    EXPECT_EQ(HelpCatalog::searchText(article), "title sum midi kw1 kw2 title careful ");
}

} // namespace
} // namespace qv
