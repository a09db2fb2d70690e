// The real program in a real window: the executable on the private X server of `make test` (Xvfb) and
// the private PulseAudio server, with a null sink of this test's own as its output. A scripted operator
// clicks and types with real pointer and key events (xdotool), each press after the animations of the
// one before have ended, as a person would; the sound is recorded from the sink's monitor.
//
// Where each control lies comes from the same window built in this process at the real one's size
// (offscreen, animations off). Each press is given to that twin as well, so it stays in the state the
// real window should be in; screenshots of the real window are compared with it.
#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QImage>
#include <QTest>

#include <pulse/channelmap.h>

#include <cstdlib>

#include "app/AppTestSupport.h"
#include "XDisplay.h"
#include "app/QuorvaleApp.h"
#include "board/BoardParts.h"
#include "board/grid/PadGridView.h"
#include "board/grid/PadTileWidget.h"
#include "engine/AudioEngine.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "HeardOnSink.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/PulseTestSupport.h"
#include "shell/ShellRoot.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/top/WorkspaceSwitch.h"
#include "import/ImportParts.h"
#include "settings/SettingsParts.h"
#include "editors/EditorsParts.h"
#include "stacks/StacksParts.h"
#include "store/demo/DemoFactory.h"
#include "store/files/ShowFiles.h"
#include "support/BoardViews.h"

namespace qv::test {
namespace {

using audiohw::test::MonitorRecorder;
using audiohw::test::PrivateSink;

// Longer than the longest animation a press starts (the rails' spring, 0.3 s).
constexpr int kSettleMs = 500;
constexpr int kRate = 48000;

/// The main window built in this process from the program's own parts on the same show; the test gives
/// it the real window's size.
struct Twin : GuiApp {
    explicit Twin(const std::filesystem::path& document) {
        QVMotion::setAnimationsEnabled(false); // the end state of every press at once
        installSharedStockPack(folder / "support");
        QuorvalePaths::setBaseFolders(folder / "support", folder / "documents");
        QuorvalePaths::resetMigrationForTesting();
        SettingsStore::installStandard(makeMemorySettingsStore());
        app::SceneOptions options;
        options.arguments = {"quorvales", document.string()};
        options.hardware = audiohw::DummyAudioHardware::create({dummyTestDevice()}, audiohw::DummyClock::manual);
        options.prompter = std::make_shared<ScriptedPrompter>();
        addBoardParts(options.parts, test::padGrid);
        addStacksParts(options.parts);
        addEditorsParts(options.parts);
        addImportParts(options.parts);
        options.serviceParts = addSettingsPartsWithServices;
        options.padTile = test::padTile;
        options.catchTerminationSignals = false;
        options.standardFolders = false;
        options.endEventLoop = [](int) {};
        scene = std::make_unique<app::QuorvaleApp>(std::move(options));
        started = scene->start();
        QCoreApplication::processEvents();
    }
    ~Twin() {
        if (scene) scene->store().files().waitForDraftWrites();
        scene.reset();
        QVMotion::setAnimationsEnabled(true);
    }
    QWidget& window() { return scene->mainWindow(); }

    /// The visible button inside `area` (a widget's object name) labelled `label`, or whose tooltip starts
    /// with it.
    QAbstractButton* button(const char* area, const QString& label) {
        auto* parent = window().findChild<QWidget*>(area);
        for (auto* b : parent ? parent->findChildren<QAbstractButton*>() : QList<QAbstractButton*>())
            if (b->isVisible() && (b->text() == label || b->toolTip().startsWith(label))) return b;
        return nullptr;
    }
    QWidget* visible(const char* name) {
        for (auto* w : window().findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    WorkspaceSwitch* workspaces() { return window().findChild<WorkspaceSwitch*>(); }

    TempFolder folder;
    std::unique_ptr<app::QuorvaleApp> scene;
    bool started = false;
};

/// The share of the pixels that differ between two pictures of one size by more than a little in any
/// channel.
double differingShare(const QImage& a, const QImage& b) {
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(qRed(p[x]) - qRed(q[x])) > 40 || std::abs(qGreen(p[x]) - qGreen(q[x])) > 40 ||
                         std::abs(qBlue(p[x]) - qBlue(q[x])) > 40;
    }
    return double(differing) / (qint64(a.width()) * a.height());
}

/// The operator: each press goes to the real window as X events and to the twin as Qt events, then
/// waits for the animations; the program must still be running after it.
struct Operator {
    XDisplay& x;
    Twin& twin;
    Program& program;
    QRect window; // the real window on the screen

    ::testing::AssertionResult stillRunning(const QString& after) {
        if (program.process.state() == QProcess::Running) return ::testing::AssertionSuccess();
        program.waitForExit(5000);
        const bool crashed = program.process.exitStatus() == QProcess::CrashExit;
        return ::testing::AssertionFailure() << "the program ended after " << after.toStdString() << " with "
                                             << (crashed ? "signal " : "status ") << program.process.exitCode()
                                             << (program.err.isEmpty() ? "" : "; it said:\n")
                                             << program.err.toStdString();
    }

    ::testing::AssertionResult click(QWidget* target, const QString& what, QPoint local = {-1, -1}) {
        if (!target) return ::testing::AssertionFailure() << "no " << what.toStdString() << " in the twin";
        if (local.x() < 0) local = target->rect().center();
        const QPoint at = window.topLeft() + target->mapTo(&twin.window(), local);
        QString why;
        if (!x.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}, &why))
            return ::testing::AssertionFailure() << why.toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, local);
        QTest::qWait(kSettleMs);
        return stillRunning(what);
    }

    ::testing::AssertionResult key(const QString& xKey, int qtKey, Qt::KeyboardModifiers mods = {}) {
        QString why;
        if (!x.xdotool({"key", xKey}, &why)) return ::testing::AssertionFailure() << why.toStdString();
        // As the real key, to the focused widget, or to the window when none has the focus.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &twin.window(), Qt::Key(qtKey), mods);
        QTest::qWait(kSettleMs);
        return stillRunning(xKey);
    }

    /// Whether the real window (kept beside the test binary as NAME.png) comes to show what the twin shows:
    /// fewer than 2 % of the pixels differ (clocks, meters and playheads move). A slow machine (a sanitized
    /// build under load) may still be animating, so the real window is looked at again for a while. On a
    /// mismatch the twin's picture is kept as NAME-twin.png.
    ::testing::AssertionResult looksLikeTwin(const QString& name) {
        const QImage mine = twin.window().grab().toImage().convertToFormat(QImage::Format_RGB32);
        QDeadlineTimer deadline(15000);
        double share = 1.0;
        for (;;) {
            QString why;
            const QImage real = x.grab(window, name.toStdString() + ".png", &why);
            if (real.isNull()) return ::testing::AssertionFailure() << why.toStdString();
            share = real.size() == mine.size() ? differingShare(real, mine) : 1.0;
            if (share < 0.02) return ::testing::AssertionSuccess();
            if (deadline.hasExpired()) break;
            QTest::qWait(250);
        }
        mine.save(name + "-twin.png");
        return ::testing::AssertionFailure() << name.toStdString() << ".png differs from " << name.toStdString()
                                             << "-twin.png in " << share * 100 << " % of its pixels";
    }
};

using listen::heardFrom;
using listen::silentFrom;

TEST(RealWindow, ClicksAndKeysOfAnOperatorKeepTheProgramRunningAndItsPadsSound) {
    guiApp(); // before the program starts: its process is watched from this thread's event loop
    const char* display = std::getenv("QV_TEST_DISPLAY");
    ASSERT_TRUE(display && *display) << "no private X server: the test services of run-tests.sh start it";
    XDisplay x(QString::fromUtf8(display));
    PrivateSink sink{"qv_window", 2, "Window"};
    std::string failure;
    ASSERT_TRUE(sink.load(&failure)) << "no private PulseAudio server: " << failure;

    // The demo show, its house output this test's sink, opened from the command line as a venue's show
    // with its patch would be.
    ProgramHome home;
    home.withStockPack();
    const auto document = home.folder / "Game Day.quorvale";
    {
        QuorvalePaths::setBaseFolders(home.data(), home.home() / "Documents"); // the program's own
        StockSFX stock;
        ShowSet show = DemoFactory(stock).buildDemoShow();
        AudioIoConfig& io = show.options.emplace().io;
        io.primaryOutputDeviceUID = sink.uid();
        io.bufferSamples = 1024; // headroom on a busy machine
        io.ensureMaps();
        for (auto& map : io.busMaps)
            map.deviceUID = sink.uid();
        const auto encoded = json::encodePretty(show);
        ASSERT_TRUE(encoded.text);
        ASSERT_TRUE(writeFileAtomically(document, *encoded.text));
    }

    // The twin is made while the program starts.
    Program program(home);
    auto env = home.environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.name());
    env.insert("QUORVALES_AUDIO_BACKEND", "pulse");
    program.process.setProcessEnvironment(env);
    program.start({QString::fromStdString(document.string())});
    Twin twin(document);
    ASSERT_TRUE(twin.started);
    ASSERT_TRUE(program.waitForOutput("Quorvales ready", 30000)) << program.err.toStdString();
    QString why;
    const auto window = x.windowOf(program.process.processId(), QVMetrics::minWindow, 10000, &why);
    ASSERT_TRUE(window) << why.toStdString();
    twin.window().resize(window->size());
    Operator op{x, twin, program, *window};
    QTest::qWait(kSettleMs);
    // Clicks land where the twin's controls are.
    ASSERT_TRUE(op.looksLikeTwin("real-window-start"));

    MonitorRecorder recorder;
    pa_channel_map stereo;
    pa_channel_map_init_stereo(&stereo);
    ASSERT_TRUE(recorder.start(sink.monitor(), stereo, kRate, &failure)) << failure;

    // The dock's Pause, Resume and Stop are heard to act on a pad that plays ("4": Crowd Roar, 8 s).
    std::size_t mark = recorder.frames();
    ASSERT_TRUE(op.key("4", Qt::Key_4));
    ASSERT_TRUE(heardFrom(recorder, mark)) << "the pad's key was not heard";
    const auto dockButton = [&](const QString& label) { return twin.button("TransportDock", label); };
    const auto pressHeard = [&](const QString& label, bool sounding) -> ::testing::AssertionResult {
        const std::size_t at = recorder.frames();
        if (auto r = op.click(dockButton(label), label); !r) return r;
        if (sounding ? heardFrom(recorder, at) : silentFrom(recorder, at)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << label.toStdString() << " was not heard to act";
    };
    ASSERT_TRUE(pressHeard("Pause", false));
    ASSERT_TRUE(pressHeard("Resume", true));
    ASSERT_TRUE(pressHeard("Stop", false));

    // Every press once more and again, each after the animation of the one before has ended.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(op.click(dockButton("Stop"), "Stop"));
        ASSERT_TRUE(op.click(dockButton("Pause"), "Pause"));
        ASSERT_TRUE(op.click(dockButton("Resume"), "Resume"));
    }
    const auto railButton = [&](const QString& label) { return twin.button("TopChromeBar", label); };
    // The rails by their top-bar buttons and their keys; the left one hidden by its key must look as the
    // twin's.
    const auto rails = [&](const QString& workspace, QStringList buttons) -> ::testing::AssertionResult {
        for (const QString& rail : buttons)
            for (int press = 0; press < 2; ++press)
                if (auto r = op.click(railButton(rail), workspace + " " + rail); !r) return r;
        for (int press = 0; press < 2; ++press) {
            if (auto r = op.key("ctrl+bracketleft", Qt::Key_BracketLeft, Qt::ControlModifier); !r) return r;
            if (press == 0)
                if (auto r = op.looksLikeTwin("real-window-" + workspace.toLower() + "-left-hidden"); !r) return r;
        }
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(rails("Board", {"Left rail", "Right rail", "Stage focus"}));
    for (int press = 0; press < 2; ++press)
        ASSERT_TRUE(op.key("ctrl+bracketright", Qt::Key_BracketRight, Qt::ControlModifier));

    WorkspaceSwitch* workspaces = twin.workspaces();
    ASSERT_TRUE(workspaces);
    ASSERT_TRUE(op.click(workspaces, "Stacks", workspaces->segmentRect(WorkspaceMode::stacks).center()));
    for (int press = 0; press < 3; ++press)
        ASSERT_TRUE(op.click(twin.visible("go"), "GO"));
    ASSERT_TRUE(rails("Stacks", {"Left rail", "Right rail"}));
    ASSERT_TRUE(op.click(workspaces, "Board", workspaces->segmentRect(WorkspaceMode::board).center()));

    // After all that, a pad's key is still heard.
    mark = recorder.frames();
    ASSERT_TRUE(op.key("1", Qt::Key_1));
    EXPECT_TRUE(heardFrom(recorder, mark)) << "the pad's key was not heard after the presses";
    EXPECT_TRUE(op.looksLikeTwin("real-window-end"));

    ASSERT_TRUE(op.stillRunning("the pad's key"));
    ASSERT_TRUE(program.terminate());
    ASSERT_TRUE(program.waitForExit(15000));
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0) << program.err.toStdString();
}

} // namespace
} // namespace qv::test
