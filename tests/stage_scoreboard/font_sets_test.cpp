// The stage display and the scoreboard on a desktop whose fonts are not the program's (the second font set
// of tests/fonts/other-fonts.conf: Noto Mono and the URW faces behind every generic family, the program's
// own faces nowhere in the fontconfig set): they draw in the program's own faces, the clock's bold face
// fixed-pitch, and keep their margins, by pixels. The run under that set is a process of its own, since
// fontconfig reads its configuration once.
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>

#include "StageScoreboardFixture.h"
#include "shell/theme/QVFonts.h"
#include "stage/dsm/DsmScene.h"
#include "stage/dsm/DsmSurfaceView.h"
#include "stage/scoreboard/ScoreboardSurfaceView.h"
#include "support/StagePictures.h"

#ifndef QV_TEST_FONT_DIR
#error "QV_TEST_FONT_DIR is set by the build"
#endif

namespace qv {
namespace {

struct OtherFonts : test::StageScoreboardFixture {};

/// The pixels of `widget` drawn with and without what `show` adds: the box of what it added.
QRect drawnBy(QWidget& widget, const std::function<void(bool)>& show, const std::function<void()>& settle) {
    show(false);
    settle();
    const QImage without = test::picture(widget);
    show(true);
    settle();
    return test::changedPixels(without, test::picture(widget));
}

// Run only by the test below, in a process under the other font set.
TEST_F(OtherFonts, DISABLED_TheStageAndTheScoreboardDrawInTheProgramsFacesAndKeepTheirMargins) {
    const QStringList families = QFontDatabase::families();
    ASSERT_TRUE(families.contains(QStringLiteral("Nimbus Roman")) && families.contains(QStringLiteral("Noto Mono")))
        << "not under the other font set: " << families.join(", ").toStdString();
    const QFontInfo clock(QVFonts::mono(80, QFont::Bold));
    EXPECT_EQ(clock.family(), QVFonts::monoFamily());
    EXPECT_TRUE(clock.fixedPitch());
    EXPECT_EQ(QFontInfo(QVFonts::system(18, QFont::Bold)).family(), QVFonts::sansFamily());

    // The scoreboard with a running tenths clock and texts far wider than the board: 36 px margins.
    enableClocks(68.4);
    ScoreboardSurfaceView board(store().clocks(), store().document());
    board.resize(1024, 576);
    board.show();
    const QRect texts = drawnBy(
        board,
        [&](bool on) {
            editOptions([on](ShowOptions& o) {
                o.gameClockStyle = GameClockDisplayStyle::tenths;
                o.scoreboardShowPeriod = o.scoreboardShowGameClock = o.scoreboardShowShotClock = on;
                o.scoreboardShowHomeAway = on;
                o.scoreboardHomeName = "The Metropolitan Hometown Thunderbolts Of The Northern Valley";
                o.scoreboardCustomText = on ? std::string(300, 'W') : std::string();
            });
        },
        [&] { settle(); });
    ASSERT_FALSE(texts.isNull());
    EXPECT_GE(texts.left(), 36);
    EXPECT_LE(texts.right(), 1024 - 1 - 36);
    test::savePng(board, "scoreboard_other_fonts");

    // The stage display: the message inside its margins and off the clock.
    DsmSurfaceView stage(DsmSurfaceSources::of(store()), false);
    DsmLiveValues live;
    stage.setLiveSource([&] { return live; });
    stage.resize(960, 540);
    stage.show();
    const QRect message = drawnBy(
        stage,
        [&](bool on) {
            live.stageMessage = on ? QStringLiteral("Hold for applause") : QString();
            stage.refresh();
        },
        [&] { settle(); });
    ASSERT_FALSE(message.isNull());
    EXPECT_GE(message.left(), 35);
    EXPECT_LE(message.right(), 960 - 36);
    const DsmScene scene = stage.scene();
    ASSERT_TRUE(scene.text(DsmRole::clock));
    EXPECT_FALSE(QRectF(message).intersects(scene.text(DsmRole::clock)->box));
    EXPECT_EQ(QFontInfo(scene.text(DsmRole::clock)->font).family(), QVFonts::monoFamily());
    test::savePng(stage, "dsm_other_fonts");
}

TEST(FontSets, TheStageAndTheScoreboardKeepTheirFacesAndMarginsUnderAnotherDesktopsFonts) {
    test::guiApp();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(QV_TEST_FONT_DIR "/other-fonts.conf"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=OtherFonts.DISABLED_*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

} // namespace
} // namespace qv
