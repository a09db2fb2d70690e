// The board in the main window at the sizes operators run it, with the motion switch off and on (each
// animation let run to its end on the real clock): the dock's status line takes the room left, wraps
// onto a second line past it and is cut with "…" past that, its tooltip the whole text, and the device pickers keep their width when "Unsaved" shows; a
// tile with a badge keeps its title, subtitle and length apart; a pad dragged across the grid leaves
// every cell it passed painted as a fresh render paints it. Measured on the pixels the window shows.
#include <QAbstractAnimation>
#include <QComboBox>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <functional>

#include "BoardTestSupport.h"
#include "board/BoardParts.h"
#include "board/grid/PadGridView.h"
#include "board/grid/PadTilePainter.h"
#include "engine/AudioEngine.h"
#include "shell/ShellRoot.h"
#include "shell/dock/TransportDock.h"
#include "shell/theme/PadTileTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/demo/DemoFactory.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/BoardViews.h"

namespace qv {
namespace {

struct Case {
    QSize size;
    bool motion;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.size.width() << "x" << c.size.height() << (c.motion ? " with motion" : "");
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    return std::to_string(info.param.size.width()) + "x" + std::to_string(info.param.size.height()) +
           (info.param.motion ? "_motion" : "_still");
}

int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

/// Pixels of `area` where the two pictures differ by more than anti-aliasing does.
int differing(const QImage& a, const QImage& b, const QRect& area, const std::function<bool(QPoint)>& skip = {}) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((!skip || !skip({x, y})) && colourDistance(a.pixelColor(x, y), b.pixelColor(x, y)) > 30) ++n;
    return n;
}

struct WindowLooks : test::BoardFixture, testing::WithParamInterface<Case> {
    std::unique_ptr<ShellRoot> root;

    void SetUp() override {
        QVMotion::setAnimationsEnabled(GetParam().motion);
        // The device list settles after the start, as it does in a few moments for an operator.
        store();
        ASSERT_TRUE(rig.waitForDeviceList());
        root = openWindow();
        ASSERT_EQ(root->size(), GetParam().size) << "nothing in the window asks for more room";
    }
    void TearDown() override {
        root.reset();
        QVMotion::setAnimationsEnabled(false);
    }

    std::unique_ptr<ShellRoot> openWindow() {
        ShellParts parts;
        addBoardParts(parts, test::padGrid);
        auto window = std::make_unique<ShellRoot>(store(), parts);
        window->resize(GetParam().size);
        window->show();
        letMotionEnd(window.get());
        return window;
    }

    TransportDock* dock() const { return root->findChild<TransportDock*>(); }
    PadGridView* grid() const { return root->findChild<PadGridView*>(); }
    QString tag(const char* what) const {
        return QString("%1_%2x%3%4")
            .arg(what)
            .arg(GetParam().size.width())
            .arg(GetParam().size.height())
            .arg(GetParam().motion ? "_motion" : "");
    }

    /// Settles the store and runs the real clock until no animation of the window is running.
    void letMotionEnd(QWidget* window = nullptr) {
        window = window ? window : root.get();
        QElapsedTimer waited;
        waited.start();
        while (true) {
            settle();
            for (auto* g : window->findChildren<PadGridView*>())
                g->refresh();
            bool running = false;
            for (auto* a : window->findChildren<QAbstractAnimation*>())
                running = running || a->state() == QAbstractAnimation::Running;
            if (!running || waited.elapsed() > 5000) break;
            QTest::qWait(15);
        }
        QApplication::processEvents(); // the last repaint reaches the window's backing store
    }

    /// What the window shows now: its backing store, with whatever earlier paints left in it.
    QImage onScreen() const {
        QApplication::processEvents();
        return root->windowHandle()->screen()->grabWindow(root->winId()).toImage();
    }
    /// The grid's part of a picture of `window` (the test's window by default).
    QImage gridPart(const QImage& picture, QWidget* window = nullptr) const {
        window = window ? window : root.get();
        const QWidget* g = window->findChild<PadGridView*>();
        const double dpr = picture.devicePixelRatio();
        const QRect r(g->mapTo(window, QPoint(0, 0)), g->size());
        return picture.copy(QRect((r.topLeft() * dpr), r.size() * dpr));
    }

    /// The demo pad with this title on the current page.
    int tileOf(const std::string& title) const {
        for (int i = 0; i < grid()->tileCount(); ++i)
            if (grid()->padAt(i).title == title) return i;
        return -1;
    }
    /// Holds the tile for a second of the store's clock: the pad becomes the move source.
    void pickUp(int index) {
        QTest::mousePress(grid(), Qt::LeftButton, {}, grid()->tileRect(index).center().toPoint());
        rig.advance(1.05);
        letMotionEnd();
    }
};

// ---- The status line --------------------------------------------------------------------------------------

/// Pixels of the dock's picture unlike its rail colour: text.
bool ink(const QImage& image, int x, int y) { return colourDistance(image.pixelColor(x, y), QVChrome::rail) > 60; }

TEST_P(WindowLooks, TheStatusLineHasASentencesRoomAndPastItWrapsThenIsCutWithAnEllipsis) {
    TransportDock* d = dock();
    ASSERT_TRUE(d);
    ElidedLabel* status = d->statusLabel();
    store().document().setIsDirty(false);
    letMotionEnd();
    const int broadcastWidth = d->broadcastPicker()->width();
    const int monitorWidth = d->monitorPicker()->width();

    store().document().setIsDirty(true);
    letMotionEnd();
    ASSERT_TRUE(d->unsavedBadge()->isVisible());
    EXPECT_EQ(d->broadcastPicker()->width(), broadcastWidth) << "the badge moves nothing as it comes";
    EXPECT_EQ(d->monitorPicker()->width(), monitorWidth);
    // The pickers (their captions first) give way to the status line's sentence, but only so far.
    for (QComboBox* box : {d->broadcastPicker(), d->monitorPicker()})
        EXPECT_GE(box->width(), 96);
    EXPECT_GE(status->width(), QFontMetrics(status->font()).averageCharWidth() * 40) << "a sentence's room";
    EXPECT_EQ(d->broadcastPicker()->toolTip(), "Broadcast");

    // The longest texts the program says, and a short one.
    d->stop();
    const QString stopAll = QString::fromStdString(store().shell().statusMessage());
    const QStringList texts = {
        stopAll,
        QString::fromStdString("Stock pack " + std::string(DemoFactory::stockPackVersion) + " — Game Day rebuilt"),
        "Couldn’t copy “Crowd Roar Extended Mix.wav” into the library (No space left on device) — the pad is "
        "unchanged",
        "Unsaved work is not being kept: the working draft could not be written (Permission denied)",
        "Renumber stopped · the step repeats numbers — choose another start or step",
        "MOVE · hold 1s, then drag onto another pad — or tap a destination",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        store().shell().setStatusMessage(text.toStdString());
        letMotionEnd();
        EXPECT_EQ(status->toolTip(), text) << "the whole text is the tooltip";
        EXPECT_EQ(status->fullText(), text);
        const QString shown = status->text();
        const QFontMetrics fm(status->font());
        const QRect at(status->mapTo(d, QPoint(0, 0)), status->size());
        const QRect badge(d->unsavedBadge()->mapTo(d, QPoint(0, 0)), d->unsavedBadge()->size());
        const QRect summary(d->summaryLabel()->mapTo(d, QPoint(0, 0)), d->summaryLabel()->size());
        const QRect picker(d->monitorPicker()->mapTo(d, QPoint(0, 0)), d->monitorPicker()->size());
        // The sound summary gives way where the row is short of room.
        const int end = d->summaryLabel()->isVisible() ? summary.left() : d->width();
        EXPECT_GE(at.left(), badge.right()) << "after the badge";
        EXPECT_LE(at.right(), end) << "before the sound summary";
        EXPECT_EQ(d->monitorPicker()->width(), monitorWidth);
        // Past one line's room the text wraps onto a second line, and only what does not fit there is cut.
        const QStringList lines = shown.split('\n');
        ASSERT_LE(lines.size(), 2);
        const QString seen = lines.join(QString()).remove(' ');
        const QString all = QString(text).remove(' ');
        if (std::ceil(QFontMetricsF(status->font()).horizontalAdvance(text)) <= at.width()) {
            EXPECT_EQ(shown, text) << "shown whole on one line where it fits";
        } else if (!status->isElided()) {
            EXPECT_EQ(lines.size(), 2);
            EXPECT_EQ(seen, all) << "wrapped whole";
        } else {
            EXPECT_EQ(lines.size(), 2) << "cut only past its second line";
            ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
            EXPECT_TRUE(all.startsWith(seen.chopped(1))) << shown.toStdString();
            EXPECT_GE(shown.size(), 4) << "at least a few characters";
            EXPECT_LE(badge.left() - picker.right(), 10 + 8 + 10) << "the flexible space is down to its least";
        }

        // On the pixels, line by line (two lines split the label's height at its middle): each line's
        // text lies inside the label, and a cut one ends in the three dots of "…".
        const QImage image = d->grab().toImage();
        ASSERT_EQ(image.devicePixelRatio(), 1.0);
        for (int n = 0; n < int(lines.size()); ++n) {
            SCOPED_TRACE(n);
            const QString& line = lines[n];
            const int bandTop = lines.size() == 1 ? at.top() : n == 0 ? at.top() : at.center().y() + 1;
            const int bandBottom = lines.size() == 1 ? at.bottom() : n == 0 ? at.center().y() : at.bottom();
            int lastInk = -1;
            for (int x = at.left(); x < end; ++x)
                for (int y = bandTop; y <= bandBottom; ++y)
                    if (ink(image, x, y)) lastInk = x;
            ASSERT_GE(lastInk, 0) << "the status is drawn";
            EXPECT_LE(lastInk, at.right()) << "no text beyond the label";
            EXPECT_NEAR(lastInk, at.left() + fm.horizontalAdvance(line), 3) << "the shown line, whole";
            if (n + 1 == int(lines.size()) && status->isElided()) {
                const int from = at.left() + fm.horizontalAdvance(line.chopped(1));
                int runs = 0, top = bandBottom, bottom = bandTop;
                bool inRun = false;
                for (int x = from; x <= lastInk; ++x) {
                    bool any = false;
                    for (int y = bandTop; y <= bandBottom; ++y)
                        if (ink(image, x, y)) {
                            any = true;
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                    runs += any && !inRun ? 1 : 0;
                    inRun = any;
                }
                EXPECT_EQ(runs, 3) << "three dots";
                EXPECT_LE(bottom - top, 3) << "dots on the baseline, no letter";
            }
        }
    }
    store().shell().setStatusMessage(texts[2].toStdString());
    letMotionEnd();
    test::savePng(*root, tag("board_status"));
}

// A warning that stands (a data folder that takes no draft) stays in sight beside the messages that pass,
// whole in its tooltip, and goes when it is taken down.
TEST_P(WindowLooks, AStandingWarningStaysBesideThePassingMessagesUntilItIsTakenDown) {
    TransportDock* d = dock();
    ASSERT_TRUE(d);
    ElidedLabel* standing = d->standingLabel();
    const std::string full =
        "Autosave failed: the disk holding the data folder is full \u2014 unsaved changes are only in memory";
    store().shell().setStandingWarning("autosave", full);
    letMotionEnd();
    ASSERT_TRUE(standing->isVisible());
    EXPECT_EQ(standing->toolTip().toStdString(), full);
    EXPECT_EQ(d->statusLabel()->fullText(), "") << "said once, where it stands";
    store().shell().setStatusMessage("Playing Walk-Up Sting");
    letMotionEnd();
    EXPECT_TRUE(standing->isVisible()) << "a passing message does not hide it";
    EXPECT_EQ(d->statusLabel()->fullText(), "Playing Walk-Up Sting");
    const QRect warning(standing->mapTo(d, QPoint(0, 0)), standing->size());
    const QRect status(d->statusLabel()->mapTo(d, QPoint(0, 0)), d->statusLabel()->size());
    EXPECT_FALSE(warning.intersects(status));
    EXPECT_GE(standing->text().size(), 4) << "a few characters at least, the rest in its tooltip";
    test::savePng(*root, tag("board_standing_warning"));
    store().shell().setStandingWarning("autosave", "");
    letMotionEnd();
    EXPECT_FALSE(standing->isVisible());
    EXPECT_EQ(d->statusLabel()->fullText(), "Playing Walk-Up Sting");
}

// ---- Tiles with a badge -----------------------------------------------------------------------------------

/// Checks that every bright text pixel of the tile drawn at `visual` (the card's rectangle in the grid,
/// scaled as drawn) lies in one of its parts' bands, and that the parts are apart.
void expectTextInItsBands(const QImage& image, const QRectF& visual, const PadTilePainter::CardParts& parts,
                          QSizeF cell) {
    const double s = visual.width() / cell.width();
    const auto band = [&](const QRectF& r) {
        return QRectF(visual.left() + r.left() * s, visual.top() + r.top() * s, r.width() * s, r.height() * s)
            .adjusted(-1, -1, 1, 1);
    };
    ASSERT_FALSE(parts.bottomRow.isEmpty());
    EXPECT_GE(parts.titleLines, 1);
    EXPECT_GE(parts.subtitleLines, 1) << "the board's tiles have room for the subtitle";
    for (const QRectF& r : {parts.title, parts.badge, parts.subtitle})
        EXPECT_FALSE(r.intersects(parts.bottomRow));
    EXPECT_GE(parts.subtitle.top(), std::max(parts.title.bottom(), parts.badge.bottom()));
    const QRectF bands[] = {band(parts.title), band(parts.subtitle), band(parts.bottomRow), band(parts.badge)};
    const double m = PadTileMetrics::contentMargin * s;
    const QRect inner = visual.adjusted(m, m, -m, -m).toRect();
    int stray = 0, text = 0, runs = 0;
    bool inRun = false;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        bool row = false;
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 190 || c.green() < 190 || c.blue() < 190) continue; // not the white of the texts
            ++text;
            row = true;
            const QPointF at(x + 0.5, y + 0.5);
            if (std::none_of(std::begin(bands), std::end(bands), [&](const QRectF& b) { return b.contains(at); }))
                ++stray;
        }
        runs += row && !inRun ? 1 : 0;
        inRun = row;
    }
    EXPECT_GT(text, 60) << "the texts are drawn";
    EXPECT_EQ(stray, 0) << "text outside its own band";
    // Rows of white text, with clear rows between them: each line of the title and the subtitle, and the
    // length's row. Lines printed over each other merge into fewer runs.
    EXPECT_EQ(runs, parts.titleLines + parts.subtitleLines + 1) << "lines run into each other";
}

TEST_P(WindowLooks, ATileWithABadgeKeepsTitleSubtitleAndLengthOnTheirOwnLines) {
    PadGridView* g = grid();
    ASSERT_TRUE(g);
    const int i = tileOf("Strike Whistle");
    ASSERT_GE(i, 0);
    // A name as operators give them, with a subtitle: beside a badge it needs more than one line.
    const std::string title = "Seventh Inning Stretch";
    store().editing().renameButton(g->padAt(i).id, title,
                                   std::string("Organ lead-in while the whole crowd sings along"), false);
    letMotionEnd();
    // Armed: instant play off and the pad selected.
    store().playback().modes().setInstantPlay(false);
    store().playback().setSelectedButtonId(g->padAt(i).id);
    letMotionEnd();
    ASSERT_EQ(g->lookAt(i).badge, "ARMED");
    const PadBoardState board =
        PadBoardState::from(store().playback(), store().view(), store().shell(), store().document());
    const auto armed = PadTilePainter::layoutCard(g->cellSize(), g->padAt(i), g->lookAt(i), board);
    const double room =
        g->cellSize().width() - 2 * PadTileMetrics::contentMargin - armed.badge.width() - PadTileMetrics::rowSpacing;
    EXPECT_GT(QFontMetricsF(QVFonts::system(board.fontSize, QFont::DemiBold))
                  .horizontalAdvance(QString::fromStdString(title)),
              room)
        << "beside the badge the title has no room for one line";
    const QImage shown = gridPart(onScreen());
    expectTextInItsBands(shown, g->tileRect(i), armed, g->cellSize());
    test::savePng(*root, tag("board_armed"));

    // Picked up to move: the "MOVE" badge on a card scaled 1.04 about its centre.
    store().playback().setSelectedButtonId(std::nullopt);
    store().playback().modes().setInstantPlay(true);
    letMotionEnd();
    pickUp(i);
    ASSERT_EQ(store().playback().boardMove().boardMoveSourceId(), g->padAt(i).id);
    ASSERT_EQ(g->lookAt(i).badge, "MOVE");
    const auto moving = PadTilePainter::layoutCard(
        g->cellSize(), g->padAt(i), g->lookAt(i),
        PadBoardState::from(store().playback(), store().view(), store().shell(), store().document()));
    QRectF visual(QPointF(), g->cellSize() * PadTileMetrics::moveSourceScale);
    visual.moveCenter(g->tileRect(i).center());
    expectTextInItsBands(gridPart(onScreen()), visual, moving, g->cellSize());
    QTest::mouseRelease(g, Qt::LeftButton, {}, g->tileRect(i).center().toPoint());
    letMotionEnd();
}

// ---- Dragging a pad ---------------------------------------------------------------------------------------

TEST_P(WindowLooks, APadDraggedAcrossTheGridLeavesEveryCellItPassedPaintedAfresh) {
    PadGridView* g = grid();
    ASSERT_TRUE(g);
    const int from = 0;
    ASSERT_FALSE(g->lookAt(from).isEmptySlot);
    pickUp(from);
    ASSERT_EQ(store().playback().boardMove().boardMoveSourceId(), g->padAt(from).id);

    // Right across three cells and down one, in steps of a third of a cell, as a hand drags.
    const QPointF start = g->tileRect(from).center();
    const QSizeF cell = g->cellSize();
    std::vector<QPointF> path;
    for (int k = 1; k <= 9; ++k)
        path.push_back(start + QPointF(cell.width() * k / 3.0, 0));
    for (int k = 1; k <= 3; ++k)
        path.push_back(path.back() + QPointF(0, cell.height() / 3.0));
    for (const QPointF& at : path) {
        QTest::mouseMove(g, at.toPoint());
        letMotionEnd();
    }
    const QPoint end = path.back().toPoint();
    ASSERT_TRUE(g->pointerAt(from).isMoveDragging);

    // What the window shows is what a whole repaint of the window draws there…
    const QImage screen = gridPart(onScreen());
    const QImage whole = gridPart(root->grab().toImage());
    ASSERT_EQ(screen.size(), whole.size());
    test::savePng(*root, tag("board_moving"));
    screen.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/") + tag("grid_moving_on_screen") + ".png");
    EXPECT_EQ(differing(screen, whole, screen.rect()), 0) << "stale copies of the dragged tile";

    // …and every cell it passed is what a window opened now paints there (the pad at home and under the
    // pointer aside, where the new grid has no drag).
    const auto second = openWindow();
    ASSERT_EQ(second->findChild<PadGridView*>()->size(), g->size());
    const QImage reference = gridPart(second->grab().toImage(), second.get());
    reference.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/") + tag("grid_moving_reference") + ".png");
    const QRectF dragged = g->tileRect(from).translated(QPointF(end) - start);
    const double margin = 14;
    const QRectF home = g->tileRect(from).adjusted(-margin, -margin, margin, margin);
    const QRectF pointer = dragged.adjusted(-margin, -margin, margin, margin);
    EXPECT_EQ(
        differing(screen, reference, screen.rect(), [&](QPoint p) { return home.contains(p) || pointer.contains(p); }),
        0)
        << "a passed cell still shows the dragged tile";

    // Let go where the pointer is: the tile leaves the place it was drawn at.
    QTest::mouseRelease(g, Qt::LeftButton, {}, end);
    letMotionEnd();
    store().playback().boardMove().cancelBoardMoveMode(true);
    letMotionEnd();
    const QImage after = gridPart(onScreen());
    EXPECT_EQ(differing(after, gridPart(root->grab().toImage()), after.rect()), 0) << "nothing left behind";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowLooks,
                         testing::Values(Case{{1280, 800}, false}, Case{{1280, 800}, true}, Case{{1440, 900}, false},
                                         Case{{1440, 900}, true}),
                         caseName);

} // namespace
} // namespace qv
