// The help window: what it opens on, the category browse, the search, the jumps and the related chips,
// closing, and the store it follows; with a picture of the window on the articles operators open most.
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>

#include "HelpViewsTestSupport.h"
#include "help/views/HelpBlocks.h"
#include "help/views/HelpParts.h"
#include "shell/ShellRoot.h"
#include "shell/icons/ShellIcons.h"
#include "shell/top/TopChromeBar.h"
#include "shell/theme/QVButton.h"

namespace qv {
namespace {

using qv::test::settleEventsAndDeletions;

using HelpWindowTest = test::HelpFixture;

// Drives the help window by clicks and keys and compares the list, the article shown, the
// breadcrumb and the article id in the store, which is the state window and openers share. Most
// tests build the window directly over the store; the sheet tests go through ShellRoot, which
// makes and removes the dialog as the shown flag changes. After an action the events have to
// settle before results are read. sectionOf() supports the browse test: it walks the entries,
// remembers the last "# " heading and returns it on reaching the id, or an empty string if the id
// isn't listed.
QString sectionOf(const QStringList& entries, const QString& id) {
    QString section;
    for (const QString& e : entries) {
        if (e.startsWith(QStringLiteral("# "))) section = e.mid(2);
        if (e == id) return section;
    }
    return {};
}

TEST_F(HelpWindowTest, OpensOnTheStoredArticleAndShowsHomeForNoneEmptyOrUnknownIds) {
    struct Case {
        std::optional<std::string> stored;
        QString shown;
        QString selectedRow;
    };
    // No stored id counts as home and selects its row. An empty or unknown id also shows home, but
    // the list selects nothing, because no row carries that id. The last case is the ordinary one,
    // where both agree.
    const Case cases[] = {
        {std::nullopt, "home", "home"},
        {std::string(), "home", ""},
        {std::string("no-such-article"), "home", ""},
        {std::string("Home"), "home", ""}, // ids are case-sensitive
        {std::string("board-page-badges"), "board-page-badges", "board-page-badges"},
    };
    for (const Case& c : cases) {
        // Each pass builds a new window over the same store, so what is checked is the state on
        // opening, not a change in a window already open.
        open(c.stored);
        SCOPED_TRACE(c.stored.value_or("<none>"));
        ASSERT_NE(view->currentArticle(), nullptr);
        EXPECT_EQ(view->currentArticle()->id, c.shown);
        EXPECT_EQ(selectedRow(), c.selectedRow);
        EXPECT_EQ(view->breadcrumbTitle()->text(), view->currentArticle()->title);
        EXPECT_EQ(view->breadcrumbCategory()->text(), help_category::title(view->currentArticle()->category));
        EXPECT_FALSE(view->searchMode());
        EXPECT_FALSE(view->clearButton()->isVisible());
    }
}

TEST_F(HelpWindowTest, BrowseListsEveryArticleOnceUnderItsCategoryInCatalogOrder) {
    open("board-page-badges");
    const QStringList entries = view->listEntries();
    QStringList headings;
    for (const QString& e : entries)
        if (e.startsWith(QStringLiteral("# "))) headings << e.mid(2);
    // The first category goes under "Start" instead of its title, so the loop begins at 1; this
    // needs start to stay the first entry of allCases.
    QStringList expected{"Start"};
    for (size_t i = 1; i < help_category::allCases.size(); ++i)
        expected << help_category::title(help_category::allCases[i]);
    EXPECT_EQ(headings, expected);
    QStringList ids;
    for (const HelpArticle& a : HelpCatalog::articles()) {
        // Heading entries begin with "# ", so an exact match counts article rows alone. One hit
        // means the article is neither missing nor listed under two categories.
        EXPECT_EQ(entries.count(a.id), 1) << a.id.toStdString();
        const QString section = a.category == HelpCategory::start ? QStringLiteral("Start") : help_category::title(a.category);
        EXPECT_EQ(sectionOf(entries, a.id), section) << a.id.toStdString();
    }
    EXPECT_EQ(sectionOf(entries, "board-page-badges"), "The Board");
    EXPECT_EQ(selectedRow(), "board-page-badges");
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("%1 articles").arg(HelpCatalog::articles().size()));
}

TEST_F(HelpWindowTest, SearchSwitchesTheListAndLeavesTheArticleAndCountAlone) {
    open("home");
    const QString count = view->countLabel()->text();
    QStringList all;
    for (const HelpArticle& a : HelpCatalog::articles())
        all << a.id;

    // A single blank is enough to turn the search on: the mode depends on the field having text,
    // not on there being a word to look for.
    type(" ");
    EXPECT_TRUE(view->searchMode());
    EXPECT_TRUE(view->clearButton()->isVisible());
    EXPECT_EQ(view->listEntries(), QStringList{"# Search results"} + all) << "a blank lists the whole catalog";

    type("page badges");
    // The expected hits come from the catalog's own search, so this checks that the window shows
    // them unchanged and in the same order. The check for a known id below keeps the comparison
    // from passing on an empty result.
    QStringList hits{"# Search results"};
    for (const HelpArticle& a : HelpCatalog::search("page badges"))
        hits << a.id;
    EXPECT_EQ(view->listEntries(), hits);
    EXPECT_TRUE(hits.contains("board-page-badges"));
    type("   page   badges  ");
    EXPECT_EQ(view->listEntries(), hits) << "blanks around the words change nothing";
    test::savePng(*view, "help-search");

    // With no hits a message takes the place of the rows, under the same heading. The count and
    // the open article must be what they were before the search.
    type("zzqxj");
    EXPECT_EQ(view->listEntries(), (QStringList{"# Search results", "No articles match."}));
    test::savePng(*view, "help-search-no-hits");
    EXPECT_EQ(view->countLabel()->text(), count);
    EXPECT_EQ(view->currentArticle()->id, "home");

    for (int i = 0; i < 2; ++i) { // twice: the second press finds nothing to clear
        QTest::mouseClick(view->clearButton(), Qt::LeftButton);
        settleEventsAndDeletions(3);
    }
    // Clearing goes back to browsing with the article's row selected, though the article itself
    // never changed during the search.
    EXPECT_FALSE(view->searchMode());
    EXPECT_TRUE(view->searchField()->text().isEmpty());
    EXPECT_FALSE(view->clearButton()->isVisible());
    EXPECT_EQ(view->listEntries().front(), "# Start");
    EXPECT_EQ(view->currentArticle()->id, "home");
    EXPECT_EQ(selectedRow(), "home");
}

TEST_F(HelpWindowTest, ChoosingASearchResultShowsItAndEndsTheSearch) {
    open("home");
    // The row is looked up by its article id in the result list, so this also needs the results to
    // carry ids the same way as the browse rows.
    type("badges");
    clickRow("board-page-badges");
    expectNavigatedTo("board-page-badges");
}

TEST_F(HelpWindowTest, BrowsingARowWritesTheStoreAndAClearedSelectionChangesNothing) {
    open("home");
    // The second click lands on the row already selected and must leave the same state as the
    // first.
    clickRow("board-overview");
    clickRow("board-overview");
    expectNavigatedTo("board-overview");
    // The list's own keys walk the rows, over the section headings.
    QStringList order;
    for (const HelpArticle& a : HelpCatalog::articles(HelpCategory::start))
        order << a.id;
    for (const HelpArticle& a : HelpCatalog::articles(HelpCategory::board))
        order << a.id;
    // Picks the last article of the start category. With 4 start and 6 board articles `order` has
    // 10 entries, and 10 - 1 - 6 = 3 is the last index before the board.
    clickRow(order[order.size() - 1 - HelpCatalog::articles(HelpCategory::board).size()]);
    // The first Down has to pass over the board's heading to reach its first article, the second
    // moves on to the next one. Focus is set again each time because the key goes to the list
    // after a navigation.
    for (int i = 0; i < 2; ++i) {
        view->articleList()->setFocus();
        QTest::keyClick(view->articleList(), Qt::Key_Down);
        settleEventsAndDeletions(3);
    }
    // In the same example 10 - 6 + 1 = 5, the second board article. A heading that took a key
    // press would leave the selection one row short.
    expectNavigatedTo(order[order.size() - HelpCatalog::articles(HelpCategory::board).size() + 1]);
    clickRow("board-overview");
    // Losing the selection isn't a navigation: the store and the open article keep their id, where
    // writing an empty id would have sent the window to home.
    view->articleList()->clearSelection();
    settleEventsAndDeletions(3);
    EXPECT_EQ(view->selectedId(), "board-overview");
    EXPECT_EQ(shell().helpArticleId(), std::optional<std::string>("board-overview"));
    EXPECT_EQ(view->currentArticle()->id, "board-overview");
}

TEST_F(HelpWindowTest, HomeAndShortcutsJumpAndAlwaysEmptyTheSearch) {
    open("board-overview");
    // The second press asks for the article already shown, and the full navigated state must hold
    // then too.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(view->shortcutsButton(), Qt::LeftButton);
        settleEventsAndDeletions(3);
        expectNavigatedTo("keyboard-cheatsheet");
    }
    for (int i = 0; i < 2; ++i) {
        type("mode");
        QTest::mouseClick(view->homeButton(), Qt::LeftButton);
        settleEventsAndDeletions(3);
        expectNavigatedTo("home"); // also when home is already shown: the search is emptied
    }
}

TEST_F(HelpWindowTest, FollowsTheStoresArticleAndIgnoresNone) {
    open("home");
    // The search is left open so that the change in the store arrives while the list shows
    // results; the window must go back to browsing to select the new row.
    type("board");
    shell().setHelpArticleId("board-move");
    settleEventsAndDeletions(3);
    EXPECT_EQ(view->selectedId(), "board-move");
    EXPECT_EQ(view->currentArticle()->id, "board-move");
    EXPECT_FALSE(view->searchMode()) << "a new article starts with an empty search";
    EXPECT_EQ(selectedRow(), "board-move");
    // None in a window already open means no request, so the article stays. That differs from
    // opening on none, which shows home.
    shell().setHelpArticleId(std::nullopt);
    settleEventsAndDeletions(3);
    EXPECT_EQ(view->selectedId(), "board-move");
    // An unknown id, unlike none, is followed: the article turns to home and no row is selected,
    // just as when a window opens on such an id.
    shell().setHelpArticleId("no-such-article");
    settleEventsAndDeletions(3);
    EXPECT_EQ(view->currentArticle()->id, "home");
    EXPECT_EQ(selectedRow(), "");
}

TEST_F(HelpWindowTest, CloseButtonOnlyClearsShowHelp) {
    // The flag is set first, so that the button has something to clear. No ShellRoot exists in
    // this test, so the effect is read from the store and not from a dialog.
    shell().setShown(ShellState::Sheet::showHelp, true);
    open("board-overview");
    EXPECT_EQ(view->closeButton()->toolTip(), "Close Help");
    EXPECT_EQ(view->closeButton()->size(), QSize(24, 24));
    QTest::mouseClick(view->closeButton(), Qt::LeftButton, {}, QPoint(1, 1)); // a corner counts too
    EXPECT_FALSE(shell().isShown(ShellState::Sheet::showHelp));
    EXPECT_EQ(shell().helpArticleId(), std::optional<std::string>("board-overview"));
}

TEST_F(HelpWindowTest, RelatedChipsOpenTheirArticleInsideTheSameSheet) {
    ShellParts parts;
    addHelpParts(parts);
    ShellRoot root(store(), parts);
    root.resize(1280, 800);
    root.show();
    // The id is written before the flag, so the window is already on the right article when the
    // sheet appears.
    shell().setHelpArticleId("board-overview");
    shell().setShown(ShellState::Sheet::showHelp, true);
    settleEventsAndDeletions(3);
    QDialog* dialog = root.sheet(ShellState::Sheet::showHelp);
    ASSERT_NE(dialog, nullptr);
    auto* window = dialog->findChild<HelpWikiView*>();
    ASSERT_NE(window, nullptr);
    for (int round = 0; round < 2; ++round) {
        // The chips are fetched again in each round, since the column shows another article after
        // a click.
        auto chips = window->articleColumn()->findChildren<help::HelpChip*>();
        ASSERT_FALSE(chips.isEmpty());
        help::HelpChip* chip = chips.back();
        // Both ids are copied before the click; the chip belongs to the article being left and may
        // not outlive the navigation.
        const QString target = chip->article().id;
        const QString from = window->selectedId();
        ASSERT_NE(target, from);
        QTest::mouseClick(chip, Qt::LeftButton);
        settleEventsAndDeletions(3);
        EXPECT_EQ(root.sheet(ShellState::Sheet::showHelp), dialog) << "the same window, not a new one";
        EXPECT_EQ(dialog->findChild<HelpWikiView*>(), window);
        EXPECT_EQ(window->selectedId(), target);
        EXPECT_EQ(shell().helpArticleId(), std::optional<std::string>(target.toStdString()));
        EXPECT_EQ(window->breadcrumbTitle()->text(), HelpCatalog::article(target)->title);
        // A new article starts at its top. The chip clicked may sit far down the old one, and that
        // scroll position must not carry over.
        EXPECT_EQ(window->articleScroll()->verticalScrollBar()->value(), 0);
    }
    // The top bar's and the menu's opener while the sheet is open: the window turns to the article.
    shell().setHelpArticleId("home");
    // The flag is already true here, so the change of id has to turn the window by itself, and the
    // dialog must stay the same object.
    shell().setShown(ShellState::Sheet::showHelp, true);
    settleEventsAndDeletions(3);
    EXPECT_EQ(root.sheet(ShellState::Sheet::showHelp), dialog);
    EXPECT_EQ(window->currentArticle()->id, "home");
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    settleEventsAndDeletions(3);
    EXPECT_EQ(root.sheet(ShellState::Sheet::showHelp), nullptr);
}

TEST_F(HelpWindowTest, OpenersShowTheirArticleAndTheTopBarTurnsTheOpenWindowHome) {
    ShellParts parts;
    addHelpParts(parts);
    ShellRoot root(store(), parts);
    root.resize(1280, 800);
    root.show();
    // The ids the Help menu opens, each its own article (none falls back to "home").
    for (const char* id : {"keyboard-cheatsheet", "troubleshoot-audio", "ref-glossary", "about", "home"}) {
        // Each pass opens a new sheet, since Escape closed the one before; a window that kept its
        // old article would fail from the second id on.
        shell().setHelpArticleId(std::string(id));
        shell().setShown(ShellState::Sheet::showHelp, true);
        settleEventsAndDeletions(3);
        QDialog* dialog = root.sheet(ShellState::Sheet::showHelp);
        ASSERT_NE(dialog, nullptr);
        auto* window = dialog->findChild<HelpWikiView*>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->currentArticle()->id, id);
        EXPECT_EQ(window->selectedId(), id);
        QTest::keyClick(dialog, Qt::Key_Escape);
        settleEventsAndDeletions(3);
        EXPECT_FALSE(shell().isShown(ShellState::Sheet::showHelp)) << "dismissing writes false back";
    }
    auto* top = root.topChrome()->findChild<TopChromeBar*>();
    // findChild() looks at descendants and not at the widget itself, so the cast covers the case
    // where the top chrome is the bar.
    if (!top) top = qobject_cast<TopChromeBar*>(root.topChrome());
    ASSERT_NE(top, nullptr);
    // Starting on another article gives the button something to change: the store holds
    // "ref-glossary" when it is first pressed.
    shell().setHelpArticleId("ref-glossary");
    shell().setShown(ShellState::Sheet::showHelp, true);
    settleEventsAndDeletions(3);
    QDialog* dialog = root.sheet(ShellState::Sheet::showHelp);
    auto* window = dialog->findChild<HelpWikiView*>();
    for (int i = 0; i < 2; ++i) {
        // The sheet is closed before the click, so the button has to open it as well as choose
        // home. The old dialog pointer is of no use after this, which is why the sheet and its
        // window are looked up again below.
        shell().setShown(ShellState::Sheet::showHelp, false);
        settleEventsAndDeletions(3);
        QTest::mouseClick(top->helpButton(), Qt::LeftButton);
        settleEventsAndDeletions(3);
        dialog = root.sheet(ShellState::Sheet::showHelp);
        ASSERT_NE(dialog, nullptr);
        window = dialog->findChild<HelpWikiView*>();
        EXPECT_EQ(window->currentArticle()->id, "home");
    }
}

TEST_F(HelpWindowTest, EveryCategoryAndBlockIconResolves) {
    // Icons are named by plain strings, so a misspelt name would still compile; this check finds
    // it.
    for (HelpCategory c : help_category::allCases)
        EXPECT_TRUE(ShellIcons::resolves(help_category::symbol(c).toStdString())) << help_category::symbol(c).toStdString();
    for (const char* symbol : {"magnifyingglass", "xmark.circle.fill", "chevron.right", "xmark", "info.circle.fill",
                               "exclamationmark.triangle.fill"})
        EXPECT_TRUE(ShellIcons::resolves(symbol)) << symbol;
}

TEST_F(HelpWindowTest, EveryArticleDrawsAndAHeadingThatRepeatsTheTitleIsLeftOut) {
    open("home");
    for (const HelpArticle& a : HelpCatalog::articles()) {
        shell().setHelpArticleId(a.id.toStdString());
        settleEventsAndDeletions(3);
        ASSERT_EQ(view->currentArticle()->id, a.id);
        // A first-level heading equal to the title is skipped, as the title would stand there
        // twice. An article of 9 blocks with one such heading must draw 8; a heading with other
        // text still counts as drawn.
        int drawn = 0, h1Repeats = 0, h1Blocks = 0;
        for (const HelpBlock& b : a.blocks) {
            if (auto* h = b.as<HelpBlock::Heading1>()) {
                ++h1Blocks;
                if (h->text == a.title) ++h1Repeats;
            }
        }
        // children() gives direct children alone, so widgets inside a block aren't counted, and
        // the blockId property tells blocks from whatever else the column holds.
        for (QObject* child : view->articleColumn()->children())
            if (child->isWidgetType() && child->property("blockId").isValid()) ++drawn;
        EXPECT_EQ(drawn, a.blocks.size() - h1Repeats) << a.id.toStdString();
        EXPECT_EQ(view->articleColumn()->findChildren<QWidget*>("help.h1").size(), h1Blocks - h1Repeats);
    }
}

TEST_F(HelpWindowTest, EveryArticleRendersWithoutRawMarkupAndNamesOnlyThisBuildsVersion) {
    open("home");
    // What an operator reads: each label's text as drawn (rich text as its plain text) and each chip.
    const auto shownTexts = [&] {
        QStringList out;
        for (QLabel* label : view->articleColumn()->findChildren<QLabel*>()) {
            if (label->textFormat() == Qt::PlainText) {
                out << label->text();
            } else {
                QTextDocument doc;
                doc.setHtml(label->text());
                out << doc.toPlainText();
            }
        }
        for (HelpChip* chip : view->articleColumn()->findChildren<HelpChip*>())
            out << chip->article().title;
        return out;
    };
    // Finds leftover Markdown signs, lower-case tags and entities. "<b>" and "&amp;" match, while
    // "P & S" and "a < b" don't, so ordinary signs in a text are allowed.
    static const QRegularExpression markup(QStringLiteral("\\*\\*|__|`|\\]\\(|</?[a-z]+>|&[a-z]+;"));
    // Takes three numbers joined by dots: "1.2.3" matches and "1.2" doesn't. Any such number in an
    // article has to equal QV_VERSION, so help texts can't use that form for something else.
    static const QRegularExpression version(QStringLiteral("\\b\\d+\\.\\d+\\.\\d+\\b"));
    for (const HelpArticle& a : HelpCatalog::articles()) {
        shell().setHelpArticleId(a.id.toStdString());
        settleEventsAndDeletions(3);
        for (const QString& text : shownTexts()) {
            SCOPED_TRACE(a.id.toStdString() + ": " + text.left(80).toStdString());
            EXPECT_FALSE(markup.match(text).hasMatch());
            EXPECT_FALSE(text.contains(QStringLiteral("disk image"), Qt::CaseInsensitive));
            for (auto it = version.globalMatch(text); it.hasNext();)
                EXPECT_EQ(it.next().captured(), QStringLiteral(QV_VERSION));
        }
    }
    shell().setHelpArticleId("home");
    settleEventsAndDeletions(3);
    // The version is joined in at compile time as a string literal, so this sentence follows the
    // build without an edit to the test.
    EXPECT_TRUE(shownTexts().join(' ').contains(QStringLiteral("This build is " QV_VERSION " Beta.")));
}

TEST_F(HelpWindowTest, PicturesOfTheWindow) {
    for (const char* id : {"home", "keyboard-cheatsheet", "board-page-badges"}) {
        open(std::string(id));
        const QImage image = test::savePng(*view, QStringLiteral("help-%1").arg(id));
        // The image is measured in device pixels: at a ratio of 2 the window of 1040 by 700 gives
        // 2080 by 1400.
        EXPECT_EQ(image.size(), QSize(1040, 700) * image.devicePixelRatio());
        // The whole article column, as it scrolls.
        QWidget* column = view->articleColumn();
        // The column is stretched to its full height so that the picture isn't limited to what the
        // scroll area shows; the size hint stands in when there is no height for the width. The
        // next pass opens a new window, so the forced size doesn't carry over.
        column->resize(column->width(), column->heightForWidth(column->width()) > 0
                                            ? column->heightForWidth(column->width())
                                            : column->sizeHint().height());
        test::savePng(*column, QStringLiteral("help-%1-article").arg(id));
    }
}

} // namespace
} // namespace qv
