// The main window on the screens operators have, animations on: the MIDI learn banner comes and goes
// without moving a pad and names the pad it waits for; the dock's status line shows a sentence whole at
// 1280 x 800; and the first window opens inside a 1280 x 800 or a 1024 x 768 screen with Stop on it.
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "OperatorRig.h"
#include "shell/dock/TransportDock.h"
#include "shell/midi/MidiLearnBanner.h"
#include "shell/theme/LineLimitedLabel.h"
#include "shell/theme/QVButton.h"
#include "stacks/GoStrip.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"

namespace qv::test {
namespace {

struct WindowFit : ::testing::Test {
    OperatorRig rig;

    void SetUp() override { ASSERT_TRUE(rig.started()); }
    AppStore& store() { return rig.store(); }
    TransportDock* dock() { return rig.find<TransportDock>(); }
    /// Where each pad of the page lies in the window.
    std::vector<QRect> padsOnScreen() {
        std::vector<QRect> out;
        PadGridView* grid = rig.grid();
        for (const auto& pad : store().document().currentPage().buttons)
            if (const int i = grid->indexOf(pad.id); i >= 0)
                out.push_back(QRect(grid->mapTo(&rig.window(), grid->tileRect(i).topLeft().toPoint()),
                                    grid->tileRect(i).size().toSize()));
        return out;
    }
};

TEST_F(WindowFit, TheLearnBannerMovesNoPadAndNamesThePadItWaitsFor) {
    auto* banner = qobject_cast<MidiLearnBanner*>(rig.window().midiLearnBanner());
    ASSERT_TRUE(banner);
    for (const QSize size : {QSize(1280, 800), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        rig.window().resize(size);
        rig.settle();
        const auto pads = padsOnScreen();
        ASSERT_FALSE(pads.empty());
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(rig.click(dock()->chip(TransportDock::Chip::midiLearn)));
            OperatorRig::midway();
            EXPECT_EQ(padsOnScreen(), pads) << "while it slides in";
            rig.settle();
            ASSERT_TRUE(banner->isVisible());
            EXPECT_EQ(padsOnScreen(), pads) << "with it in";

            // A pad clicked while the learn waits is armed for it, and the banner says which.
            const SoundButton pad = rig.padsWithAudio().back();
            PadGridView* grid = rig.grid();
            ASSERT_TRUE(rig.click(grid, grid->tileRect(grid->indexOf(pad.id)).center().toPoint()));
            rig.settle();
            EXPECT_TRUE(banner->textLabel()->fullText().contains(QString::fromStdString(pad.title)))
                << banner->textLabel()->fullText().toStdString();
            EXPECT_FALSE(rig.anythingPlaying()) << "the click armed the learn, it fired nothing";
            if (round == 0) rig.png(QString("learn_banner_%1").arg(size.width()));

            ASSERT_TRUE(rig.click(banner->cancelButton()));
            OperatorRig::midway();
            EXPECT_EQ(padsOnScreen(), pads) << "while it slides out";
            rig.settle();
            EXPECT_FALSE(banner->isVisible());
            EXPECT_EQ(padsOnScreen(), pads);
            ASSERT_TRUE(rig.alive());
        }
    }

    // Over the stacks it lies over the master strip: GO stays where it was, in reach.
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    rig.settle();
    QWidget* go = rig.find<stacks::GoStrip>()->goButton();
    const QRect goAt(go->mapTo(&rig.window(), QPoint(0, 0)), go->size());
    ASSERT_TRUE(rig.click(dock()->chip(TransportDock::Chip::midiLearn)));
    rig.settle();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(QRect(go->mapTo(&rig.window(), QPoint(0, 0)), go->size()), goAt);
    QWidget* hit = rig.window().childAt(goAt.center());
    EXPECT_TRUE(hit == go || go->isAncestorOf(hit)) << "GO is not covered";
    rig.png("learn_banner_stacks");
}

TEST_F(WindowFit, TheStatusLineShowsASentenceWholeAt1280x800) {
    store().document().setIsDirty(true); // the "Unsaved" badge takes its room too
    const QStringList sentences = {
        "Saved Game Day.quorvale · 12 pads linked",
        "Playing Organ Fanfare · Walk-Up Sting 12",
        "Stopped · Crowd Roar · the stack is done",
    };
    for (const QSize size : {QSize(1280, 800), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        rig.window().resize(size);
        rig.settle();
        for (const QString& text : sentences) {
            SCOPED_TRACE(text.toStdString());
            ASSERT_EQ(text.size(), 40);
            store().shell().setStatusMessage(text.toStdString());
            rig.settle();
            ElidedLabel* status = dock()->statusLabel();
            EXPECT_TRUE(status->isVisible());
            EXPECT_EQ(status->text(), text) << "shown whole";
            EXPECT_TRUE(dock()->rect().contains(QRect(status->mapTo(dock(), QPoint(0, 0)), status->size())));
        }
        EXPECT_TRUE(dock()->stopButton()->isVisible());
        EXPECT_TRUE(dock()->broadcastPicker()->isVisible());
        EXPECT_TRUE(dock()->unsavedBadge()->isVisible());
        rig.png(QString("status_line_%1").arg(size.width()));
    }
    // A longer error is cut, and whole one hover away.
    const QString error = "The audio writer stopped unexpectedly (/home/op/Takes/take-12.wav: System error: No "
                          "space left on device)";
    store().shell().setStatusMessage(error.toStdString());
    rig.settle();
    EXPECT_EQ(dock()->statusLabel()->toolTip(), error);
}

// ---- The first window on small screens --------------------------------------------------------------------

/// Names the screen size a child run of this binary is given (one platform per process).
constexpr const char* kScreenVariable = "QV_TEST_SMALL_SCREEN";

TEST(FirstWindow, OpensInsideA1280x800OrA1024x768ScreenWithStopOnIt) {
    guiApp();
    for (const QSize screen : {QSize(1280, 800), QSize(1024, 768)}) {
        SCOPED_TRACE(screen.width());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString config = folder.filePath("screen.json");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
                                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(screen.width())
                       .arg(screen.height())
                       .toUtf8());
        file.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        env.insert(kScreenVariable, QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=DISABLED_FirstWindowOnOneScreen.*", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForFinished(90000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

// Run only by the test above, in a process whose offscreen screen has the size it names.
TEST(DISABLED_FirstWindowOnOneScreen, OpensInsideTheScreenWithStopOnIt) {
    const QStringList named = qEnvironmentVariable(kScreenVariable).split('x');
    ASSERT_EQ(named.size(), 2) << "run by FirstWindow.OpensInsideA1280x800OrA1024x768ScreenWithStopOnIt";
    OperatorRig rig({}, OperatorRig::WindowSize::asOpened);
    ASSERT_TRUE(rig.started());
    const QRect area = rig.window().screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(named[0].toInt(), named[1].toInt())) << "the screen of the configuration";
    EXPECT_TRUE(area.contains(rig.window().frameGeometry()));
    EXPECT_EQ(rig.window().frameGeometry().size(), area.size()) << "the default size, cut to the screen";
    auto* dock = rig.find<TransportDock>();
    ASSERT_TRUE(dock);
    for (QWidget* button : {static_cast<QWidget*>(dock->stopButton()), static_cast<QWidget*>(dock->pauseButton())}) {
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(area.contains(onScreen)) << "Stop and Pause on the screen";
    }
    const auto pad = rig.padsWithAudio().front();
    rig.store().playback().fire(pad);
    ASSERT_TRUE(rig.waitPlaying(pad.id));
    ASSERT_TRUE(rig.click(dock->stopButton()));
    EXPECT_TRUE(rig.waitPlaying(pad.id, false)) << "Stop is there to press";
    rig.settle();
    rig.png(QStringLiteral("first_window_%1x%2").arg(area.width()).arg(area.height()));

    // A size restored from a larger screen comes back inside this one.
    rig.window().setGeometry(-200, -100, 1920, 1080);
    app::QuorvaleApp::guardWindowSize(rig.window());
    rig.settle();
    EXPECT_TRUE(area.contains(rig.window().frameGeometry()));
    EXPECT_TRUE(area.contains(QRect(dock->stopButton()->mapToGlobal(QPoint(0, 0)), dock->stopButton()->size())));
}

} // namespace
} // namespace qv::test
