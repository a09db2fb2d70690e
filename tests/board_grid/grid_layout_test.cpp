// The grid fills its space with the page's cells, holds their size while a layout splitter is dragged,
// and keeps every shown tile's frame in its own coordinates for the move mode's hit tests.
#include "GridTestSupport.h"
#include "shell/theme/TimeText.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"

namespace qv::test {
namespace {

struct GridLayout : GridFixture {
    /// Puts a page of `columns` × `rows` with `pads` pads in front.
    void page(int columns, int rows, int pads) {
        s->document().editShow([&](ShowSet& show) {
            auto& p = show.groups[0].pages[0];
            p.columns = columns;
            p.rows = rows;
            p.buttons.resize(std::size_t(pads));
        });
        settle();
    }
    /// The grid's widget size for a container of `w` × `h` (the 6-point margin on every side).
    static QSize around(double w, double h) { return QSize(int(w) + 12, int(h) + 12); }
};

struct CellCase {
    int columns, rows;
    double w, h, gap;
    double cellW, cellH;
};

TEST_F(GridLayout, CellsFillTheContainerDownToTheSmallestCell) {
    for (const auto& c : {CellCase{6, 8, 600, 400, 4, (600 - 5 * 4) / 6.0, (400 - 7 * 4) / 8.0},
                          CellCase{12, 14, 200, 200, 16, 24, 24}, CellCase{4, 3, 800, 400, 0, 200, 400 / 3.0}}) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " in " << c.w << "x" << c.h);
        s->view().setBoardPadGap(c.gap);
        page(c.columns, c.rows, c.columns * c.rows);
        grid->resize(around(c.w, c.h));
        settle();
        EXPECT_NEAR(grid->cellSize().width(), c.cellW, 1e-9);
        EXPECT_NEAR(grid->cellSize().height(), c.cellH, 1e-9);
        // Top-left stack: the first cell sits at the margin, neighbours one gap apart.
        EXPECT_EQ(grid->tileRect(0).topLeft(), QPointF(6, 6));
        EXPECT_NEAR(grid->tileRect(1).left() - grid->tileRect(0).right(), c.gap, 1e-9);
        EXPECT_NEAR(grid->tileRect(c.columns).top() - grid->tileRect(0).bottom(), c.gap, 1e-9);
    }
    savePng(*grid, "grid_floor_cells");
}

TEST_F(GridLayout, AShortLastRowIsCentredAndSurplusPadsAreNotShown) {
    s->view().setBoardPadGap(4);
    page(4, 2, 7);
    grid->resize(around(400, 200));
    settle();
    ASSERT_EQ(grid->tileCount(), 7);
    const double cell = (400 - 3 * 4) / 4.0;
    // Three cells in the second row, centred under the four of the first.
    const double rowWidth = 3 * cell + 2 * 4;
    EXPECT_NEAR(grid->tileRect(4).left(), 6 + (400 - rowWidth) / 2, 1e-9);
    EXPECT_NEAR(grid->tileRect(6).right(), 6 + (400 + rowWidth) / 2, 1e-9);

    page(2, 1, 5);
    EXPECT_EQ(grid->tileCount(), 2);
    // A page of no columns or rows is laid out as one.
    page(0, -3, 4);
    EXPECT_EQ(grid->tileCount(), 1);
}

TEST_F(GridLayout, TheCellSizeIsHeldWhileALayoutSplitterIsDragged) {
    s->view().setBoardPadGap(4);
    grid->resize(around(400, 300));
    settle();
    const QSizeF before = grid->cellSize();

    s->view().setLayoutDragging(true);
    grid->resize(around(300, 200));
    settle();
    EXPECT_EQ(grid->cellSize(), before) << "tiles keep their size while the container follows the splitter";
    s->view().setBoardPadGap(10);
    settle();
    EXPECT_EQ(grid->cellSize(), before);
    EXPECT_NEAR(grid->tileRect(1).left() - grid->tileRect(0).right(), 10, 1e-9) << "spacing changes at once";

    s->view().setLayoutDragging(false);
    settle();
    EXPECT_NEAR(grid->cellSize().width(), (300 - 3 * 10) / 4.0, 1e-9);
    EXPECT_NEAR(grid->cellSize().height(), (200 - 2 * 10) / 3.0, 1e-9);
}

TEST_F(GridLayout, FramesOfTheShownTilesAreTheGridsOwnWhereverItSits) {
    // Inside a window, offset from its corner: the frames are still in the grid's own coordinates.
    QWidget window;
    window.resize(900, 500);
    grid->setParent(&window);
    grid->move(40, 30);
    grid->resize(around(400, 300));
    window.show();
    settle();
    const auto& page0 = s->document().currentPage();
    for (int i = 0; i < grid->tileCount(); ++i) {
        const auto id = page0.buttons[std::size_t(i)].id;
        EXPECT_EQ(grid->moveTargets().padAt(grid->tileRect(i).center(), std::nullopt), id);
    }
    EXPECT_EQ(grid->moveTargets().padAt(QPointF(3, 3), std::nullopt), std::nullopt);

    // A new page replaces the frames: the old page's pads drop out.
    const Uuid old = page0.buttons[0].id;
    s->document().editShow([&](ShowSet& show) {
        SoundPage other;
        other.columns = 2;
        other.rows = 1;
        other.ensureCapacity();
        show.groups[0].pages.push_back(other);
        show.groups[0].selectedPageIndex = 1;
    });
    settle();
    ASSERT_EQ(grid->tileCount(), 2);
    EXPECT_NE(grid->moveTargets().padAt(grid->tileRect(0).center(), std::nullopt), old);
    EXPECT_EQ(grid->moveTargets().padAt(grid->tileRect(0).center(), std::nullopt),
              s->document().currentPage().buttons[0].id);
    grid->setParent(nullptr);
}

TEST(GridTimeText, ClockTextsOfLengths) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, std::string>> cases{
        {0, "00:00"},       {4.4, "00:04"},      {0.5, "00:01"},          {65, "01:05"},         {3599.4, "59:59"},
        {3599.49, "59:59"}, {3599.5, "1:00:00"}, {36000, "10:00:00"},     {360000, "100:00:00"}, {-3, "00:00"},
        {-0.4, "00:00"},    {-0.0, "00:00"},     {std::nan(""), "00:00"}, {inf, "00:00"},        {-inf, "00:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatTime(seconds), text) << seconds;
    EXPECT_FALSE(formatTime(1e300).empty()) << "beyond a 64-bit second count the call still answers";
}

} // namespace
} // namespace qv::test
