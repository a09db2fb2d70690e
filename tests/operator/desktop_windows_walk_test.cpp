// The program's windows on an operator's desktop: a window manager that frames every window with a title bar,
// a panel along the bottom of a 1280 x 800 or a 1366 x 768 screen, and the stage outputs pushed onto that
// same screen (always on top, as a show sets them). The main window with its frame and Stop fits the work
// area; Settings stays on the screen with its Done and close on every pane; the windows the operator opens
// come up above the stage outputs; a question comes up over the window that asked, never over a stage
// output; a window the program makes larger before the window manager has shown it fits once shown. Each
// desktop is an X server and a window manager of the test's own; the checks run in a child process on it
// (one platform per process), reading the window manager's own stacking order.
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QThread>

#include <signal.h>

#include "OperatorRig.h"
#include "audio_setup/AudioSetupParts.h"
#include "help/views/HelpParts.h"
#include "model/SettingsPane.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "settings/SettingsHub.h"
#include "shell/dock/TransportDock.h"
#include "shell/top/AudioPatchWindowHost.h"
#include "shell/top/StageOutputs.h"
#include "shell/widgets/WindowQuestion.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/outputs/SurfacePushController.h"
#include "store/core/StorePrompter.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "support/ChildTests.h"
#include "support/OwnDesktop.h"

namespace qv::test {
namespace {

/// The panel's strip along the bottom of each desktop.
constexpr int kDesktopPanel = 32;
/// Names the desktop's screen size for a child run ("1280x800").
constexpr const char* kDesktopVariable = "QV_TEST_DESKTOP";
/// Names the desktop's window manager (its process id) for a child run.
constexpr const char* kWindowManagerVariable = "QV_TEST_DESKTOP_WM";
/// How long the window manager may take to frame, place or stack a window on a loaded machine.
constexpr int kWindowManagerMs = 5000;

/// Runs the disabled tests `filter` names (`count` of them) in a child process on a desktop of its own,
/// 1280 x 800 and then 1366 x 768, each with its panel.
void runOnDesktops(const char* filter, int count) {
    guiApp();
    for (const QSize screen : {QSize(1280, 800), QSize(1366, 768)}) {
        SCOPED_TRACE(screen.width());
        OwnDesktop desktop(screen, kDesktopPanel);
        ASSERT_TRUE(desktop.started()) << "no desktop of the test's own (Xvfb and openbox from "
                                          "scripts/install-deps.sh, the script of run-tests.sh)";
        QProcessEnvironment env;
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(desktop.display()));
        env.insert(kDesktopVariable, QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
        env.insert(kWindowManagerVariable, QString::number(desktop.windowManager()));
        EXPECT_TRUE(runDisabledTestsInChild(filter, env, count, 150000));
    }
}

// ---- In the child, on the desktop ---------------------------------------------------------------------

/// The desktop the parent named: its screen, and its work area (the screen less the panel along its bottom).
struct Desktop {
    QSize screen;
    QRect area;

    /// The rig started, on the desktop the parent started.
    ::testing::AssertionResult ready(OperatorRig& rig) {
        if (!rig.started()) return ::testing::AssertionFailure() << "the program did not start";
        const QStringList named = qEnvironmentVariable(kDesktopVariable).split('x');
        if (named.size() != 2) return ::testing::AssertionFailure() << "run only by its parent test, on a desktop";
        screen = QSize(named[0].toInt(), named[1].toInt());
        area = QGuiApplication::primaryScreen()->availableGeometry();
        if (QGuiApplication::primaryScreen()->geometry().size() != screen ||
            area != QRect(0, 0, screen.width(), screen.height() - kDesktopPanel))
            return ::testing::AssertionFailure() << "not the desktop the parent started";
        return ::testing::AssertionSuccess();
    }
};

std::string describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

/// A tool of the desktop's, run on its display; its standard output.
QString xTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// The window manager's stacking order of the windows it manages, bottom first.
std::vector<WId> stackingOrder() {
    const QString line = xTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    std::vector<WId> order;
    for (const QString& id : line.section('#', 1).split(',', Qt::SkipEmptyParts))
        order.push_back(WId(id.trimmed().toULongLong(nullptr, 16)));
    return order;
}

/// `window` lies above every one of `under` in the window manager's stacking order.
bool stackedAbove(QWidget* window, const std::vector<QWidget*>& under) {
    const auto order = stackingOrder();
    // The window's own id: the platform makes a new one for a window whose flags change while it is hidden.
    const auto at = [&](QWidget* w) {
        return std::find(order.begin(), order.end(), w->windowHandle()->winId()) - order.begin();
    };
    const auto top = at(window);
    if (top == std::ptrdiff_t(order.size())) return false;
    return std::all_of(under.begin(), under.end(), [&](QWidget* w) {
        const auto below = at(w);
        return below < std::ptrdiff_t(order.size()) && below < top;
    });
}

/// The window's frame on the screen as the window manager has it (its _NET_FRAME_EXTENTS round the window's
/// inside), not as the toolkit last read it; nothing before the window manager has framed it.
std::optional<QRect> frameOnScreen(QWidget* window) {
    const QStringList extents =
        xTool("xprop", {"-id", QString::number(window->windowHandle()->winId()), "_NET_FRAME_EXTENTS"})
            .section('=', 1)
            .split(',', Qt::SkipEmptyParts);
    if (extents.size() != 4) return std::nullopt;
    // Left, right, top, bottom.
    return window->geometry().adjusted(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(),
                                       extents[1].trimmed().toInt(), extents[3].trimmed().toInt());
}

/// Waits for the window manager to have framed `window` with a title bar above its inside.
bool framed(QWidget* window) {
    return QTest::qWaitFor(
        [&] {
            const auto frame = frameOnScreen(window);
            return frame && frame->top() < window->geometry().top();
        },
        kWindowManagerMs);
}

/// Waits for `window`'s frame to lie inside `area`; false (and where it lies) when it does not.
::testing::AssertionResult frameInside(QWidget* window, const QRect& area) {
    std::optional<QRect> frame;
    if (QTest::qWaitFor(
            [&] {
                frame = frameOnScreen(window);
                return frame && area.contains(*frame);
            },
            kWindowManagerMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the frame " << (frame ? describe(*frame) : std::string("(none)"))
                                         << " lies past " << describe(area);
}

/// `control` lies whole on `area` and inside its window, and is the widget under the pointer at its centre.
::testing::AssertionResult reachableNow(QWidget* control, const QRect& area, const char* what) {
    if (!control || !control->isVisible()) return ::testing::AssertionFailure() << what << " is not shown";
    QWidget* window = control->window();
    const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
    const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
    if (!window->rect().contains(inWindow) || !area.contains(onScreen))
        return ::testing::AssertionFailure() << what << " at " << describe(onScreen) << " lies off " << describe(area);
    QWidget* hit = window->childAt(inWindow.center());
    if (hit != control && !control->isAncestorOf(hit)) return ::testing::AssertionFailure() << what << " is covered";
    return ::testing::AssertionSuccess();
}

/// Waits for reachableNow(): after its window was resized, the toolkit learns where the window manager put it
/// from the answers to each of the program's requests in turn, the last one last.
::testing::AssertionResult reachable(QWidget* control, const QRect& area, const char* what) {
    if (QTest::qWaitFor([&] { return bool(reachableNow(control, area, what)); }, kWindowManagerMs))
        return ::testing::AssertionSuccess();
    return reachableNow(control, area, what);
}

/// The whole screen as it shows now, beside the test binary as desktop_NAME_WxH.png.
void screenshot(const QString& name, QSize screen) {
    QDir().mkpath(QV_VIEW_IMAGE_DIR);
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    xTool("ffmpeg",
          {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size", size, "-i", qEnvironmentVariable("DISPLAY"),
           "-frames:v", "1", QStringLiteral(QV_VIEW_IMAGE_DIR "/desktop_%1_%2.png").arg(name, size)});
}

TEST(OperatorDesktop, TheWindowsFitAndStackOnA1280x800AndA1366x768DesktopWithAPanel) {
    runOnDesktops("DISABLED_OnTheDesktop.*", 5);
}

// Run only by the test above, on its desktop.
TEST(DISABLED_OnTheDesktop, TheMainWindowFitsTheWorkAreaWithItsFrameAndStopOnIt) {
    OperatorRig rig({}, OperatorRig::WindowSize::asOpened);
    Desktop desktop;
    ASSERT_TRUE(desktop.ready(rig));
    ShellRoot& window = rig.window();
    ASSERT_TRUE(framed(&window)) << "the window manager gave the main window no title bar";
    EXPECT_TRUE(frameInside(&window, desktop.area));
    rig.settle();
    // The window manager lets it be made as small as the work area, frame and all.
    const auto frame = frameOnScreen(&window);
    ASSERT_TRUE(frame);
    const QSize decorations = frame->size() - window.size();
    EXPECT_LE(window.minimumWidth() + decorations.width(), desktop.area.width());
    EXPECT_LE(window.minimumHeight() + decorations.height(), desktop.area.height());
    auto* dock = rig.find<TransportDock>();
    ASSERT_TRUE(dock);
    EXPECT_TRUE(reachable(dock->stopButton(), desktop.area, "Stop"));
    EXPECT_TRUE(reachable(dock->pauseButton(), desktop.area, "Pause"));
    EXPECT_TRUE(window.rect().contains(QRect(dock->mapTo(&window, QPoint(0, 0)), dock->size())))
        << "the dock is cut by the window's bottom";
    screenshot("main_window", desktop.screen);

    // Stop is there to press, more than once.
    for (int round = 0; round < 2; ++round) {
        const auto pad = rig.padsWithAudio().front();
        rig.store().playback().fire(pad);
        ASSERT_TRUE(rig.waitPlaying(pad.id));
        ASSERT_TRUE(rig.click(dock->stopButton()));
        EXPECT_TRUE(rig.waitPlaying(pad.id, false));
        rig.settle();
    }
}

TEST(DISABLED_OnTheDesktop, SettingsStaysOnTheScreenWithItsDoneAndCloseOnEveryPane) {
    OperatorRig rig({}, OperatorRig::WindowSize::asOpened);
    Desktop desktop;
    ASSERT_TRUE(desktop.ready(rig));
    rig.store().shell().setShown(ShellState::Sheet::showSetup, true);
    rig.settle();
    QDialog* settings = rig.window().sheet(ShellState::Sheet::showSetup);
    ASSERT_TRUE(settings);
    auto* hub = settings->findChild<SettingsHub*>();
    auto* sidebar = settings->findChild<QScrollArea*>(QStringLiteral("settingsSidebar"));
    ASSERT_TRUE(hub && sidebar);
    ASSERT_TRUE(framed(settings));
    for (int round = 0; round < 2; ++round)
        for (SettingsPane pane : settings_pane::sidebarOrder) {
            const std::string id(settings_pane::id(pane));
            SCOPED_TRACE(id);
            sidebar->ensureWidgetVisible(hub->sidebarRow(pane));
            ASSERT_TRUE(rig.click(hub->sidebarRow(pane)));
            rig.settle();
            EXPECT_TRUE(frameInside(settings, desktop.area)) << "Settings";
            EXPECT_TRUE(reachable(hub->doneButton(), desktop.area, "Done"));
            EXPECT_TRUE(reachable(hub->closeButton(), desktop.area, "the close button"));
            if (round == 0 && settings_pane::isWide(pane))
                screenshot(QStringLiteral("settings_") + id.c_str(), desktop.screen);
        }
    ASSERT_TRUE(rig.click(hub->doneButton()));
    rig.settle();
    EXPECT_FALSE(rig.window().sheet(ShellState::Sheet::showSetup));
}

/// The stage display and the scoreboard pushed onto the operator's screen, on top as the show sets them.
struct PushedOutputs {
    std::shared_ptr<SurfacePushController> outputs;
    QWidget* dsm = nullptr;
    QWidget* scoreboard = nullptr;

    ::testing::AssertionResult push(OperatorRig& rig) {
        outputs = std::dynamic_pointer_cast<SurfacePushController>(rig.window().parts().window<StageOutputs>());
        if (!outputs) return ::testing::AssertionFailure() << "no stage outputs";
        outputs->openDsm();
        outputs->openScoreboard();
        rig.settle();
        dsm = outputs->window(StageSurface::dsm);
        scoreboard = outputs->window(StageSurface::scoreboard);
        // Each output takes the keyboard once the window manager has shown it; the last one holds it.
        if (!dsm || !scoreboard || !framed(dsm) || !framed(scoreboard) || !QTest::qWaitForWindowActive(scoreboard))
            return ::testing::AssertionFailure() << "the outputs are not up";
        if (!QTest::qWaitFor(
                [&] { return stackedAbove(dsm, {&rig.window()}) && stackedAbove(scoreboard, {&rig.window()}); },
                kWindowManagerMs))
            return ::testing::AssertionFailure() << "the outputs are not on top of the main window";
        return ::testing::AssertionSuccess();
    }
    std::vector<QWidget*> windows() const { return {dsm, scoreboard}; }
};

void addOutputsAndWindows(ShellParts& parts) {
    addStageOutputs(parts);
    addAudioPatchWindow(parts);
    addHelpParts(parts);
}

TEST(DISABLED_OnTheDesktop, TheWindowsTheOperatorOpensComeUpAboveTheStageOutputs) {
    OperatorRig rig(addOutputsAndWindows, OperatorRig::WindowSize::asOpened);
    Desktop desktop;
    ASSERT_TRUE(desktop.ready(rig));
    PushedOutputs pushed;
    ASSERT_TRUE(pushed.push(rig));
    auto patch = rig.window().parts().window<AudioPatchWindowHost>();
    ASSERT_TRUE(patch);
    using Sheet = ShellState::Sheet;
    const auto sheet = [&](Sheet which) {
        return [&, which]() -> QWidget* {
            rig.store().shell().setShown(which, true);
            rig.settle();
            return rig.window().sheet(which);
        };
    };
    const auto stageWindow = [&](void (StageOutputs::*open)(), StageSurface surface) {
        return [&, open, surface]() -> QWidget* {
            (*pushed.outputs.*open)();
            rig.settle();
            return pushed.outputs->window(surface);
        };
    };
    struct Row {
        const char* name;
        std::function<QWidget*()> open;
    };
    const std::vector<Row> rows = {
        {"settings", sheet(Sheet::showSetup)},
        {"scoreboard_desk", stageWindow(&StageOutputs::openScoreboardDesk, StageSurface::scoreboardDesk)},
        {"dsm_editor", stageWindow(&StageOutputs::openDsmEditor, StageSurface::dsmEditor)},
        {"video_desk", stageWindow(&StageOutputs::openVideoDesk, StageSurface::videoDesk)},
        {"audio_patch",
         [&]() -> QWidget* {
             patch->open();
             rig.settle();
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w->objectName() == QStringLiteral("AudioPatchWindow") && w->isVisible()) return w;
             return nullptr;
         }},
        {"help", sheet(Sheet::showHelp)},
        {"play_log", sheet(Sheet::showLog)},
    };
    for (int round = 0; round < 2; ++round)
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            QWidget* window = row.open();
            ASSERT_TRUE(window && window->isVisible());
            EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(window, pushed.windows()); }, kWindowManagerMs))
                << "it came up under a stage output";
            if (round == 0) screenshot(QStringLiteral("above_outputs_") + row.name, desktop.screen);
            window->close();
            rig.settle();
        }
    // The outputs are still on top of the main window, as the show sets them.
    EXPECT_TRUE(stackedAbove(pushed.dsm, {&rig.window()}));

    // A window open before an output is pushed (Settings, where the push is made) goes under the new output,
    // and comes back in front of it when the operator brings it forward.
    pushed.outputs->closeDsm();
    pushed.outputs->closeScoreboard();
    rig.settle();
    for (int round = 0; round < 2; ++round) {
        QWidget* settings = rows[0].open();
        ASSERT_TRUE(settings);
        pushed.outputs->openDsm();
        rig.settle();
        pushed.dsm = pushed.outputs->window(StageSurface::dsm);
        // The push is done once the display has taken the keyboard, which it asks for when the window manager
        // has shown it: brought forward before, Settings would go under it again.
        ASSERT_TRUE(pushed.dsm && framed(pushed.dsm) && QTest::qWaitForWindowActive(pushed.dsm));
        settings->raise();
        settings->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(settings, {pushed.dsm}); }, kWindowManagerMs))
            << "Settings stays under the stage display";
        settings->close();
        pushed.outputs->closeDsm();
        rig.settle();
    }

    EXPECT_TRUE(rig.alive());
}

// What the question was seen as while it waited.
struct SeenQuestion {
    QWidget* owner = nullptr;
    QRect frame;
    bool aboveOutputs = false;
};

/// Asks a question through the store's prompter, and answers it (as Escape does) once it is up and the
/// window manager has stacked it, or after a while; how it was seen. With a `picture` name, the screen is
/// taken while the question is up.
std::optional<SeenQuestion> askAndSee(OperatorRig& rig, const PushedOutputs& pushed, const QString& picture,
                                      QSize screen) {
    std::optional<SeenQuestion> seen;
    QTimer poll;
    QDeadlineTimer deadline(kWindowManagerMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QDialog* question = shell::WindowQuestion::current();
        if (!question || !question->isVisible()) return;
        const bool above = frameOnScreen(question) && stackedAbove(question, pushed.windows());
        if (!above && !deadline.hasExpired()) return;
        seen = SeenQuestion{question->parentWidget() ? question->parentWidget()->window() : nullptr,
                            frameOnScreen(question).value_or(question->frameGeometry()), above};
        if (!picture.isEmpty()) screenshot(picture, screen);
        question->reject();
    });
    poll.start(50);
    StoreAlert alert;
    alert.title = "Replace the show?";
    alert.buttons = {"Replace", "Cancel"};
    rig.store().prompter().alert(alert);
    return seen;
}

TEST(DISABLED_OnTheDesktop, AQuestionComesUpOverTheWindowThatAskedNeverOverAStageOutput) {
    OperatorRig::Sound sound;
    sound.hardware = audiohw::DummyAudioHardware::create(audiohw::DummyAudioHardware::standardDevices(),
                                                         audiohw::DummyClock::realtime);
    sound.deviceUid = "dummy-output";
    sound.realQuestions = true;
    OperatorRig rig(addOutputsAndWindows, OperatorRig::WindowSize::asOpened, sound);
    Desktop desktop;
    ASSERT_TRUE(desktop.ready(rig));
    PushedOutputs pushed;
    ASSERT_TRUE(pushed.push(rig));
    const auto asked = [&](QWidget* asker, const char* what, const QString& picture) {
        SCOPED_TRACE(what);
        const auto seen = askAndSee(rig, pushed, picture, desktop.screen);
        ASSERT_TRUE(seen) << "no question came up";
        EXPECT_EQ(seen->owner, asker) << "it waits over "
                                      << (seen->owner ? seen->owner->windowTitle().toStdString() : "nothing");
        const QRect under = frameOnScreen(asker).value_or(asker->frameGeometry());
        EXPECT_TRUE(under.contains(seen->frame.center()))
            << "it lies at " << describe(seen->frame) << ", off " << describe(under);
        EXPECT_TRUE(seen->aboveOutputs) << "it came up under a stage output";
        EXPECT_TRUE(desktop.area.contains(seen->frame));
        rig.settle();
    };
    for (int round = 0; round < 2; ++round) {
        // The operator pushed the outputs from the board: the last of them holds the keyboard now.
        pushed.outputs->openScoreboard();
        rig.settle();
        asked(&rig.window(), "asked from the board", round == 0 ? QStringLiteral("question_over_board") : QString());

        // From Settings, where the stage display is pushed again.
        rig.store().shell().setShown(ShellState::Sheet::showSetup, true);
        rig.settle();
        QDialog* settings = rig.window().sheet(ShellState::Sheet::showSetup);
        ASSERT_TRUE(settings);
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
        pushed.outputs->openDsm();
        rig.settle();
        asked(settings, "asked from Settings", round == 0 ? QStringLiteral("question_over_settings") : QString());
        settings->close();
        rig.settle();
    }
    EXPECT_TRUE(rig.alive());
}

/// Holds the desktop's window manager still (as a busy machine may) while it lives.
class PausedWindowManager {
public:
    explicit PausedWindowManager(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
    ~PausedWindowManager() { ::kill(pid_, SIGCONT); }
    PausedWindowManager(const PausedWindowManager&) = delete;
    PausedWindowManager& operator=(const PausedWindowManager&) = delete;

private:
    pid_t pid_;
};

// A window whose content asks for more room than the work area has while the window manager has not shown it
// yet: once it is shown, its frame (title bar and all) lies on the work area. The window manager is held
// still, and the program does not listen while it frames the window, as on a machine busy with other work.
TEST(DISABLED_OnTheDesktop, AWindowMadeLargerBeforeTheWindowManagerShowedItFitsOnceShown) {
    OperatorRig rig({}, OperatorRig::WindowSize::asOpened);
    Desktop desktop;
    ASSERT_TRUE(desktop.ready(rig));
    const auto windowManager = pid_t(qEnvironmentVariableIntValue(kWindowManagerVariable));
    ASSERT_GT(windowManager, 0) << "the parent names the desktop's window manager";
    struct Case {
        const char* what;
        bool whileHeld; // made larger while the window manager is held, else once it framed the window
    };
    for (const Case c : {Case{"made larger while the window manager is held", true},
                         Case{"made larger once it was framed, before the program heard of it", false}}) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Quorvales probe"));
        window.setGeometry(desktop.area.x() + 200, desktop.area.y() + 60, 600, 400);
        const QSize larger(600, desktop.area.height() - 10);
        {
            PausedWindowManager held(windowManager);
            window.show();
            rig.settle();
            if (c.whileHeld) {
                window.resize(larger);
                rig.settle();
            }
        }
        if (!c.whileHeld) {
            // Deaf to the window manager until it has framed the window.
            QDeadlineTimer deadline(kWindowManagerMs);
            while (!frameOnScreen(&window) && !deadline.hasExpired())
                QThread::msleep(10);
            window.resize(larger);
            rig.settle();
        }
        EXPECT_TRUE(frameInside(&window, desktop.area));
    }
    EXPECT_TRUE(rig.alive());
}

} // namespace
} // namespace qv::test
