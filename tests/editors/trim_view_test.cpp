// The trim editor's widget: real mouse, wheel and pinch events into the editor, what reaches the embedder,
// the debounced and numbered loading of finer peaks, the cursors, and pictures of what it draws. A 10 s
// file on a 1000 × 100 view: at zoom 1 one second is 100 points; level 1 sits at y 10, level 0 at y 92.
#include <QDir>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPromise>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "editors/trim/TrimEditorView.h"
#include "TrimFixtures.h"
#include "shell/theme/QVMotion.h"
#include "shell/widgets/MiniDawCursors.h"
#include "store/core/LiveSound.h"
#include "support/GuiApp.h"
#include "support/IdleLiveSound.h"
#include "support/ViewImages.h"

using namespace qv;
using qv::test::marks;
using qv::test::pt;
using Kind = TrimEditorCore::Target::Kind;
using Mode = TrimEditorView::EditMode;

namespace {

// The sound as the editor reads it, with window-peak answers that the test gives when and in which order
// it likes.
class FakeLiveSound final : public test::IdleLiveSound {
public:
    struct Window {
        std::string path;
        double start, end, pixelWidth;
        int quality;
        bool normalize;
        std::shared_ptr<QPromise<WaveformPeaksPtr>> answer;
    };
    mutable std::vector<Window> windows;

    QFuture<WaveformPeaksPtr> peaksWindow(const std::string& path, double start, double end, double pixelWidth,
                                          int quality, bool normalize) const override {
        auto answer = std::make_shared<QPromise<WaveformPeaksPtr>>();
        answer->start();
        windows.push_back({path, start, end, pixelWidth, quality, normalize, answer});
        return answer->future();
    }

    void answer(std::size_t i, WaveformPeaksPtr peaks) {
        windows[i].answer->addResult(std::move(peaks));
        windows[i].answer->finish();
    }
};

// A waveform with some shape: a swell, a gap and a burst, as peaks over start…end of a `duration` file.
WaveformPeaksPtr wavePeaks(double duration, int buckets, double start = 0, double end = 0) {
    auto p = std::make_shared<WaveformPeaks>();
    p->duration = duration;
    p->path = "/show/take.wav";
    p->windowStart = start;
    p->windowEnd = end;
    const double from = end > start ? start : 0;
    const double to = end > start ? end : duration;
    for (int i = 0; i < buckets; ++i) {
        const double t = from + (to - from) * (i + 0.5) / buckets;
        const double body = std::min(1.0, t / 2) * (t > 6 && t < 6.6 ? 0.05 : 1);
        const double a = std::clamp(body * (0.45 + 0.35 * std::sin(t * 9.0) * std::sin(t * 1.3) +
                                            0.15 * std::sin(t * 157.0)),
                                    0.02, 1.0);
        p->max.push_back(float(a));
        p->min.push_back(float(-a * 0.92));
    }
    return p;
}

// Places the next QTest press `ms` after the last release (QTest itself keeps presses 0.5 s apart so that
// the desktop never sees a double click).
void nextPressAfter(int ms) { QTest::lastMouseTimestamp += ms - 1 - QTest::mouseDoubleClickInterval; }

void hover(QWidget& w, QPointF at) {
    QMouseEvent e(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void wheel(QWidget& w, QPoint pixel, QPoint angle, Qt::KeyboardModifiers mods = {}) {
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QWheelEvent e(at, w.mapToGlobal(at), pixel, angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
    EXPECT_TRUE(e.isAccepted()) << "the editor keeps its wheel events from enclosing scroll areas";
}

void gesture(QWidget& w, Qt::NativeGestureType type, double value = 0) {
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, w.mapToGlobal(at), value, {});
    QApplication::sendEvent(&w, &e);
}

void pinch(QWidget& w, std::initializer_list<double> deltas) {
    gesture(w, Qt::BeginNativeGesture);
    for (double d : deltas)
        gesture(w, Qt::ZoomNativeGesture, d);
    gesture(w, Qt::EndNativeGesture);
}

bool sameCursor(const QCursor& a, const QCursor& b) {
    if (a.shape() != b.shape()) return false;
    return a.shape() != Qt::BitmapCursor || a.pixmap().toImage() == b.pixmap().toImage();
}

class TrimView : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApp();
        QVMotion::setAnimationsEnabled(true); // as operators run the program
        view = std::make_unique<TrimEditorView>(live);
        view->setDelay([this](double s, std::function<void()> work) { delayed.push_back({s, std::move(work)}); });
        view->setOnEdited([this](const TrimValues& v) { edits.push_back(v); });
        view->resize(1000, 100);
        view->setDuration(10);
        view->setFilePath("/show/take.wav");
        view->setPeaks(wavePeaks(10, 1000)); // one bucket per point at zoom 1
        view->show();
        delayed.clear();
    }

    void open(TrimValues v, Mode mode) {
        view->setValues(v);
        view->setMode(mode);
        edits.clear();
    }

    // Runs the debounced requests that are due, as the timer would.
    void runDelayed() {
        auto due = std::move(delayed);
        delayed.clear();
        for (auto& d : due)
            d.work();
    }

    void drag(QPoint from, std::initializer_list<QPoint> via, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(view.get(), Qt::LeftButton, mods, from);
        for (QPoint p : via)
            QTest::mouseMove(view.get(), p);
        QTest::mouseRelease(view.get(), Qt::LeftButton, mods, via.size() ? *(via.end() - 1) : from);
    }

    FakeLiveSound live;
    std::unique_ptr<TrimEditorView> view;
    std::vector<TrimValues> edits;
    struct Delayed {
        double seconds;
        std::function<void()> work;
    };
    std::vector<Delayed> delayed;
};

} // namespace

TEST_F(TrimView, DraggingAMarkWritesEveryStepAndAnEchoDoesNotCallBack) {
    open(marks(1, 9), Mode::marks);
    drag({100, 50}, {{200, 50}, {300, 50}, {950, 50}});
    ASSERT_EQ(edits.size(), 3u) << "the press lands on the mark itself and changes nothing";
    EXPECT_DOUBLE_EQ(edits[0].markIn, 2);
    EXPECT_DOUBLE_EQ(edits[1].markIn, 3);
    EXPECT_NEAR(edits[2].markIn, 8.98, 1e-12) << "stops 0.02 s before the mark out";
    EXPECT_EQ(view->values(), edits.back());

    view->setValues(edits.back()); // the embedder's echo
    view->setValues(marks(2, 8));
    EXPECT_EQ(edits.size(), 3u);

    // A plain click in marks mode moves the nearer mark there; the mark out wins a tie.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {500, 50});
    ASSERT_EQ(edits.size(), 4u);
    EXPECT_EQ(edits.back().markOut, 5);
    EXPECT_EQ(edits.back().markIn, 2);
}

// The fault mended: a click on a fade handle must not rebuild the envelope and drop hand-drawn points.
TEST_F(TrimView, AFadeHandleActsOnlyOnceItMovesAndShowsTheFadeCursor) {
    TrimValues v = marks(1, 9);
    v.volumeEnvelope = std::vector{pt(1, 1), pt(5, 0.5), pt(9, 1)};
    open(v, Mode::fades);

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {105, 5});
    QTest::mousePress(view.get(), Qt::LeftButton, {}, {105, 5});
    QTest::mouseMove(view.get(), {107, 5});
    EXPECT_TRUE(edits.empty()) << "a click, and a tremor under 3 points, keep the drawn points";
    EXPECT_TRUE(sameCursor(view->cursor(), MiniDawCursors::fadeIn()));

    QTest::mouseMove(view.get(), {155, 5});
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {155, 5});
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_NEAR(edits[0].fadeIn, 0.5, 1e-12);
    ASSERT_TRUE(edits[0].volumeEnvelope);
    EXPECT_EQ(edits[0].volumeEnvelope->size(), 3u) << "rebuilt from the fades: mark in, knee, mark out";
    EXPECT_TRUE(sameCursor(view->cursor(), MiniDawCursors::fadeIn())) << "released over the knee it grabbed";

    hover(*view, {500, 60});
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    hover(*view, {893, 8}); // the fade-out corner
    EXPECT_TRUE(sameCursor(view->cursor(), MiniDawCursors::fadeOut()));
    view->setMode(Mode::marks);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor) << "a mode change forgets the hover";

    // Released away from every handle, the fade-out drag gives the arrow back.
    view->setMode(Mode::fades);
    drag({895, 5}, {{850, 5}, {850, 60}});
    EXPECT_NEAR(view->values().fadeOut, 0.45, 1e-9) << "dragging left lengthens the fade out";
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TrimView, EnvelopePointsAreAddedByTheEditorsOwnDoubleTapMovedAndAltClickedAway) {
    open(marks(1, 9), Mode::fades);
    const double level50 = 1 - 40.0 / 82;
    int handOvers = 0;
    view->setOnDoubleTap([&] { ++handOvers; });

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {500, 50});
    ASSERT_EQ(edits.size(), 1u) << "a press on empty ground writes the fades as points";
    EXPECT_EQ(edits[0].volumeEnvelope->size(), 2u);

    // The desktop's double click half a second later is no double tap by the editor's rule.
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, {502, 50});
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {502, 50});
    EXPECT_EQ(view->values().volumeEnvelope->size(), 2u);
    EXPECT_EQ(handOvers, 0);

    // 0.3 s and 3 points after the last tap: one point at the press.
    nextPressAfter(300);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, {505, 50});
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {505, 50});
    ASSERT_EQ(view->values().volumeEnvelope->size(), 3u);
    EXPECT_NEAR((*view->values().volumeEnvelope)[1].time, 5.05, 1e-9);
    EXPECT_NEAR((*view->values().volumeEnvelope)[1].level, level50, 1e-9);
    EXPECT_EQ(handOvers, 1) << "the embedder hears the double tap too";

    // Too far apart in place, or 0.45 s apart in time: nothing more.
    nextPressAfter(200);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {520, 50});
    nextPressAfter(450);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {520, 50});
    EXPECT_EQ(view->values().volumeEnvelope->size(), 3u);

    // The point follows a drag, held between its neighbours.
    drag({505, 50}, {{550, 40}, {600, 30}});
    const auto& moved = (*view->values().volumeEnvelope)[1];
    EXPECT_NEAR(moved.time, 6, 1e-9);
    EXPECT_NEAR(moved.level, 1 - 20.0 / 82, 1e-9);

    // Alt+click deletes it; the end points stay.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::AltModifier, {600, 30});
    EXPECT_EQ(view->values().volumeEnvelope->size(), 2u);
    EXPECT_EQ(view->values(), edits.back());
}

TEST_F(TrimView, DoubleTapHandOverWorksInMarksModeByTheSameRule) {
    open(marks(1, 9), Mode::marks);
    int handOvers = 0;
    view->setOnDoubleTap([&] { ++handOvers; });
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {400, 50});
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, {400, 50}); // 0.5 s on: no
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {400, 50});
    EXPECT_EQ(handOvers, 0);
    nextPressAfter(350);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {404, 50});
    EXPECT_EQ(handOvers, 1);
    drag({404, 50}, {{450, 50}});
    nextPressAfter(100);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {450, 50}); // a drag that moved is no first tap
    EXPECT_EQ(handOvers, 1);
}

TEST_F(TrimView, ZoomedInAPressOnEmptyGroundPansTheView) {
    open(marks(1, 9), Mode::fades);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {500, 50}); // writes the fades as points
    for (int i = 0; i < 4; ++i)
        wheel(*view, {}, {0, -120});
    const double zoom = std::exp(4 * 0.35);
    ASSERT_NEAR(view->core().zoom(), zoom, 1e-9);
    const double span = 10 / zoom;
    const double origin = 5 - span / 2;
    ASSERT_NEAR(view->core().viewOrigin(), origin, 1e-9);
    edits.clear();
    drag({500, 50}, {{450, 50}, {400, 50}});
    EXPECT_NEAR(view->core().viewOrigin(), origin + 0.1 * span, 1e-9);
    EXPECT_TRUE(edits.empty()) << "a pan writes nothing to the pad";
}

// Wheel and pinch events on the widget: which way, how far, and where they stop.
TEST_F(TrimView, WheelAndPinchDirectionsAndClamps) {
    struct Case {
        const char* what;
        std::function<void(QWidget&)> input;
        double zoom;
        double centre; // of the window after, or NAN for "at the file start"
    };
    const double notch = std::exp(0.35);
    const Case cases[] = {
        {"a notch away from the user at full view stays whole", [](QWidget& w) { wheel(w, {}, {0, 120}); }, 1, 5},
        {"a notch toward the user zooms in", [](QWidget& w) { wheel(w, {}, {0, -120}); }, notch, 5},
        {"a touchpad's pixels win over its angle", [](QWidget& w) { wheel(w, {0, -20}, {0, -120}); },
         std::exp(0.7), 5},
        {"thirty notches in stop at 100×",
         [](QWidget& w) {
             for (int i = 0; i < 30; ++i)
                 wheel(w, {}, {0, -120});
         },
         100, 5},
        {"in and then sideways pans right",
         [](QWidget& w) {
             wheel(w, {}, {0, -240});
             wheel(w, {-100, 0}, {});
         },
         std::exp(0.7), 5 + 1.2 * 10 / std::exp(0.7) * 0.1},
        {"Shift turns the wheel into a pan",
         [](QWidget& w) {
             wheel(w, {}, {0, -240});
             wheel(w, {}, {0, 120}, Qt::ShiftModifier);
         },
         std::exp(0.7), 5 - 1.2 * 10 / std::exp(0.7) * 0.01},
        {"a pan never leaves the file",
         [](QWidget& w) {
             wheel(w, {}, {0, -240});
             wheel(w, {}, {0, 12000}, Qt::ShiftModifier);
         },
         std::exp(0.7), NAN},
        {"spreading the fingers zooms in", [](QWidget& w) { pinch(w, {0.2, 0.3}); }, 1.5, 5},
        {"pinching in after spreading zooms back out",
         [](QWidget& w) {
             pinch(w, {1.0, 1.0});
             pinch(w, {-0.25});
         },
         2.25, 5},
        {"a pinch stops at 100×",
         [](QWidget& w) {
             pinch(w, {9.0});
             pinch(w, {19.0});
         },
         100, 5},
        {"a pinch under 1 % is no pinch", [](QWidget& w) { pinch(w, {0.004, 0.004}); }, 1, 5},
    };
    for (const auto& c : cases) {
        SetUp();
        c.input(*view);
        EXPECT_NEAR(view->core().zoom(), c.zoom, 1e-9) << c.what;
        const double centre = view->core().viewOrigin() + view->core().span() / 2;
        if (std::isnan(c.centre))
            EXPECT_EQ(view->core().viewOrigin(), 0) << c.what;
        else
            EXPECT_NEAR(centre, c.centre, 1e-9) << c.what;
        EXPECT_EQ(view->core().magnifyBase(), view->core().zoom()) << c.what;
    }
}

TEST_F(TrimView, FinerPeaksWaitForTheDebounceAndOnlyTheNewestRequestFetches) {
    open(marks(1, 9), Mode::marks);
    runDelayed();
    EXPECT_TRUE(live.windows.empty()) << "at full view the file's peaks have a bucket per point";

    wheel(*view, {}, {0, -120});
    wheel(*view, {}, {0, -120});
    ASSERT_EQ(delayed.size(), 2u);
    EXPECT_EQ(delayed[0].seconds, TrimEditorView::detailDebounce);
    EXPECT_TRUE(live.windows.empty()) << "nothing before the debounce";
    runDelayed();
    ASSERT_EQ(live.windows.size(), 1u) << "the first request was overtaken while it waited";

    const auto& w = live.windows[0];
    const double span = 10 / std::exp(0.7);
    const double start = 5 - span / 2, end = 5 + span / 2, margin = 0.35 * span;
    EXPECT_EQ(w.path, "/show/take.wav");
    EXPECT_NEAR(w.start, std::round((start - margin) * 200) / 200, 1e-12);
    EXPECT_NEAR(w.end, std::round((end + margin) * 200) / 200, 1e-12);
    EXPECT_EQ(w.pixelWidth, 1000);
    EXPECT_EQ(w.quality, 3);
    EXPECT_FALSE(w.normalize);

    const auto detail = wavePeaks(10, 3000, w.start, w.end);
    live.answer(0, detail);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->shownPeaks(), detail);

    // Back at full view the file's own peaks serve again, at once.
    wheel(*view, {}, {0, 600});
    EXPECT_EQ(view->core().zoom(), 1);
    EXPECT_NE(view->shownPeaks(), detail);
    EXPECT_TRUE(delayed.empty());
}

TEST_F(TrimView, AStaleOrLateResultIsDropped) {
    open(marks(1, 9), Mode::marks);
    wheel(*view, {}, {0, -360});
    runDelayed();
    ASSERT_EQ(live.windows.size(), 1u);
    const WaveformPeaksPtr overview = view->shownPeaks();

    view->setFilePath("/show/other.wav"); // while the first file's request runs
    runDelayed();
    ASSERT_EQ(live.windows.size(), 2u);
    EXPECT_EQ(live.windows[1].path, "/show/other.wav");

    const auto late = wavePeaks(10, 3000, live.windows[0].start, live.windows[0].end);
    live.answer(0, late);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->shownPeaks(), overview) << "the old file's answer came after the new request";

    const auto fresh = wavePeaks(10, 3000, live.windows[1].start, live.windows[1].end);
    live.answer(1, fresh);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->shownPeaks(), fresh);

    // An empty answer (no file on disk) keeps what is shown.
    wheel(*view, {}, {0, -120});
    runDelayed();
    live.answer(2, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->shownPeaks(), fresh);

    // A closed editor: the waiting debounce and the running fetch both come to nothing.
    wheel(*view, {}, {0, -120});
    runDelayed();
    wheel(*view, {}, {0, -120});
    ASSERT_EQ(delayed.size(), 1u);
    auto orphan = std::move(delayed[0].work);
    delayed.clear();
    view.reset();
    orphan();
    live.answer(3, fresh);
    QCoreApplication::processEvents();
    EXPECT_EQ(live.windows.size(), 4u);
}

TEST(MiniDawCursors, TheFadeOutIsTheFadeInMirrored) {
    test::guiApp();
    const QImage in = MiniDawCursors::makeFadeCursor(true);
    const QImage out = MiniDawCursors::makeFadeCursor(false);
    ASSERT_EQ(in.size(), QSize(14, 14));
    const QImage mirrored = in.mirrored(true, false);
    int differing = 0, opaque = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            if (std::abs(qAlpha(mirrored.pixel(x, y)) - qAlpha(out.pixel(x, y))) > 24) ++differing;
            if (qAlpha(in.pixel(x, y)) > 200) ++opaque;
        }
    EXPECT_LE(differing, 2);
    EXPECT_GT(opaque, 10) << "the curve and its bar are drawn";
    // The bar stands at the fade's full end: right for the fade in, left for the fade out.
    EXPECT_EQ(qRed(in.pixel(12, 7)), 255);
    EXPECT_EQ(qRed(out.pixel(1, 7)), 255);
    EXPECT_EQ(MiniDawCursors::fadeIn().hotSpot(), QPoint(7, 7));
    EXPECT_EQ(&MiniDawCursors::fadeOut(), &MiniDawCursors::fadeOut()) << "made once";

    QImage sheet(40, 20, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(60, 66, 80));
    QPainter p(&sheet);
    p.drawImage(3, 3, in);
    p.drawImage(23, 3, out);
    p.end();
    QDir().mkpath(QV_VIEW_IMAGE_DIR);
    sheet.scaled(160, 80).save(QStringLiteral(QV_VIEW_IMAGE_DIR "/fade_cursors.png"));
}

// Pictures of the editor as the trim panel shows it (1000 × 128) and as the studio does, whole and at
// 100×; the checks read pixels the picture must have.
TEST_F(TrimView, PicturesOfMarksAndFadesZoomedOutAndIn) {
    TrimValues v = marks(1.2, 8.6, 0.8, 1.5);
    view->resize(1000, 128);
    view->setProgress(0.42);
    open(v, Mode::marks);
    QImage marksWhole = test::savePng(*view, "trim_view_marks_whole");
    // Shaded before the mark in, the mark-in line green, the playhead red.
    EXPECT_LT(qGray(marksWhole.pixel(60, 64)), qGray(marksWhole.pixel(500, 64)) + 1);
    const QRgb in = marksWhole.pixel(120, 64);
    EXPECT_GT(qGreen(in), qRed(in) + 60) << "mark-in line at 1.2 s";
    const QRgb head = marksWhole.pixel(860, 4);
    EXPECT_GT(qRed(head), qGreen(head) + 60) << "mark-out head hangs from the top";

    view->setMode(Mode::fades);
    QImage fadesWhole = test::savePng(*view, "trim_view_fades_whole");
    const QPointF knee(200, 12.8); // fade-in knee at 2.0 s, level 1 at 0.1·h
    EXPECT_GT(qGray(fadesWhole.pixel(knee.toPoint())), 230) << "a white handle at the knee";

    // 100× about 5 s, with finer peaks loaded for the window: the mark in at 4.96 s and the fade-in knee
    // at 5.02 s, 0.1 s across the view.
    view->setValues(marks(4.96, 8.6, 0.06, 1.5));
    for (int i = 0; i < 14; ++i)
        wheel(*view, {}, {0, -120});
    ASSERT_EQ(view->core().zoom(), 100);
    runDelayed();
    ASSERT_FALSE(live.windows.empty());
    const auto& w = live.windows.back();
    live.answer(live.windows.size() - 1, wavePeaks(10, 3000, w.start, w.end));
    QCoreApplication::processEvents();
    ASSERT_NEAR(view->core().viewOrigin(), 4.95, 1e-9);
    QImage fades100 = test::savePng(*view, "trim_view_fades_100x");
    EXPECT_GT(qGray(fades100.pixel(700, 13)), 230) << "the knee's handle at 5.02 s";
    EXPECT_GT(qGray(fades100.pixel(100, 117)), 230) << "the mark-in point's handle at level 0";
    view->setMode(Mode::marks);
    QImage marks100 = test::savePng(*view, "trim_view_marks_100x");
    EXPECT_LT(qGray(marks100.pixel(700, 13)), 200) << "no handles in marks mode";
    const QRgb line = marks100.pixel(100, 64);
    EXPECT_GT(qGreen(line), qRed(line) + 60) << "mark-in line at 4.96 s";
    EXPECT_EQ(view->core().zoomLabel(), "100× · 0.10s win");

    // The studio's editor: large heads, marks stepping back in fades mode.
    TrimEditorView studio(live, true);
    studio.resize(1200, 320);
    studio.setDuration(10);
    studio.setPeaks(wavePeaks(10, 1200));
    studio.setValues(v);
    studio.setProgress(0.42);
    studio.setMode(Mode::fades);
    studio.show();
    test::savePng(studio, "trim_view_studio_fades_whole");
    studio.setMode(Mode::marks);
    const QImage animated = test::savePng(studio, "trim_view_studio_marks_whole");
    QVMotion::setAnimationsEnabled(false);
    EXPECT_EQ(studio.grab().toImage(), animated) << "the editor has no animation of its own to settle";
    QVMotion::setAnimationsEnabled(true);
}
