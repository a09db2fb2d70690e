#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QToolTip>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ShellTestSupport.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/KeptPaint.h"
#include "shell/theme/KeptStore.h"
#include "shell/theme/KeptText.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/QuorvalesAppMark.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/SlideRail.h"

namespace qv {
namespace {

struct ThemeTest : ::testing::Test {
    ThemeTest() { test::ensureGuiApp(); }
    ~ThemeTest() override { QVMotion::setAnimationsEnabled(false); }
};

QIcon iconOfWidth(int w) {
    QPixmap pm(w, w);
    pm.fill(Qt::red);
    return QIcon(pm);
}

TEST_F(ThemeTest, MarkTakesTheFirstIconWiderThanEightPointsElseDrawsTheTile) {
    EXPECT_NEAR(QuorvalesAppMark::cornerRadius(40), 8.8, 1e-9);
    EXPECT_NEAR(QuorvalesAppMark::letterSize(40), 15.2, 1e-9);

    EXPECT_TRUE(QuorvalesAppMark::resolvedMark({}, 24).isNull());
    EXPECT_TRUE(QuorvalesAppMark::resolvedMark({QIcon(), iconOfWidth(8)}, 24).isNull());
    const QPixmap chosen = QuorvalesAppMark::resolvedMark({iconOfWidth(8), iconOfWidth(9)}, 24);
    ASSERT_FALSE(chosen.isNull());

    // Without an icon the tile: dark corners outside the rounded square, the teal letters inside.
    QuorvalesAppMark mark(64);
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        QuorvalesAppMark::paint(p, QRectF(0, 0, 64, 64), QPixmap());
    }
    img.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/app_mark_tile.png"));
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << "corner outside the rounded square";
    int teal = 0;
    for (int y = 16; y < 48; ++y)
        for (int x = 8; x < 56; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.green() > 150 && c.blue() > 130 && c.red() < 120) ++teal;
        }
    EXPECT_GT(teal, 40) << "the letters QV";
}

// A text drawn again over the same pixels puts back what it drew there; every other drawing is made
// afresh. Each step of the table is drawn by drawKeptText and by QPainter::drawText on its own copy of the
// same surface, and the two must match to the last bit.
TEST_F(ThemeTest, KeptTextDrawsExactlyWhatThePainterDraws) {
    struct Step {
        const char* what;
        QColor ground, ink;
        QPointF at;
        QString text;
        std::optional<QRect> clip;
        bool putBack; // the pixels kept from an earlier step are the right ones
        int points = 96;
    };
    const QColor dark(12, 18, 22), teal(78, 201, 176), half(255, 59, 48, 128);
    const Step steps[] = {
        {"first drawing", dark, teal, {20, 10}, "09:59", {}, false},
        {"the second, kept", dark, teal, {20, 10}, "09:59", {}, false},
        {"the same again", dark, teal, {20, 10}, "09:59", {}, true},
        {"moved by a fraction of a pixel", dark, teal, {20.25, 10}, "09:59", {}, false},
        {"another colour, half covering", dark, half, {20, 10}, "09:59", {}, false},
        {"another text", dark, teal, {20, 10}, "09:58", {}, false},
        {"clipped through the text", dark, teal, {20, 10}, "09:58", QRect(0, 0, 120, 200), false},
        {"another size", dark, teal, {20, 10}, "09:58", {}, false, 95},
        {"back to the first", dark, teal, {20, 10}, "09:59", {}, true},
        {"another surface under it", QColor(40, 50, 60), teal, {20, 10}, "09:59", {}, false},
        // Last: the painter's own outlines of a large face can come out a little differently once the face
        // has been drawn small, so a kept large drawing from before that would not match a fresh one.
        {"small", dark, teal, {20, 10}, "09:58", {}, false, 11},
        {"small, kept", dark, teal, {20, 10}, "09:58", {}, false, 11},
        {"small again", dark, teal, {20, 10}, "09:58", {}, true, 11},
    };
    forgetKeptText();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        setKeptTextEnabled(true); // the share of time for keeping whole at every step
        QImage kept(420, 200, QImage::Format_ARGB32_Premultiplied), plain = kept;
        // A surface with detail under the text, as a gradient backdrop has.
        for (QImage* image : {&kept, &plain}) {
            image->fill(step.ground);
            QPainter p(image);
            p.fillRect(QRect(60, 40, 90, 50), QColor(200, 40, 90));
        }
        const QRectF box(step.at, QSizeF(380, 160));
        const QFont big = QVFonts::mono(step.points, QFont::Bold);
        const std::size_t before = keptTextReuses();
        {
            QPainter p(&kept);
            p.setRenderHint(QPainter::Antialiasing);
            if (step.clip) p.setClipRect(*step.clip);
            drawKeptText(p, box, Qt::AlignVCenter | Qt::AlignLeft, big, step.ink, step.text);
        }
        {
            QPainter p(&plain);
            p.setRenderHint(QPainter::Antialiasing);
            if (step.clip) p.setClipRect(*step.clip);
            p.setFont(big);
            p.setPen(step.ink);
            p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, step.text);
        }
        EXPECT_EQ(kept, plain);
        EXPECT_EQ(keptTextReuses() - before, step.putBack ? 1u : 0u);
    }
}

// A panel kept from its second painting and painted again over the same pixels is put back; any change of
// what it is drawn from, or of the pixels under its edges, draws it afresh. Each step paints the panel kept
// and plainly on copies of the same surface, which must match to the last bit.
TEST_F(ThemeTest, KeptPanelsDrawExactlyWhatThePainterDraws) {
    struct Step {
        const char* what;
        QColor ground, fill;
        std::optional<QColor> border;
        QRectF rect;
        double radius = 8;
        double ratio = 1;
        bool putBack = false;
    };
    const QColor dark(12, 18, 22), card(30, 36, 44), line(70, 80, 96), glass(255, 255, 255, 40);
    const QRectF at(10, 6, 120, 44);
    const Step steps[] = {
        {"first drawing", dark, card, line, at},
        {"the second drawing, kept", dark, card, line, at},
        {"the same again", dark, card, line, at, 8, 1, true},
        {"another fill", dark, QColor(31, 36, 44), line, at},
        {"see-through fill", dark, glass, line, at},
        {"the see-through fill kept", dark, glass, line, at},
        {"the see-through fill again", dark, glass, line, at, 8, 1, true},
        {"another border", dark, card, QColor(71, 80, 96), at},
        {"no border", dark, card, std::nullopt, at},
        {"wider", dark, card, line, at.adjusted(0, 0, 1, 0)},
        {"moved by half a pixel", dark, card, line, at.translated(0.5, 0)},
        {"rounder", dark, card, line, at, 12},
        {"twice the pixels", dark, card, line, at, 8, 2},
        {"back to the first", dark, card, line, at, 8, 1, true},
        {"another ground under its corners", QColor(40, 50, 60), card, line, at},
    };
    setKeptPaintEnabled(true); // the share of time for keeping new shapes whole, whatever came before
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QImage kept(QSize(160, 70) * step.ratio, QImage::Format_ARGB32_Premultiplied);
        kept.setDevicePixelRatio(step.ratio);
        QImage plain = kept;
        for (QImage* image : {&kept, &plain}) {
            image->fill(step.ground);
            QPainter p(image);
            p.fillRect(QRectF(0, 0, 16, 12), QColor(200, 40, 90)); // detail under one corner
        }
        const std::size_t reuses = keptPaintReuses();
        {
            QPainter p(&kept);
            paintRoundedPanel(p, step.rect, step.fill, step.border, step.radius);
        }
        {
            QPainter p(&plain);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(step.fill);
            p.setPen(step.border ? QPen(*step.border, 1) : QPen(Qt::NoPen));
            p.drawRoundedRect(step.border ? step.rect.adjusted(0.5, 0.5, -0.5, -0.5) : step.rect, step.radius,
                              step.radius);
        }
        EXPECT_TRUE(kept == plain);
        EXPECT_EQ(keptPaintReuses() - reuses, step.putBack ? 1u : 0u);
    }
}

// A drawing taller than a band of rows is drawn a band at a time (the raster engine would hand each larger
// fill to its thread pool): what it leaves is what the painter leaves drawing it whole, for shapes whose
// edges fall inside a band and across the bands' seams, on a surface at an offset and under a clip, and
// whether the shape is drawn plainly, kept or put back.
TEST_F(ThemeTest, ATallDrawingDrawnInBandsLeavesWhatThePainterLeaves) {
    const QColor glass(255, 255, 255, 31), line(70, 80, 96, 200);
    struct Shape {
        const char* what;
        QRectF bounds;
        std::function<void(QPainter&)> draw;
    };
    const Shape shapes[] = {
        {"a see-through panel with a border", QRectF(10, 7, 200, 301),
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setBrush(glass);
             p.setPen(QPen(line, 1));
             p.drawRoundedRect(QRectF(10.5, 7.5, 199, 300), 12, 12);
         }},
        {"a thin bar at a fractional place", QRectF(120.25, 0, 2.5, 340),
         [&](QPainter& p) { p.fillRect(QRectF(120.25, 0, 2.5, 340), glass); }},
        {"an ellipse and an arc stroked wide", QRectF(20, 20, 180, 290),
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(31, 90, 140, 160));
             p.drawEllipse(QRectF(20.3, 20.7, 170, 280));
             p.setPen(QPen(QColor(230, 120, 40), 5.5, Qt::SolidLine, Qt::RoundCap));
             p.drawArc(QRectF(40, 40, 140, 240), 30 * 16, 250 * 16);
         }},
        {"a star of crossing edges", QRectF(20, 10, 220, 330),
         [&](QPainter& p) {
             QPainterPath star;
             star.setFillRule(Qt::OddEvenFill);
             for (int k = 0; k < 5; ++k) {
                 const double a = k * 4 * M_PI / 5 - M_PI / 2;
                 const QPointF at(130 + 105 * std::cos(a), 175 + 160 * std::sin(a));
                 k ? star.lineTo(at) : star.moveTo(at);
             }
             star.closeSubpath();
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(QPen(QColor(255, 0, 80, 200), 1.5));
             p.setBrush(QColor(0, 200, 255, 90));
             p.drawPath(star);
         }},
    };
    struct Surface {
        const char* what;
        QPoint offset; // as a widget's painter on its window's surface
        std::optional<QRect> clip;
    };
    const Surface surfaces[] = {{"at the corner", {}, std::nullopt},
                                {"at an offset", {13, 29}, std::nullopt},
                                {"under a clip", {3, 5}, QRect(30, 40, 150, 211)}};
    const auto ground = [] {
        QImage image(260, 380, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(12, 18, 22));
        QPainter p(&image);
        for (int y = 0; y < image.height(); y += 9) // detail under every edge
            p.fillRect(QRect(0, y, image.width(), 3), QColor(60, 20, 90, 120));
        return image;
    };
    for (const bool keeping : {false, true}) {
        forgetKeptPaint();
        for (const Shape& shape : shapes)
            for (const Surface& surface : surfaces)
                for (const char* drawing : {"first", "second", "third"}) {
                    SCOPED_TRACE(std::string(shape.what) + ", " + surface.what + ", " + drawing +
                                 (keeping ? " drawing, kept" : " drawing"));
                    setKeptPaintEnabled(keeping); // the share of time for keeping whole at every drawing
                    QImage banded = ground(), plain = ground();
                    for (QImage* image : {&banded, &plain}) {
                        QPainter p(image);
                        p.translate(surface.offset);
                        if (surface.clip) p.setClipRect(*surface.clip);
                        if (image == &plain) {
                            shape.draw(p);
                            continue;
                        }
                        drawKept(p, shape.bounds, QByteArrayView(shape.what), shape.draw);
                    }
                    ASSERT_TRUE(banded == plain);
                }
    }
    setKeptPaintEnabled(true);
}

// A widget's panel behind opaque children is drawn within the window's clip around them, on the window's
// surface at the widget's place: drawn in bands, kept and put back there, it leaves what the painter
// leaves drawing it whole.
TEST_F(ThemeTest, APanelAroundOpaqueChildrenLeavesWhatThePainterLeaves) {
    struct Backdrop : QWidget {
        bool plainly = false;
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            const QRectF at = QRectF(rect()).adjusted(6, 6, -6, -6);
            const QColor fill(255, 255, 255, 31), border(70, 80, 96);
            if (!plainly) return paintRoundedPanel(p, at, fill, border, 10);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(fill);
            p.setPen(QPen(border, 1));
            p.drawRoundedRect(at.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        }
    };
    QWidget window;
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(12, 18, 22)));
    window.resize(300, 260);
    auto* backdrop = new Backdrop;
    backdrop->setParent(&window);
    backdrop->setGeometry(10, 10, 280, 240);
    for (const QRect& at : {QRect(20, 30, 90, 70), QRect(150, 20, 60, 200), QRect(40, 160, 80, 40)}) {
        auto* child = new QWidget(backdrop);
        child->setAutoFillBackground(true);
        child->setAttribute(Qt::WA_OpaquePaintEvent);
        child->setPalette(QPalette(QColor(200, 40, 90)));
        child->setGeometry(at);
    }
    const auto rendered = [&] {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        window.render(&image);
        return image;
    };
    backdrop->plainly = true;
    const QImage plain = rendered();
    backdrop->plainly = false;
    forgetKeptPaint();
    for (const bool keeping : {false, true})
        for (const char* drawing : {"first", "second", "third"}) {
            SCOPED_TRACE(std::string(drawing) + (keeping ? " drawing, kept" : " drawing"));
            setKeptPaintEnabled(keeping); // the share of time for keeping whole at every drawing
            const std::size_t reuses = keptPaintReuses();
            EXPECT_TRUE(rendered() == plain);
            EXPECT_EQ(keptPaintReuses() - reuses, keeping && std::string(drawing) == "third" ? 1u : 0u);
        }
    setKeptPaintEnabled(true);
}

// A panel of `fill` drawn through drawKept and plainly, on copies of one surface: whether the two came out
// the same to the last bit, and how often drawKept ran the drawing (`each` runs in every one of those).
struct KeptDrawing {
    bool same = false;
    int draws = 0;
};
KeptDrawing drawPanelKept(const QColor& fill, const std::function<void()>& each = {}) {
    const QRectF at(7.5, 5, 90, 12); // within one band of rows: each pass draws it once
    QImage kept(120, 40, QImage::Format_ARGB32_Premultiplied);
    kept.fill(QColor(12, 18, 22));
    QImage plain = kept;
    const auto paint = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(at, 6, 6);
    };
    KeptDrawing out;
    {
        QPainter p(&kept);
        p.setRenderHint(QPainter::Antialiasing);
        const QRgb key = fill.rgba();
        drawKept(p, at, QByteArrayView(reinterpret_cast<const char*>(&key), sizeof key), [&](QPainter& q) {
            ++out.draws;
            if (each) each();
            paint(q);
        });
    }
    {
        QPainter p(&plain);
        paint(p);
    }
    out.same = kept == plain;
    return out;
}

// A shape is kept from its second drawing on: drawn once (a hover's passing colour) it is drawn as
// plainly as without keeping, and nothing is kept of it; drawn again it is classified and kept, and from the
// third on put back. Every drawing matches the painter's own to the last bit.
TEST_F(ThemeTest, AShapeDrawnOnceIsDrawnPlainlyAndKeptFromItsSecondDrawing) {
    struct Step {
        const char* what;
        QColor fill;
        int draws; // calls of the drawing: one plain, three to classify and keep, none to put back
        int kept, putBack;
    };
    const QColor once(31, 90, 140), twice(31, 91, 140);
    const Step steps[] = {
        {"seen once", once, 1, 0, 0},
        {"another seen once", twice, 1, 0, 0},
        {"the second drawing", twice, 3, 1, 0},
        {"the third", twice, 0, 0, 1},
        {"the first one's second drawing", once, 3, 1, 0},
    };
    setKeptPaintEnabled(true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t count = keptPaintCount(), reuses = keptPaintReuses();
        const KeptDrawing drawn = drawPanelKept(step.fill);
        EXPECT_TRUE(drawn.same);
        EXPECT_EQ(drawn.draws, step.draws);
        EXPECT_EQ(keptPaintCount() - count, std::size_t(step.kept));
        EXPECT_EQ(keptPaintReuses() - reuses, std::size_t(step.putBack));
    }
}

// Keeping a new shape costs three drawings of it, and a frame gives that a share of its time: shapes drawn
// a second time past that share are drawn plainly and kept once time for it has come again. Each drawing
// here takes 6 ms, so one shape's keeping spends the share of many frames (however long the machine holds
// the test meanwhile); every drawing matches the painter's own to the last bit.
TEST_F(ThemeTest, ShapesPastTheFramesShareForKeepingAreKeptAFrameLater) {
    const QColor colours[] = {QColor(31, 90, 141), QColor(31, 90, 142), QColor(31, 90, 143)};
    struct Step {
        const char* what;
        int pauseMs;              // before the step's drawings
        std::array<int, 3> draws; // of each shape: one plain, three to keep, none to put back
        std::array<int, 3> putBack;
    };
    const Step steps[] = {
        {"each seen once", 0, {1, 1, 1}, {0, 0, 0}},
        {"the first kept; its keeping spent the share, the others are drawn plainly", 0, {3, 1, 1}, {0, 0, 0}},
        {"at once again: the first put back, no share for the others yet", 0, {0, 1, 1}, {1, 0, 0}},
        {"many frames later: the second kept", 400, {0, 3, 1}, {1, 0, 0}},
        {"and later the third", 400, {0, 0, 3}, {1, 1, 0}},
        {"all put back", 0, {0, 0, 0}, {1, 1, 1}},
    };
    setKeptPaintEnabled(true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QThread::msleep(step.pauseMs);
        for (int shape = 0; shape < 3; ++shape) {
            const std::size_t reuses = keptPaintReuses();
            const KeptDrawing drawn = drawPanelKept(colours[shape], [] {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(6);
                while (std::chrono::steady_clock::now() < until) {
                }
            });
            EXPECT_TRUE(drawn.same) << shape;
            EXPECT_EQ(drawn.draws, step.draws[std::size_t(shape)]) << shape;
            EXPECT_EQ(keptPaintReuses() - reuses, std::size_t(step.putBack[std::size_t(shape)])) << shape;
        }
    }
}

// Past its budget of bytes or of entries the store lets the least lately used go, whether last kept or
// last found; the one kept last stays even alone over the budget.
TEST(KeptStoreTest, TheLeastLatelyUsedGoPastTheBudget) {
    struct Step {
        const char* what;
        char find; // found before the step's keeping, or 0
        char keep;
        std::int64_t bytes;
        std::string left; // what the store holds after
    };
    const Step steps[] = {
        {"a", 0, 'a', 40, "a"},
        {"b", 0, 'b', 40, "ab"},
        {"c after a was found", 'a', 'c', 40, "ac"},
        {"a again, larger", 0, 'a', 50, "ac"},
        {"d just fits", 0, 'd', 10, "acd"},
        {"e, past the count", 0, 'e', 1, "ade"},
        {"f, alone over the budget", 0, 'f', 150, "f"},
    };
    KeptStore<char, int> store(100, 3);
    std::map<char, std::int64_t> latest;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.find) {
            ASSERT_NE(store.find(step.find), nullptr);
        }
        store.keep(step.keep, 0, step.bytes);
        latest[step.keep] = step.bytes;
        std::string held;
        std::int64_t bytes = 0;
        for (const auto& [key, size] : latest)
            if (store.contains(key)) {
                held += key;
                bytes += size;
            }
        EXPECT_EQ(held, step.left);
        EXPECT_EQ(store.size(), step.left.size());
        EXPECT_EQ(store.bytes(), bytes);
    }
}

TEST_F(ThemeTest, TheMotionSwitchSetsValuesAtOnce) {
    QWidget w;
    QVMotion::setAnimationsEnabled(false);
    w.setObjectName("before");
    EXPECT_EQ(QVMotion::animateProperty(&w, "objectName", QString("after"), QVMotion::rail()), nullptr);
    EXPECT_EQ(w.objectName(), "after");
    double seen = 0;
    EXPECT_EQ(QVMotion::animateValue(&w, 0.0, 3.0, QVMotion::fade(), [&](const QVariant& v) { seen = v.toDouble(); }),
              nullptr);
    EXPECT_EQ(seen, 3.0);

    QVMotion::setAnimationsEnabled(true);
    auto* anim =
        QVMotion::animateValue(&w, 0.0, 3.0, QVMotion::rail(), [&](const QVariant& v) { seen = v.toDouble(); });
    ASSERT_NE(anim, nullptr);
    EXPECT_GT(anim->duration(), 0);
}

// A property animated again and again, after its animation ended and while it runs: the second call
// once read a deleted animation.
class MotionProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(double level MEMBER level)
public:
    double level = 0;
};

TEST_F(ThemeTest, APropertyAnimatedAgainAfterItsEndOrMidWayTakesOverFromTheValueShown) {
    QVMotion::setAnimationsEnabled(true);
    MotionProbe probe;
    const MotionCurve curve{100, QEasingCurve(QEasingCurve::Linear)};
    for (int round = 0; round < 4; ++round) {
        const double end = round % 2 ? 0.0 : 10.0;
        QVariantAnimation* anim = QVMotion::animateProperty(&probe, "level", end, curve);
        ASSERT_NE(anim, nullptr);
        anim->setCurrentTime(curve.durationMs); // the end, as after the animation ran
        EXPECT_DOUBLE_EQ(probe.level, end);
        EXPECT_EQ(anim->state(), QAbstractAnimation::Stopped);
    }

    QVariantAnimation* first = QVMotion::animateProperty(&probe, "level", 10.0, curve);
    first->setCurrentTime(curve.durationMs / 2);
    EXPECT_NEAR(probe.level, 5.0, 1e-9);
    QVariantAnimation* second = QVMotion::animateProperty(&probe, "level", 0.0, curve);
    EXPECT_EQ(second, first) << "one animation per property, reused";
    EXPECT_EQ(probe.findChildren<QPropertyAnimation*>().size(), 1);
    second->setCurrentTime(curve.durationMs / 2);
    EXPECT_NEAR(probe.level, 2.5, 1e-9) << "from the value on screen, not from the old start";

    // Through the event loop: the animation ends by itself, and the next call still finds it alive.
    QVMotion::animateProperty(&probe, "level", 3.0, {30, QEasingCurve(QEasingCurve::Linear)});
    QTRY_COMPARE_WITH_TIMEOUT(probe.level, 3.0, 2000);
    QTest::qWait(50);
    ASSERT_NE(QVMotion::animateProperty(&probe, "level", 4.0, curve), nullptr);
    QVMotion::setAnimationsEnabled(false);
    QVMotion::animateProperty(&probe, "level", 7.0, curve);
    EXPECT_DOUBLE_EQ(probe.level, 7.0) << "the switch off stops the running one and sets the value";
    QTest::qWait(150);
    EXPECT_DOUBLE_EQ(probe.level, 7.0);
}

TEST_F(ThemeTest, AClosedRailTakesNoRoomAndFrozenMotionSwitchesAtOnce) {
    QVMotion::setAnimationsEnabled(true);
    QWidget host;
    auto* content = new QWidget;
    SlideRail rail(HorizontalEdge::leading, content, &host);
    rail.setFreezeMotion(true);
    rail.setRailWidth(180);
    host.resize(600, 400);
    host.show();
    EXPECT_EQ(rail.width(), 180);

    rail.setOpen(false); // frozen: no slide
    EXPECT_EQ(rail.width(), 0);
    EXPECT_FALSE(rail.isVisible());
    EXPECT_FALSE(content->isVisible());

    rail.setOpen(true);
    EXPECT_EQ(rail.width(), 180);
    EXPECT_EQ(content->width(), 180) << "reopens at its width";

    // Not frozen, animations on: the close slides (the width is still there right after the call).
    rail.setFreezeMotion(false);
    rail.setOpen(false);
    EXPECT_GT(rail.width(), 0);
    auto* slide = rail.findChild<QPropertyAnimation*>();
    ASSERT_NE(slide, nullptr);
    slide->setCurrentTime(slide->duration() / 2);
    EXPECT_GT(rail.width(), 0);
    EXPECT_LT(rail.width(), 180);
    slide->setCurrentTime(slide->duration());
    EXPECT_EQ(rail.width(), 0);
    EXPECT_FALSE(rail.isVisible());
}

TEST_F(ThemeTest, AFullHitButtonFiresOnceWhenClickedOnAnEmptyPartOfItsFrame) {
    QVButton button;
    button.setSymbol("gearshape", 13);
    button.setFixedFrame({60, 40}); // far larger than the symbol
    button.resize(60, 40);
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(58, 38));
    EXPECT_EQ(clicked.count(), 2);
}

// In a row beside a fixed piece and a stretch, the label takes its whole text's width where the row has
// it and the rest of the row where it has not, cut with "…"; the tooltip is always the whole text.
TEST_F(ThemeTest, AnElidedLabelTakesTheRoomLeftInItsRowCutWithAnEllipsis) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* fixed = new QWidget(&row);
    fixed->setFixedWidth(100);
    auto* label = new ElidedLabel(&row);
    layout->addWidget(fixed);
    layout->addStretch(1);
    layout->addWidget(label);
    const QString text = "Unsaved work is not being kept: the working draft could not be written";
    label->setFullText(text);
    row.show();
    const int whole = label->sizeHint().width();
    EXPECT_EQ(whole, int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(text))));
    EXPECT_LT(label->minimumSizeHint().width(), whole / 4);

    for (const int room : {whole + 40, whole, whole - 1, whole / 2, label->minimumSizeHint().width()}) {
        SCOPED_TRACE(room);
        row.resize(100 + room, 30);
        QApplication::processEvents();
        EXPECT_EQ(fixed->width(), 100) << "the label gives way, not its neighbour";
        EXPECT_EQ(label->toolTip(), text);
        if (room >= whole) {
            EXPECT_EQ(label->width(), whole) << "no more than the whole text";
            EXPECT_EQ(label->text(), text);
        } else {
            EXPECT_EQ(label->width(), room) << "the room that is left";
            ASSERT_TRUE(label->text().endsWith(QStringLiteral("…"))) << label->text().toStdString();
            EXPECT_TRUE(text.startsWith(label->text().chopped(1)));
            EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), room);
        }
    }

    // A click on the cut text shows it whole at once, without waiting for the hover tooltip.
    row.resize(100 + whole / 2, 30);
    QApplication::processEvents();
    ASSERT_TRUE(label->isElided());
    QToolTip::hideText();
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), text);
    QToolTip::hideText();

    // A new text is measured afresh; a line break does not make a second line.
    row.resize(100 + whole, 30);
    label->setFullText("Stop All\nnow");
    QApplication::processEvents();
    EXPECT_EQ(label->text(), "Stop All now");
    EXPECT_EQ(label->toolTip(), "Stop All now");
    label->setFullText("");
    QApplication::processEvents();
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(label->toolTip().isEmpty());
}

// Given two lines, a text too wide for its room wraps where the label's height holds a second line, the
// rest of it cut on that line; its height hint stays one line, so the text never makes its row taller.
TEST_F(ThemeTest, AnElidedLabelOfTwoLinesWrapsWhereItsHeightHoldsThem) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new ElidedLabel(&row);
    label->setMaxLines(2);
    layout->addWidget(label);
    const QString text = "Save failed: No space left on device (cannot write /home/op/Shows/Game Day.quorvale)";
    label->setFullText(text);
    row.show();
    const QFontMetrics metrics(label->font());
    const int line = metrics.lineSpacing();
    const int whole = label->sizeHint().width();
    EXPECT_EQ(label->sizeHint().height(), metrics.height()) << "one line, whatever the text";

    const struct {
        int width;
        int height;
        int lines;
        bool cut;
    } cases[] = {
        {whole, 2 * line, 1, false},            // room for it on one line
        {whole * 3 / 5, 2 * line, 2, false},    // wrapped whole onto two
        {whole * 3 / 5, 2 * line - 1, 1, true}, // the height holds one line only
        {whole / 3, 2 * line, 2, true},         // two lines, the second cut
        {whole / 3, 5 * line, 2, true},         // never more than two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        row.resize(c.width, c.height);
        QApplication::processEvents();
        ASSERT_EQ(label->size(), QSize(c.width, c.height));
        const QStringList shown = label->text().split('\n');
        EXPECT_EQ(shown.size(), c.lines);
        EXPECT_EQ(label->isElided(), c.cut);
        EXPECT_EQ(label->toolTip(), text);
        for (const QString& l : shown)
            EXPECT_LE(metrics.horizontalAdvance(l), c.width) << l.toStdString();
        // Lines may break at a blank or after a "/": the characters shown are compared, blanks aside.
        const QString seen = shown.join(QString()).remove(' ');
        const QString all = QString(text).remove(' ');
        if (c.cut) {
            ASSERT_TRUE(seen.endsWith(QStringLiteral("…")));
            EXPECT_TRUE(all.startsWith(seen.chopped(1))) << label->text().toStdString();
        } else {
            EXPECT_EQ(seen, all) << label->text().toStdString();
        }
    }
}

} // namespace
} // namespace qv

#include "theme_test.moc"
