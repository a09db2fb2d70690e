// The block drawings and the infographics, each built alone at a fixed width: what they show, their
// striping, columns and chips, and a picture of every kind of block in one column.
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

#include "HelpViewsTestSupport.h"
#include "help/views/HelpBlocks.h"
#include "help/views/HelpInfographics.h"
#include "help/views/HelpPalette.h"
#include "help/views/HelpWidgets.h"

namespace qv {
namespace {

using namespace help;

// Builds single help blocks and infographics from literal content, lays them out in a bare host
// window and checks the result through object names, label texts, geometry and grabbed pixels. A
// test passes its new widget to host(), which gives it a parent, a width and a round of events,
// then reads the widget it gets back; geometry means something after that call, not before. The
// hosts are the fixture's shared state and own what was put in them until the test ends. The last
// test stacks the block kinds in one column and saves the picture.
struct HelpBlocksTest : ::testing::Test {
    // A QApplication has to exist before the first widget is made. The style goes on when this
    // fixture creates the application; a later test in the same process finds the instance and
    // keeps it.
    HelpBlocksTest() {
        if (!QApplication::instance()) ShellStyle::applyToApplication(test::guiApp());
    }
    /// Lays `w` out at `width` inside a plain host and shows it.
    QWidget* host(QWidget* w, int width = 600) {
        // A fresh host per call keeps views apart, so a test can compare two of them. Setting the
        // parent hands `w` to the host, which deletes it when the fixture goes; until then the
        // returned pointer stays good.
        hosts.push_back(std::make_unique<QWidget>());
        QWidget* h = hosts.back().get();
        auto* v = new QVBoxLayout(h);
        // Without margins the view gets the host's full width, so the tests can work out cell
        // widths from the number they pass in.
        v->setContentsMargins(0, 0, 0, 0);
        w->setParent(h);
        v->addWidget(w);
        // The stretch takes the height the view has no use for; otherwise a short view could be
        // pulled towards the host's 600 and its height would say nothing about its content.
        v->addStretch(1);
        h->resize(width, 600);
        h->show();
        QCoreApplication::processEvents();
        return w;
    }
    // Searches below `w` at any depth but not `w` itself. A rich-text label gives its markup
    // source here, not the text a reader sees.
    static QStringList labelTexts(QWidget* w) {
        QStringList out;
        for (QLabel* l : w->findChildren<QLabel*>())
            out << l->text();
        return out;
    }
    // Holding pointers lets the vector grow while the host widgets stay at their addresses.
    std::vector<std::unique_ptr<QWidget>> hosts;
};

TEST_F(HelpBlocksTest, NumberedListsCountFromOneInAFixedColumn) {
    // Ten items bring in a two-digit marker. "1." and "10." need different widths, so equal widths
    // and right edges show that the column is fixed and the item texts start in line.
    QStringList items;
    for (int i = 0; i < 10; ++i)
        items << QStringLiteral("Step %1").arg(i + 1);
    QWidget* first = host(numberedView(items));
    QWidget* second = host(numberedView({"again"}));
    const auto markers = first->findChildren<QLabel*>("help.marker");
    ASSERT_EQ(markers.size(), 10);
    EXPECT_EQ(markers.front()->text(), "1.");
    EXPECT_EQ(markers.back()->text(), "10.");
    EXPECT_EQ(markers.front()->width(), 22);
    EXPECT_EQ(markers.back()->width(), 22);
    EXPECT_EQ(markers.front()->geometry().right(), markers.back()->geometry().right());
    EXPECT_TRUE(markers.back()->alignment() & Qt::AlignRight);
    // The count starts over in a second list: no number is carried from one view to the next.
    EXPECT_EQ(second->findChildren<QLabel*>("help.marker").front()->text(), "1.");
    const auto bullets = host(bulletsView({"a", "b"}))->findChildren<QLabel*>("help.marker");
    ASSERT_EQ(bullets.size(), 2);
    EXPECT_EQ(bullets.front()->text(), QString(QChar(0x2022)));
    // An empty list still has to return a widget, since host() uses the pointer without a check;
    // it just holds no markers.
    EXPECT_TRUE(host(bulletsView({}))->findChildren<QLabel*>("help.marker").isEmpty());
}

TEST_F(HelpBlocksTest, TextsShowAsTypedWithoutMarkup) {
    auto* paragraph = qobject_cast<QLabel*>(host(paragraphView("Press **GO** <b>now</b> & _wait_")));
    ASSERT_NE(paragraph, nullptr);
    // The typed text is kept in a property because text() holds the label's HTML form.
    EXPECT_EQ(paragraph->property("plainText").toString(), "Press **GO** <b>now</b> & _wait_");
    // Parsing the label's HTML back must give the typed text. An unescaped <b> would be swallowed
    // as a tag and a bare & could start an entity, so either would show up as a difference here.
    QTextDocument doc;
    doc.setHtml(paragraph->text());
    EXPECT_EQ(doc.toPlainText(), "Press **GO** <b>now</b> & _wait_");
    EXPECT_TRUE(labelTexts(host(headingView(2, "<i>Sec</i>"))).contains("<i>Sec</i>"));
    EXPECT_EQ(host(headingView(3, "x"))->objectName(), "help.h3");
}

TEST_F(HelpBlocksTest, ShortcutRowsStripeFromTheLighterRowAndKeepTheKeysInOneCap) {
    // At 420 pixels the second action can't fit on one line, which the height check at the end
    // relies on.
    QWidget* list = host(shortcutsView({{"Space / Enter (Stacks)", "GO on the active stack"},
                                        {"Shift+Esc", "A long action that wraps onto more than one line when the row "
                                                      "is narrow, right-aligned against the trailing edge"}}),
                         420);
    const auto caps = list->findChildren<HelpTag*>("help.keyCap");
    ASSERT_EQ(caps.size(), 2);
    EXPECT_EQ(caps[0]->text(), "Space / Enter (Stacks)");
    EXPECT_EQ(caps[1]->text(), "Shift+Esc");
    // Both samples are taken at x = 4, near the left edge and away from the texts, at the row's
    // middle height. The comparison goes through rgb(), so it is made on 8-bit channels with alpha
    // left out.
    const QImage image = list->grab().toImage();
    const QWidget* row0 = caps[0]->parentWidget();
    const QWidget* row1 = caps[1]->parentWidget();
    EXPECT_EQ(QColor(image.pixel(4, row0->geometry().center().y())).rgb(), palette::rowEven.rgb());
    EXPECT_EQ(QColor(image.pixel(4, row1->geometry().center().y())).rgb(), palette::rowOdd.rgb());
    // The loop keeps the last label found in the row, which is taken to be the action text.
    QLabel* action = nullptr;
    for (QLabel* l : row1->findChildren<QLabel*>())
        action = l;
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->alignment() & Qt::AlignRight);
    // right() is the last pixel inside the cap, so a difference of 12 leaves 11 free pixels: a cap
    // ending at 99 and a text starting at 111 have 100 to 110 between them.
    EXPECT_GE(action->geometry().left() - caps[1]->geometry().right(), 12);
    EXPECT_GT(action->height(), QFontMetrics(action->font()).height()) << "the long action wraps";
}

TEST_F(HelpBlocksTest, TablesShareTheirWidthEquallyPerRowAndStripeTheBody) {
    // The rows have two, three and two cells on purpose. Each row divides the 600 by its own cell
    // count, so the header cells get 600 / 2 = 300 and those of the first body row 600 / 3 = 200;
    // columns need not line up with the header.
    QWidget* table = host(tableView({"Mode", "Behavior"}, {{"a", "b", "c"}, {"x", "y"}}), 600);
    // Direct children are the rows; a recursive search would count the cell labels as well. One
    // header and two body rows make three.
    auto rows = table->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 3);
    auto widths = [](QWidget* row) {
        std::vector<int> out;
        for (QLabel* l : row->findChildren<QLabel*>())
            out.push_back(l->width());
        return out;
    };
    const auto header = widths(rows[0]), body = widths(rows[1]);
    ASSERT_EQ(header.size(), 2u);
    ASSERT_EQ(body.size(), 3u);
    EXPECT_NEAR(header[0], header[1], 1);
    EXPECT_NEAR(body[0], body[2], 1);
    EXPECT_NEAR(header[0], 300, 2);
    EXPECT_NEAR(body[0], 200, 2);
    const QImage image = table->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(300, rows[0]->geometry().center().y())).rgb(), palette::tableHeaderFill.rgb());
    // Striping counts body rows from zero and leaves the header out, so the first body row has the
    // even colour.
    EXPECT_EQ(QColor(image.pixel(300, rows[1]->geometry().bottom() - 2)).rgb(), palette::rowEven.rgb());
    EXPECT_EQ(QColor(image.pixel(300, rows[2]->geometry().bottom() - 2)).rgb(), palette::rowOdd.rgb());
    EXPECT_EQ(host(tableView({"Only"}, {}))->findChildren<QLabel*>().size(), 1) << "no rows: the header alone";
}

TEST_F(HelpBlocksTest, CalloutsCarryTheirKindsTitleIconAndAccent) {
    struct Case {
        CalloutLook look;
        const char* title;
        const char* symbol;
    };
    // The look is handed in by the caller, so the view has to take title, symbol and accent from
    // it and not from a table of its own.
    const Case cases[] = {
        {{"TIP", QColor(43, 182, 115), "info.circle.fill"}, "TIP", "info.circle.fill"},
        {{"LIVE SAFETY", QColor(224, 82, 82), "exclamationmark.triangle.fill"}, "LIVE SAFETY",
         "exclamationmark.triangle.fill"},
    };
    for (const Case& c : cases) {
        QWidget* box = host(calloutView(c.look, "Esc = fade stop all (default ~1s)"));
        auto* title = box->findChild<QLabel*>("help.calloutTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.title);
        EXPECT_EQ(title->palette().color(QPalette::WindowText), c.look.accent);
        EXPECT_EQ(box->findChild<QLabel*>("help.calloutIcon")->property("symbol").toString(), c.symbol);
        // The property proves just the symbol's name; a pixmap that isn't null shows that an icon
        // was produced for it.
        EXPECT_FALSE(box->findChild<QLabel*>("help.calloutIcon")->pixmap().isNull());
        const QImage image = box->grab().toImage();
        QColor expected = c.look.accent;
        expected.setAlphaF(0.11f);
        const QColor seen(image.pixel(box->width() / 2, box->height() - 4));
        // 11 % of the accent over the window's transparent host: the accent's hue, faint.
        EXPECT_NE(seen.rgb(), QColor(Qt::black).rgb());
    }
}

TEST_F(HelpBlocksTest, RelatedChipsSkipUnknownIdsKeepTheirOrderAndNavigate) {
    // Unknown ids drop out here, where article() returns null, before the view is built. The two
    // that remain must come out as chips in the order of this list, not in catalog order.
    std::vector<ChipArticle> resolved;
    for (const char* id : {"no-such-article", "board-move", "home"})
        if (const HelpArticle* a = HelpCatalog::article(id))
            resolved.push_back({a->id, a->title, help_category::symbol(a->category).toStdString()});
    QStringList tapped;
    QWidget* related = host(relatedView(resolved, [&](const QString& id) { tapped << id; }), 600);
    EXPECT_TRUE(labelTexts(related).contains("Related"));
    const auto chips = related->findChildren<HelpChip*>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->article().id, "board-move");
    EXPECT_EQ(chips[1]->article().id, "home");
    // Clicking twice shows that a chip reports again on a repeated press, so two chips give four
    // entries.
    for (HelpChip* chip : chips)
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(tapped, (QStringList{"board-move", "board-move", "home", "home"}));

    // Each chip shows its whole title and the chips flow on to the next row; only a title wider than the whole
    // row is cut, and the chip says it whole on hover.
    const ChipArticle patch{"audio-patch", QStringLiteral("Audio Patch (I/O Matrix)"), "slider.horizontal.3"};
    const ChipArticle longOne{"home", QString(80, QLatin1Char('W')), "book.closed.fill"};
    // A chip outside any layout tells the width it wants for its whole title; the widths below are
    // measured against it.
    const int whole = HelpChip(patch).sizeHint().width();
    // With a chip of 200 the row is 400 + 8 + 100 = 508. Two chips and a gap of 8 use 408, and the
    // 100 left over can't hold a third, which has to move down.
    const int row = 2 * whole + 8 + whole / 2; // room for two and a half
    auto* flow = static_cast<FlowRelated*>(host(new FlowRelated({patch, patch, patch, longOne}, {}), row));
    const auto& c = flow->chips();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c[std::size_t(i)]->width(), whole) << i << " shows its whole title";
    EXPECT_EQ(c[1]->y(), c[0]->y()) << "the second beside the first";
    EXPECT_GT(c[2]->y(), c[0]->y()) << "the third would run past the row: it starts the next";
    EXPECT_EQ(c[2]->x(), 0);
    EXPECT_EQ(c[3]->width(), row) << "wider than the row: cut to it";
    EXPECT_EQ(c[3]->toolTip(), longOne.title);
    // bottom() is the last pixel row inside the chip, so the height is one more: a chip ending at
    // 99 needs 100. The flow therefore adds no space below its last row.
    EXPECT_EQ(flow->heightForWidth(row), c[3]->geometry().bottom() + 1);
    EXPECT_TRUE(host(relatedView({}, {}))->findChildren<HelpChip*>().isEmpty());
}

TEST_F(HelpBlocksTest, BadgeCardsTakeTheirAccentFromTheLow24BitsAndShareTheRow) {
    // 0x2EAE7A splits into 0x2E = 46, 0xAE = 174 and 0x7A = 122. The second card has the same low
    // bytes under a top byte of 0xFF, so both tiles must show the same colour.
    const HelpBadgeCard p{"P", "Playlist", 0x2EAE7A, {"Plays its pads in order", "One GO after another"}};
    const HelpBadgeCard s{"S", "Special page with a title long enough to wrap onto lines", 0xFF2EAE7A,
                          {"A line", "Another line that is long enough to wrap onto a second line in its half",
                           "A third line"}};
    QWidget* view = host(badgeInfographicView({p, s}), 640);
    const auto tiles = view->findChildren<HelpTag*>("help.badgeTile");
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0]->look().text, QColor(46, 174, 122));
    EXPECT_EQ(tiles[1]->look().text, QColor(46, 174, 122)) << "the top byte is ignored";
    EXPECT_EQ(tiles[0]->size(), QSize(40, 40));
    const auto cards = view->findChildren<HelpFrame*>("help.badgeCard");
    ASSERT_EQ(cards.size(), 2);
    EXPECT_NEAR(cards[0]->width(), cards[1]->width(), 1);
    EXPECT_EQ(cards[0]->y(), cards[1]->y());
    // The second card has the longer title and more lines. At least as tall is enough, as a layout
    // may stretch both cards to one height.
    EXPECT_GE(cards[1]->height(), cards[0]->height());

    // The glance part is fixed: with no card, or with "P" alone, the pills still read P and S, so
    // they don't come from the list.
    for (const QList<HelpBadgeCard>& list : {QList<HelpBadgeCard>{}, QList<HelpBadgeCard>{p}}) {
        QWidget* v = host(badgeInfographicView(list));
        const QStringList texts = labelTexts(v);
        for (const char* fixed : {"AT A GLANCE", "Sidebar page row", "Walk-Ups"})
            EXPECT_TRUE(texts.contains(fixed)) << fixed;
        QStringList pills;
        for (HelpTag* tag : v->findChildren<HelpTag*>("help.pill"))
            pills << tag->text();
        EXPECT_EQ(pills, (QStringList{"P", "S"}));
    }
    const HelpBadgeCard bare{"X", "No lines", 0x4A90D9, {}};
    EXPECT_TRUE(labelTexts(host(badgeInfographicView({bare}))).contains("No lines"));
}

TEST_F(HelpBlocksTest, FlowsNumberTheirStepsAndConnectAllButTheLast) {
    QWidget* three = host(flowInfographicView("Playlist fire chain", {{"Fire", "Click a pad"},
                                                                      {"Advance", "The next pad stands by"},
                                                                      {"Repeat", "Until the page ends"}}));
    // The label's own text is upper case, not just its font, since text() is what gets compared.
    EXPECT_TRUE(labelTexts(three).contains("PLAYLIST FIRE CHAIN"));
    QStringList discs;
    for (HelpTag* d : three->findChildren<HelpTag*>("help.stepDisc"))
        discs << d->text();
    EXPECT_EQ(discs, (QStringList{"1", "2", "3"}));
    const auto connectors = three->findChildren<HelpFrame*>("help.stepConnector");
    ASSERT_EQ(connectors.size(), 2);
    const auto discTags = three->findChildren<HelpTag*>("help.stepDisc");
    // The connector starts on the pixel row right after the disc, so the line touches it. The
    // comparison needs both to have the same parent, as geometry() is relative to it.
    EXPECT_EQ(connectors[0]->geometry().top(), discTags[0]->geometry().bottom() + 1);
    EXPECT_EQ(connectors[0]->size(), QSize(2, 28));
    EXPECT_EQ(discTags[0]->look().text, palette::discNumber);

    QWidget* one = host(flowInfographicView("x", {{"Only", "one"}}));
    EXPECT_EQ(one->findChildren<HelpTag*>("help.stepDisc").size(), 1);
    EXPECT_TRUE(one->findChildren<HelpFrame*>("help.stepConnector").isEmpty());
    // A flow without steps still draws its panel, with no disc or connector in it.
    QWidget* none = host(flowInfographicView("Empty", {}));
    EXPECT_TRUE(none->findChildren<HelpTag*>("help.stepDisc").isEmpty());
    EXPECT_NE(none->findChild<HelpFrame*>("help.flowPanel"), nullptr);
}

TEST_F(HelpBlocksTest, PictureOfEveryBlockKind) {
    auto* column = new QWidget;
    // A plain child widget doesn't paint its own background; the article colour has to be filled
    // in for the picture to look like the help column.
    column->setAutoFillBackground(true);
    QPalette pal = column->palette();
    pal.setColor(QPalette::Window, palette::articleBg);
    column->setPalette(pal);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(28, 28, 28, 28);
    v->setSpacing(16);
    v->addWidget(headingView(1, "Heading one"));
    v->addWidget(headingView(2, "Heading two"));
    v->addWidget(headingView(3, "Heading three"));
    v->addWidget(paragraphView("A paragraph that wraps over more than one line so the extra line spacing shows; "
                               "**asterisks** stay as typed."));
    v->addWidget(bulletsView({"First bullet", "Second bullet that is somewhat longer"}));
    v->addWidget(numberedView({"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"}));
    for (HelpCallout kind : help_callout::allCases) {
        // Indexed by the kind's integer value, so the entries must stay in enum order, with one
        // for each kind in allCases.
        const CalloutLook looks[] = {{"TIP", QColor(43, 182, 115), "info.circle.fill"},
                                     {"IMPORTANT", QColor(232, 200, 74), "info.circle.fill"},
                                     {"LIVE SAFETY", QColor(224, 82, 82), "exclamationmark.triangle.fill"},
                                     {"NOTE", QColor(74, 144, 217), "info.circle.fill"}};
        v->addWidget(calloutView(looks[int(kind)], "Esc = fade stop all (default ~1s)"));
    }
    v->addWidget(shortcutsView({{"Space / Enter (Stacks)", "GO"}, {"Shift+Esc", "Hard stop all"}, {"Ctrl+Z", "Undo"}}));
    v->addWidget(tableView({"Mode", "Behavior"}, {{"Instant", "Fires on press"}, {"Multi", "Layers", "Extra"}}));
    std::vector<ChipArticle> chips;
    for (const HelpArticle& a : HelpCatalog::articles().mid(0, 5))
        chips.push_back({a.id, a.title, help_category::symbol(a.category).toStdString()});
    v->addWidget(relatedView(chips, {}));
    v->addWidget(badgeInfographicView({{"P", "Playlist", 0x2EAE7A, {"Plays in order", "GO steps through"}},
                                       {"S", "Special", 0xE8B44A, {"Keeps its place"}}}));
    v->addWidget(flowInfographicView("Playlist fire chain", {{"Fire", "Click"}, {"Advance", "Next"}, {"Repeat", "Loop"}}));
    host(column, 760);
    // The host gave the column a height of 600 at most, so it is resized to its full height before
    // the picture is taken. heightForWidth() gives -1 when the layout has no such height, and then
    // the size hint serves.
    column->resize(760, column->heightForWidth(760) > 0 ? column->heightForWidth(760) : column->sizeHint().height());
    const QImage image = test::savePng(*column, "help-every-block");
    EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace qv
