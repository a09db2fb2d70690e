#include "engine/views/RealWaveformView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

using Peaks = WaveformAnalyzer::Peaks;

const QColor kGround(6, 8, 14);
const QColor kPlayhead(255, 0, 255);
const QColor kMarkIn(255, 220, 0);
const QColor kMarkOut(0, 255, 160);
const QColor kFillOnGround(95, 144, 188); // the 0.88-opaque fill over the ground

void ensureApp() {
    static int argc = 1;
    static char name[] = "qv_engine_views_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// A 10 s file whose peaks swell and fade, so the pictures read as a waveform.
std::shared_ptr<const Peaks> tenSeconds(double windowStart = 0, double windowEnd = 10, int buckets = 2000) {
    auto p = std::make_shared<Peaks>();
    for (int i = 0; i < buckets; ++i) {
        const double u = (i + 0.5) / buckets;
        const auto a = static_cast<float>(std::sin(u * 3.14159265) * (0.6 + 0.4 * std::fabs(std::sin(u * 40))));
        p->max.push_back(a);
        p->min.push_back(-a * 0.8f);
    }
    p->duration = 10;
    p->windowStart = windowStart;
    p->windowEnd = windowEnd;
    return p;
}

std::shared_ptr<const Peaks> fullScale(double windowStart, double windowEnd) {
    auto p = std::make_shared<Peaks>();
    p->max.assign(512, 1.0f);
    p->min.assign(512, -1.0f);
    p->duration = 10;
    p->windowStart = windowStart;
    p->windowEnd = windowEnd;
    return p;
}

// Renders the view as its container would show it and keeps a PNG for looking at.
QImage render(RealWaveformView& view, QSize size, const char* name) {
    ensureApp();
    view.resize(size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    view.render(&image);
    QDir().mkpath(QV_VIEW_IMAGE_DIR);
    image.save(QString(QV_VIEW_IMAGE_DIR) + "/" + QString(name).replace(' ', '-') + ".png");
    return image;
}

double distance(QColor a, QColor b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// Columns of one row whose pixel is nearer to `target` than to the ground.
std::vector<int> columnsOf(const QImage& img, int row, QColor target) {
    std::vector<int> out;
    for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, row);
        if (distance(c, target) < distance(c, kGround)) out.push_back(x);
    }
    return out;
}

// A vertical line centred on x covers the one or two pixel columns next to it, and nothing else.
void expectLineAt(const QImage& img, int row, QColor color, double x) {
    const std::vector<int> cols = columnsOf(img, row, color);
    ASSERT_FALSE(cols.empty()) << "no line near x = " << x;
    for (int c : cols)
        EXPECT_LE(std::fabs(c + 0.5 - x), 1.0) << "column " << c << " for a line at x = " << x;
}

void expectNoLine(const QImage& img, int row, QColor color) { EXPECT_TRUE(columnsOf(img, row, color).empty()); }

RealWaveformView& styled(RealWaveformView& v) {
    v.setPlayheadColor(kPlayhead);
    v.setMarkInColor(kMarkIn);
    v.setMarkOutColor(kMarkOut);
    v.setColor(QColor(255, 140, 0));
    return v;
}

TEST(RealWaveformView, SurfaceSnapsToFourOrEightPoints) {
    EXPECT_EQ(RealWaveformView::surfaceSize({5, 3}, false), QSize(8, 8));
    EXPECT_EQ(RealWaveformView::surfaceSize({5, 3}, true), QSize(8, 8));
    EXPECT_EQ(RealWaveformView::surfaceSize({101, 30}, false), QSize(100, 32));
    EXPECT_EQ(RealWaveformView::surfaceSize({101, 30}, true), QSize(104, 32));
    EXPECT_EQ(RealWaveformView::surfaceSize({402, 98}, false), QSize(404, 100)); // halves away from zero
}

TEST(RealWaveformView, WithoutPeaksOnlyTheGround) {
    ensureApp();
    RealWaveformView view;
    const QImage full = render(view, {200, 60}, "no-peaks");
    EXPECT_EQ(full.pixelColor(100, 15), kGround);
    EXPECT_EQ(full.pixelColor(100, 45), kGround);
    EXPECT_NE(full.pixelColor(100, 30), kGround); // centre line, antialiased over rows 29 and 30
    view.setCheapMode(true);
    const QImage cheap = render(view, {200, 64}, "no-peaks-cheap");
    for (int y = 0; y < cheap.height(); ++y)
        EXPECT_EQ(cheap.pixelColor(100, y), kGround) << y;
}

TEST(RealWaveformView, MarksAndPlayheadOnTheWholeFile) {
    ensureApp();
    RealWaveformView view;
    styled(view).setPeaks(tenSeconds());
    view.setMarkIn(2.0);
    view.setMarkOut(8.0);
    view.setProgress(0.5); // of the marked range: 5 s
    const QImage img = render(view, {400, 100}, "marks-and-playhead");
    const int bottom = 98; // below the waveform's reach
    expectLineAt(img, bottom, kMarkIn, 80);
    expectLineAt(img, bottom, kMarkOut, 320);
    expectLineAt(img, bottom, kPlayhead, 200);
    // The playhead's triangle hangs from the top edge.
    EXPECT_LT(distance(img.pixelColor(198, 3), kPlayhead), 60);
    EXPECT_LT(distance(img.pixelColor(201, 3), kPlayhead), 60);
    // The envelope is drawn in the fill colour at the middle of the file.
    EXPECT_LT(distance(img.pixelColor(150, 35), kFillOnGround), 40);
}

TEST(RealWaveformView, ZoomedViewMapsColumnsToTheVisibleRange) {
    ensureApp();
    RealWaveformView view;
    styled(view).setPeaks(tenSeconds());
    view.setVisibleRange(0.25, 0.5); // 2.5 s … 5 s
    view.setMarkIn(1.0);             // off screen
    view.setProgress(0.3);           // no mark-out: 3 s of the file, 20 % of the width
    const QImage img = render(view, {400, 100}, "zoomed");
    expectNoLine(img, 98, kMarkIn);
    expectLineAt(img, 98, kPlayhead, 80);
}

TEST(RealWaveformView, WindowPeaksOnlyFillTheirColumns) {
    ensureApp();
    RealWaveformView view;
    styled(view).setPeaks(fullScale(4, 6)); // 4 s … 6 s of the 10 s file
    view.setProgress(0);
    const QImage img = render(view, {400, 100}, "window-peaks");
    const std::vector<int> filled = columnsOf(img, 25, kFillOnGround);
    for (int x = 161; x <= 238; ++x)
        EXPECT_NE(std::find(filled.begin(), filled.end(), x), filled.end()) << x;
    for (int x : filled)
        EXPECT_TRUE(x <= 1 || (x >= 159 && x <= 240)) << x; // the playhead is at 0
    expectLineAt(img, 98, kPlayhead, 0);
}

TEST(RealWaveformView, MarkLinesHiddenWhenTheViewIsTheMarkedRange) {
    ensureApp();
    RealWaveformView view;
    styled(view).setPeaks(tenSeconds());
    view.setMarkIn(2.0);
    view.setMarkOut(8.0);
    view.setVisibleRange(0.205, 0.795); // 2.05 s … 7.95 s, within 0.118 s of both marks
    view.setProgress(0.5);
    const QImage img = render(view, {400, 100}, "marked-range");
    expectNoLine(img, 98, kMarkIn);
    expectNoLine(img, 98, kMarkOut);
    expectLineAt(img, 98, kPlayhead, (5.0 - 2.05) / 5.9 * 400);
}

TEST(RealWaveformView, PlayheadPositionRules) {
    ensureApp();
    struct Case {
        const char* name;
        std::optional<double> markIn, markOut;
        double progress;
        double x; // expected on a 400-point surface of the 10 s file
    };
    const std::vector<Case> cases{
        {"mark-out not after mark-in runs over the whole file", 6.0, 4.0, 0.25, 100},
        {"progress above 1 is drawn as 1", std::nullopt, std::nullopt, 1.7, 400},
        {"negative progress is drawn as 0", 2.0, 8.0, -0.5, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealWaveformView view;
        styled(view).setPeaks(tenSeconds());
        view.setMarkIn(c.markIn);
        view.setMarkOut(c.markOut);
        view.setMarkInColor(kGround); // keep the mark lines out of the playhead's way
        view.setMarkOutColor(kGround);
        view.setProgress(c.progress);
        const QImage img = render(view, {400, 100}, c.name);
        const std::vector<int> cols = columnsOf(img, 98, kPlayhead);
        ASSERT_FALSE(cols.empty());
        for (int col : cols)
            EXPECT_LE(std::fabs(col + 0.5 - c.x), 1.0) << col;
    }
}

TEST(RealWaveformView, AMovingPlayheadShowsWhatAFreshViewAtItsPlaceShows) {
    // The playhead is drawn over the kept layer: a view that played on shows no trace of where it was, to
    // the pixel, on a surface that fills the widget and on one centred off its whole points.
    ensureApp();
    for (const QSize size : {QSize(400, 100), QSize(406, 98)}) {
        SCOPED_TRACE(size.width());
        RealWaveformView played, fresh;
        for (RealWaveformView* v : {&played, &fresh}) {
            styled(*v).setPeaks(tenSeconds());
            v->setMarkIn(2.0);
            v->setMarkOut(8.0);
        }
        played.setProgress(0.2);
        (void)render(played, size, "playhead-before");
        played.setProgress(0.7);
        fresh.setProgress(0.7);
        EXPECT_EQ(render(played, size, "playhead-moved"), render(fresh, size, "playhead-fresh"));
    }
}

TEST(RealWaveformView, CheapDrawingIsTheUpperEnvelopeOnly) {
    ensureApp();
    RealWaveformView view;
    styled(view).setPeaks(tenSeconds());
    view.setMarkIn(2.0);
    view.setProgress(0.5);
    view.setCheapMode(true);
    const QImage img = render(view, {404, 100}, "cheap"); // 404 × 100 is snapped to 408 × 104, centred
    expectNoLine(img, 98, kPlayhead);
    expectNoLine(img, 98, kMarkIn);
    // Image column 202 is surface x = 204, halfway between points 31 and 32 of 64 (buckets 983 and 1015);
    // y = mid − max × 0.75 × mid on the 104-point surface, which sits 2 points above the image.
    const auto& mx = view.peaks()->max;
    const double expectedY = 52 - (mx[983] + mx[1015]) / 2 * 0.75 * 52 - 2;
    int brightest = 0;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixelColor(202, y).red() > img.pixelColor(202, brightest).red()) brightest = y;
    EXPECT_GT(img.pixelColor(202, brightest).red(), 60);
    EXPECT_LE(std::fabs(brightest + 0.5 - expectedY), 1.5) << brightest << " vs " << expectedY;
    EXPECT_EQ(img.pixelColor(202, 90), kGround); // nothing under the line
}

TEST(RealWaveformView, DoubleClickActionAndTooltip) {
    ensureApp();
    RealWaveformView view;
    EXPECT_TRUE(view.toolTip().isEmpty());
    int calls = 0;
    view.setOnDoubleClick([&] { ++calls; });
    EXPECT_EQ(view.toolTip(), "Double-click for Waveform Studio");
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&view, &dbl);
    EXPECT_EQ(calls, 1);
    view.setOnDoubleClick(nullptr);
    EXPECT_TRUE(view.toolTip().isEmpty());
}

} // namespace
} // namespace qv
