// The main window on the screens operators have, animations on: the MIDI learn banner takes its own room
// above the workspace, covering no pad, and names the pad it waits for; the dock's status line shows a sentence whole
// at 1280 x 800 and a longer message whole at 1280 x 800 and 1024 x 768; the first window opens inside a 1280 x 800 or
// a 1024 x 768 screen with Stop on it; and every sheet and window the program opens fits such a screen, with its Done
// or Close (and the controls a show needs of it) on it.
#include <QAbstractButton>
#include <QLayout>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolTip>

#include "OperatorRig.h"
#include "audio_editor/views/AudioEditorParts.h"
#include "audio_editor/views/MiniDawTransportBar.h"
#include "audio_setup/AudioSetupParts.h"
#include "editors/cue/AudioEffectManager.h"
#include "help/views/HelpParts.h"
#include "library/views/LibraryParts.h"
#include "model/SettingsPane.h"
#include "settings/SettingsHub.h"
#include "shell/dock/TransportDock.h"
#include "shell/midi/MidiLearnBanner.h"
#include "shell/theme/LineLimitedLabel.h"
#include "shell/theme/QVButton.h"
#include "shell/top/AudioPatchWindowHost.h"
#include "shell/top/StageOutputs.h"
#include "stacks/GoStrip.h"
#include "stage/outputs/StageOutputsParts.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "support/ChildTests.h"

namespace qv::test {
namespace {

struct WindowFit : ::testing::Test {
    OperatorRig rig;

    void SetUp() override { ASSERT_TRUE(rig.started()); }
    AppStore& store() { return rig.store(); }
    TransportDock* dock() { return rig.find<TransportDock>(); }
    /// No pad lies under the banner, and every pad is in the window.
    void expectUncovered(const MidiLearnBanner& banner, const char* when) {
        const QRect strip(banner.mapTo(&rig.window(), QPoint(0, 0)), banner.size());
        for (const QRect& r : padsOnScreen()) {
            EXPECT_FALSE(banner.isVisible() && strip.intersects(r)) << "a pad under the banner " << when;
            EXPECT_TRUE(rig.window().rect().contains(r)) << "a pad off the window " << when;
        }
    }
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

TEST_F(WindowFit, TheLearnBannerCoversNoPadAndNamesThePadItWaitsFor) {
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
            expectUncovered(*banner, "while it slides in");
            rig.settle();
            ASSERT_TRUE(banner->isVisible());
            EXPECT_GT(banner->height(), 0);
            expectUncovered(*banner, "with it in");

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
            expectUncovered(*banner, "while it slides out");
            rig.settle();
            EXPECT_FALSE(banner->isVisible());
            EXPECT_EQ(padsOnScreen(), pads);
            ASSERT_TRUE(rig.alive());
        }
    }

    // Over the stacks: GO and the strip under it stay uncovered and in reach.
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    rig.settle();
    QWidget* go = rig.find<stacks::GoStrip>()->goButton();
    ASSERT_TRUE(rig.click(dock()->chip(TransportDock::Chip::midiLearn)));
    rig.settle();
    ASSERT_TRUE(banner->isVisible());
    const QRect strip(banner->mapTo(&rig.window(), QPoint(0, 0)), banner->size());
    QWidget* body = rig.window().body();
    EXPECT_FALSE(strip.intersects(QRect(body->mapTo(&rig.window(), QPoint(0, 0)), body->size())))
        << "the banner lies on the stacks";
    QWidget* hit = rig.window().childAt(QRect(go->mapTo(&rig.window(), QPoint(0, 0)), go->size()).center());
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

// A message longer than a sentence: at 1280 x 800 it wraps onto the dock's second line beside the
// controls, at 1024 x 768 (no sentence's room beside them) the status pieces take a line of their own;
// either way it reads whole, and a standing warning beside it is whole in its tooltip at least.
TEST_F(WindowFit, ALongStatusReadsWholeAt1280x800And1024x768) {
    store().document().setIsDirty(true);
    const QString error = "Save failed: No space left on device (cannot write /home/op/Shows/Game Day.quorvale)";
    const QString warning = "The data folder takes no drafts: /home/op/.local/share/Quorvales is read-only";
    for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        rig.window().resize(size);
        store().shell().setStatusMessage(error.toStdString());
        rig.settle();
        ElidedLabel* status = dock()->statusLabel();
        const int dockHeight = dock()->height();
        const auto expectInDock = [&](QWidget* w) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(dock()->rect().contains(QRect(w->mapTo(dock(), QPoint(0, 0)), w->size())));
        };
        expectInDock(status);
        EXPECT_FALSE(status->isElided()) << status->text().toStdString();
        EXPECT_EQ(status->toolTip(), error);
        EXPECT_TRUE(dock()->stopButton()->isVisible());
        EXPECT_TRUE(rig.window().rect().contains(QRect(dock()->mapTo(&rig.window(), QPoint(0, 0)), dock()->size())));
        rig.png(QString("status_long_%1").arg(size.width()));

        store().shell().setStandingWarning("folder", warning.toStdString());
        store().shell().setStatusMessage(error.toStdString());
        rig.settle();
        expectInDock(dock()->standingLabel());
        expectInDock(status);
        EXPECT_EQ(dock()->standingLabel()->toolTip(), warning);
        EXPECT_EQ(status->toolTip(), error);
        EXPECT_EQ(dock()->height(), dockHeight) << "the dock stands still while messages change";
        rig.png(QString("status_standing_%1").arg(size.width()));
        store().shell().setStandingWarning("folder", "");
    }
}

// A failed save said while a standing warning stands (autosave failing on a full disk): the failure reads
// whole, the warning beside it is cut where it must be and whole in its tooltip, and gets its room back
// once a short message follows; the dock stands still. Each cut text's tooltip shows on the pointer's rest
// while another window (a sheet) has the keyboard, as it does after a save from the Save Project sheet.
TEST_F(WindowFit, AFailedSaveBesideAStandingWarningReadsWholeWithEveryTooltipShown) {
    store().document().setIsDirty(true);
    const QString error = "Save failed: No space left on device (cannot write /home/op/Shows/Game Day.quorvale)";
    const QString warning =
        "Autosave failed: the disk holding the data folder is full \u2014 unsaved changes are only in memory";
    for (const QSize size : {QSize(1280, 800), QSize(1366, 768), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        rig.window().resize(size);
        store().shell().setStatusMessage(error.toStdString());
        rig.settle();
        const int dockHeight = dock()->height();
        store().shell().setStandingWarning("autosave", warning.toStdString());
        store().shell().setStatusMessage(error.toStdString());
        rig.settle();
        ElidedLabel* status = dock()->statusLabel();
        ElidedLabel* standing = dock()->standingLabel();
        for (ElidedLabel* label : {status, standing}) {
            EXPECT_TRUE(label->isVisible());
            EXPECT_TRUE(dock()->rect().contains(QRect(label->mapTo(dock(), QPoint(0, 0)), label->size())));
        }
        EXPECT_FALSE(status->isElided()) << "the failure reads " << status->text().toStdString();
        EXPECT_EQ(status->toolTip(), error);
        EXPECT_EQ(standing->toolTip(), QString(warning));
        EXPECT_TRUE(dock()->stopButton()->isVisible());
        EXPECT_EQ(dock()->height(), dockHeight) << "the dock stands still while messages change";
        rig.png(QString("status_failed_save_%1").arg(size.width()));
        const int squeezed = standing->width();
        store().shell().setStatusMessage("Saved");
        rig.settle();
        EXPECT_GT(standing->width(), squeezed) << "the warning has its room back";
        store().shell().setStatusMessage(error.toStdString());
        rig.settle();
        store().shell().setStandingWarning("autosave", "");
        rig.settle();
    }

    // The tooltips show while a sheet holds the keyboard.
    rig.window().resize(1280, 800);
    store().shell().setStandingWarning("autosave", warning.toStdString());
    store().shell().setStatusMessage(error.toStdString());
    store().shell().setShown(ShellState::Sheet::showLog, true);
    rig.settle();
    QDialog* sheet = rig.window().sheet(ShellState::Sheet::showLog);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    for (ElidedLabel* label : {dock()->standingLabel(), dock()->statusLabel()}) {
        SCOPED_TRACE(label->fullText().toStdString());
        QToolTip::hideText();
        QTest::mouseMove(rig.window().windowHandle(), label->mapTo(&rig.window(), label->rect().center()));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == label->fullText(); }, 3000))
            << "no tooltip on the pointer's rest";
    }
    QToolTip::hideText();
    rig.closeSheets();
}

// ---- The first window on small screens --------------------------------------------------------------------

/// Names the screen size a child run of this binary is given (one platform per process).
constexpr const char* kScreenVariable = "QV_TEST_SMALL_SCREEN";

/// Runs the disabled test `childTest` of this binary once in a process of its own whose only screen is
/// 1280 x 800, then once with a 1024 x 768 one.
void runOnSmallScreens(const char* childTest) {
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
        QProcessEnvironment env;
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        env.insert(kScreenVariable, QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
        EXPECT_TRUE(runDisabledTestsInChild(childTest, env, 1, 90000));
    }
}

/// The available area of the child's screen, checked against the size its parent named.
::testing::AssertionResult namedScreen(QRect& area) {
    const QStringList named = qEnvironmentVariable(kScreenVariable).split('x');
    if (named.size() != 2) return ::testing::AssertionFailure() << "run only by its parent test, on a small screen";
    area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.size() != QSize(named[0].toInt(), named[1].toInt()))
        return ::testing::AssertionFailure() << "not the screen of the configuration";
    return ::testing::AssertionSuccess();
}

TEST(FirstWindow, OpensInsideA1280x800OrA1024x768ScreenWithStopOnIt) {
    runOnSmallScreens("DISABLED_FirstWindowOnOneScreen.*");
}

// Run only by the test above, in a process whose offscreen screen has the size it names.
TEST(DISABLED_FirstWindowOnOneScreen, OpensInsideTheScreenWithStopOnIt) {
    OperatorRig rig({}, OperatorRig::WindowSize::asOpened);
    ASSERT_TRUE(rig.started());
    QRect area;
    ASSERT_TRUE(namedScreen(area));
    ASSERT_EQ(rig.window().screen()->availableGeometry(), area);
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

// ---- Every sheet and window on small screens ---------------------------------------------------------

TEST(EverySheetAndWindow, FitsA1280x800OrA1024x768ScreenWithItsDoneOnIt) {
    runOnSmallScreens("DISABLED_SheetsAndWindowsOnOneScreen.*");
}

/// The visible button of `window` showing `text` (none: null).
QAbstractButton* buttonIn(QWidget* window, const QString& text) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().remove('&') == text) return b;
    return nullptr;
}

/// The window lies inside `area`, nothing in it is squeezed below what its layout needs, and each of
/// `controls` is whole on it (cut by nothing) and under the pointer where it is drawn.
::testing::AssertionResult fitsOn(QWidget* window, const QRect& area, const std::vector<QWidget*>& controls) {
    if (!window || !window->isVisible()) return ::testing::AssertionFailure() << "not open";
    const QRect frame = window->frameGeometry();
    if (!area.contains(frame))
        return ::testing::AssertionFailure() << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                             << frame.height() << " past the screen";
    if (QLayout* layout = window->layout()) {
        const QSize least = layout->totalMinimumSize();
        if (least.width() > window->width() || least.height() > window->height())
            return ::testing::AssertionFailure() << "its content needs " << least.width() << "x" << least.height();
    }
    for (QWidget* control : controls) {
        if (!control || !control->isVisible()) return ::testing::AssertionFailure() << "a control is missing";
        const QString name = control->metaObject()->className() + (" " + control->toolTip().left(24));
        const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
        if (!window->rect().contains(inWindow) ||
            !area.contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())))
            return ::testing::AssertionFailure() << name.toStdString() << " lies off the window";
        // Cut by nothing it lies in (a scroll area's view, a panel narrower than it).
        QRect seen = inWindow;
        for (QWidget* holder = control->parentWidget(); holder && holder != window; holder = holder->parentWidget())
            seen &= QRect(holder->mapTo(window, QPoint(0, 0)), holder->size());
        if (seen != inWindow) return ::testing::AssertionFailure() << name.toStdString() << " is cut";
        QWidget* hit = window->childAt(inWindow.center());
        if (hit != control && !control->isAncestorOf(hit))
            return ::testing::AssertionFailure() << name.toStdString() << " is covered";
    }
    return ::testing::AssertionSuccess();
}

// Run only by the test above, in a process whose one screen has the size it names.
TEST(DISABLED_SheetsAndWindowsOnOneScreen, EachFitsTheScreenWithItsDoneOnIt) {
    OperatorRig rig(
        [](ShellParts& parts) {
            addAudioPatchWindow(parts);
            addStageOutputs(parts);
            addAudioEditorParts(parts);
            addLibraryParts(parts);
            addHelpParts(parts);
        },
        OperatorRig::WindowSize::asOpened);
    ASSERT_TRUE(rig.started());
    QRect area;
    ASSERT_TRUE(namedScreen(area));
    AppStore& store = rig.store();
    ShellState& shell = store.shell();
    const SoundButton pad = rig.padsWithAudio().front();
    auto stage = rig.window().parts().window<StageOutputs>();
    auto patch = rig.window().parts().window<AudioPatchWindowHost>();
    ASSERT_TRUE(stage && patch);

    using Sheet = ShellState::Sheet;
    using Controls = std::function<std::vector<QWidget*>(QWidget*)>;
    const auto named = [](QStringList texts) -> Controls {
        return [texts](QWidget* w) {
            std::vector<QWidget*> out;
            for (const QString& t : texts)
                out.push_back(buttonIn(w, t));
            return out;
        };
    };
    const auto byName = [](const char* object) -> Controls {
        return [object](QWidget* w) { return std::vector<QWidget*>{w->findChild<QWidget*>(object)}; };
    };
    struct Row {
        const char* name;
        std::function<QWidget*()> open;
        Controls controls;
    };
    // A window opened beside the main one: the top-level window that shows now and did not before.
    const auto newWindow = [](const std::function<void()>& open) {
        return [open]() -> QWidget* {
            QList<QWidget*> before;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) before << w;
            open();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !before.contains(w)) return w;
            return nullptr;
        };
    };
    const auto sheet = [&](Sheet which) {
        return [&, which]() -> QWidget* {
            if (which == Sheet::showAEM)
                shell.openCueEditor(pad.id, false);
            else if (which == Sheet::showSaveProject)
                store.files().project().openSaveProjectSheet(SaveProjectPurpose::saveAs);
            else {
                if (which == Sheet::showWaveformStudio) shell.setWaveformStudioButton(pad);
                shell.setShown(which, true);
            }
            rig.settle();
            return rig.window().sheet(which);
        };
    };
    const auto settingsPane = [&](SettingsPane pane) {
        return [&, pane]() -> QWidget* {
            QWidget* window = sheet(Sheet::showSetup)();
            auto* hub = window ? window->findChild<SettingsHub*>() : nullptr;
            auto* sidebar = window ? window->findChild<QScrollArea*>(QStringLiteral("settingsSidebar")) : nullptr;
            if (!hub || !sidebar) return nullptr;
            sidebar->ensureWidgetVisible(hub->sidebarRow(pane));
            EXPECT_TRUE(rig.click(hub->sidebarRow(pane)));
            rig.settle();
            return window;
        };
    };
    const std::vector<Row> rows = {
        {"cue_editor", sheet(Sheet::showAEM),
         [](QWidget* w) {
             using Control = AudioEffectManager::Control;
             auto* editor = w->findChild<AudioEffectManager*>();
             std::vector<QWidget*> out;
             for (Control c : {Control::play, Control::stop, Control::cancel, Control::save})
                 out.push_back(editor ? editor->control(c) : nullptr);
             return out;
         }},
        {"eq_studio",
         newWindow([&] { EXPECT_TRUE(rig.click(buttonIn(rig.window().sheet(Sheet::showAEM), "Full EQ\u2026"))); }),
         named({"Done"})},
        {"waveform_studio", sheet(Sheet::showWaveformStudio), named({"Done"})},
        {"play_log", sheet(Sheet::showLog), named({"Done"})},
        {"settings", sheet(Sheet::showSetup), named({"Done"})},
        // The panes of the wide frame, chosen in the open window as an operator does.
        {"settings_devices", settingsPane(SettingsPane::audioDevices), named({"Done"})},
        {"settings_patch", settingsPane(SettingsPane::audioPatch), named({"Done"})},
        {"view_layouts", sheet(Sheet::showLayoutManager), named({"Done"})},
        {"media_library", sheet(Sheet::showLibrary), named({"Done"})},
        {"audio_editor", sheet(Sheet::showMiniDaw),
         [](QWidget* w) {
             auto* transport = w->findChild<audioeditor::MiniDawTransportBar*>();
             return std::vector<QWidget*>{buttonIn(w, "Close"), buttonIn(w, "Bounce / Export File\u2026"),
                                          transport ? transport->playButton() : nullptr,
                                          transport ? transport->stopButton() : nullptr};
         }},
        {"recorder", sheet(Sheet::showSystemAudioRecorder), named({"Close", "Record"})},
        {"history", sheet(Sheet::showUndoHistory), named({"Done"})},
        {"recovery", sheet(Sheet::showRecoveryBrowser), named({"Done"})},
        {"media_sync", sheet(Sheet::showMissingMedia), named({"Done"})},
        {"save_project", sheet(Sheet::showSaveProject), named({"Cancel"})},
        {"midi_map", sheet(Sheet::showMidiMap), named({"Done"})},
        {"renumber", sheet(Sheet::stackRenumberSheet), named({"Cancel", "Renumber"})},
        {"help", sheet(Sheet::showHelp), byName("help.close")},
        {"audio_patch", newWindow([&] { patch->open(); }), named({"Apply", "Close"})},
        {"stage_editor", newWindow([&] { stage->openDsmEditor(); }), byName("pushStageButton")},
        {"scoreboard_desk", newWindow([&] { stage->openScoreboardDesk(); }), named({"Push display"})},
        {"video_desk", newWindow([&] { stage->openVideoDesk(); }), named({"Stop all picture", "Push DSM"})},
        {"stage_display", newWindow([&] { stage->openDsm(); }), [](QWidget*) { return std::vector<QWidget*>{}; }},
        {"scoreboard", newWindow([&] { stage->openScoreboard(); }), [](QWidget*) { return std::vector<QWidget*>{}; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* window = row.open();
        rig.settle();
        ASSERT_TRUE(window);
        EXPECT_TRUE(fitsOn(window, area, row.controls(window)));
        QDir().mkpath(QV_VIEW_IMAGE_DIR);
        window->grab().save(
            QStringLiteral(QV_VIEW_IMAGE_DIR "/fit_%1_%2x%3.png").arg(row.name).arg(area.width()).arg(area.height()));
        // The EQ studio goes first, then the Cue Editor under it.
        if (std::string(row.name) != "cue_editor") {
            if (qobject_cast<QDialog*>(window))
                static_cast<QDialog*>(window)->reject();
            else
                window->close();
            rig.settle();
        }
        if (std::string(row.name) != "eq_studio") continue;
        shell.setShown(Sheet::showAEM, false);
        rig.closeSheets();
        rig.settle();
    }
    EXPECT_TRUE(rig.alive());
}

} // namespace
} // namespace qv::test
