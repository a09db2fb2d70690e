/*
 * Checks how an activity reading turns into texts and bar positions, and draws the meter for a
 * look. The first test works on plain reading values, without a widget: a table covers the
 * activity column, then one gate reading is changed step by step through input level, playing
 * state, threshold and scale. Since that reading is carried on, each check depends on the fields
 * set before it. The second test gives three readings to real meters in one host widget and saves
 * the picture.
 */
#include "audio_editor/views/DynamicsActivityMeter.h"

#include "support/GuiApp.h"
#include "support/ViewImages.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace qv::audioeditor {
namespace {

using Reading = DynamicsActivityReading;
using Kind = Reading::Kind;

Reading reading(Kind kind, bool enabled, bool playing) {
    Reading r;
    r.kind = kind;
    r.enabled = enabled;
    r.playing = playing;
    return r;
}

TEST(DynamicsActivityMeterTest, TextsAndFillsFollowTheReading) {
    struct Case {
        const char* what;
        Reading r;
        QString activity;
        double fill;
    };
    // Takes the reading by value, so the shared `comp` and `gate` stay as they are from case to
    // case.
    auto with = [](Reading r, float activity, float gr) {
        r.activity = activity;
        r.grDB = gr;
        return r;
    };
    const Reading comp = reading(Kind::compressor, true, true);
    const Reading gate = reading(Kind::gate, true, true);
    // A compressor's bar is its reduction over 24 dB, so 3 dB fills 0.125 and 30 dB stops at 1
    // while its text still says 30.0. Being off or stopped changes the text alone; the bar keeps
    // its value.
    const Case cases[] = {
        {"off", with(reading(Kind::gate, false, true), 0.5f, 0), "off", 0.5},
        {"stopped", with(reading(Kind::compressor, true, false), 0, 3), QStringLiteral("\u2014"), 0.125},
        {"tiny reduction", with(comp, 0, 0.04f), "0.0", 0.04 / 24},
        {"rounded reduction", with(comp, 0, 0.05f), QStringLiteral("\u22120.1"), 0.05 / 24},
        {"beyond the scale", with(comp, 0, 30), QStringLiteral("\u221230.0"), 1},
        {"gate over open", with(gate, 1.2f, 0), "100%", 1},
        {"gate below shut", with(gate, -0.1f, 0), "0%", 0},
        {"gate part open", with(gate, 0.734f, 0), "73%", 0.734},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.r.activityText(), c.activity) << c.what;
        EXPECT_NEAR(c.r.activityFill(), c.fill, 1e-6) << c.what;
    }

    Reading in = gate;
    in.thrMinDB = -60;
    in.thrMaxDB = 0;
    in.inputDB = -79.5f;
    EXPECT_EQ(in.inputText(), QStringLiteral("\u2212\u221e dB"));
    EXPECT_DOUBLE_EQ(in.inputFill(), 0);
    in.playing = false;
    EXPECT_EQ(in.inputText(), QStringLiteral("\u2014 dB"));
    // Still stopped: the dash stood for a level at the floor, and one just above it shows its
    // number even without playback.
    in.inputDB = -79.4f;
    EXPECT_EQ(in.inputText(), "-79 dB");
    EXPECT_DOUBLE_EQ(in.inputFill(), 0) << "below the scale: empty, with its number";
    // Halfway up the scale: (-30 + 60) / 60 = 0.5.
    in.inputDB = -30;
    EXPECT_DOUBLE_EQ(in.inputFill(), 0.5);

    in.thresholdDB = -90;
    EXPECT_DOUBLE_EQ(in.thresholdPosition(), 0);
    in.thresholdDB = 5;
    EXPECT_DOUBLE_EQ(in.thresholdPosition(), 1);
    in.thrMinDB = in.thrMaxDB = -20;
    in.thresholdDB = -19.9995f;
    // 0.0005 over 0.001 gives 0.5. The tolerance is wide because floats near 20 lie about 2e-6
    // apart, which the division makes about 0.002.
    EXPECT_NEAR(in.thresholdPosition(), 0.5, 1e-3) << "an empty scale divides by 0.001";
}

TEST(DynamicsActivityMeterTest, DrawsBothKinds) {
    test::guiApp();
    QWidget host;
    host.setStyleSheet(QStringLiteral("background: #1A2030;"));
    auto* layout = new QVBoxLayout(&host);
    Reading g = reading(Kind::gate, true, true);
    g.activity = 0.73f;
    g.inputDB = -23;
    g.thresholdDB = -40;
    g.thrMinDB = -80;
    g.thrMaxDB = 0;
    Reading c = reading(Kind::compressor, true, true);
    c.grDB = 6.4f;
    c.inputDB = -12;
    c.thresholdDB = -17.6f;
    c.thrMinDB = -60;
    c.thrMaxDB = 0;
    Reading off = c;
    off.enabled = false;
    for (const Reading& r : {g, c, off}) {
        // The layout belongs to `host`, so adding the meter makes it a child that `host` deletes.
        auto* meter = new DynamicsActivityMeter;
        meter->setReading(r);
        layout->addWidget(meter);
    }
    host.resize(260, 180);
    const QImage image = test::savePng(host, "dynamics_activity_meter");
    EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace qv::audioeditor
