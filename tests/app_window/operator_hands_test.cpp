// The operator's hands on the program's main window, every animation on, the show playing on a null sink
// of the private PulseAudio server that this test records: real mouse and key events go to the windows'
// screen windows, so the window in front takes them as it does for an operator, and what the house hears
// is checked on the sink. Stop reaches the show from every sheet; Return confirms a field of the step
// inspector and never fires; a click while MIDI learn waits chooses what to learn and runs nothing, and
// the learn banner's Cancel pressed twice never reaches the fader under it; replacing the show while it
// sounds asks first, also when the sound started while an open was on its way; a double click on a pad opens no editor
// over the firing board, and Escape in the Cue Editor asks before typed changes go.
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>

#include <pulse/channelmap.h>

#include <future>

#include "OperatorOnSink.h"
#include "board/modes/ModeStrip.h"
#include "editors/cue/AudioEffectManager.h"
#include "editors/eq/EQStudioView.h"
#include "editors/eq/EQTab.h"
#include "shell/dock/TransportDock.h"
#include "shell/midi/MidiLearnBanner.h"
#include "shell/sheets/ShellSheets.h"
#include "shell/theme/QVButton.h"
#include "shell/widgets/WindowQuestion.h"
#include "stacks/CueNumberField.h"
#include "stacks/GoStrip.h"
#include "stacks/StepInspector.h"
#include "stacks/StepText.h"
#include "store/command/ShowCommand.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ProjectSave.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/WorkspaceImport.h"
#include "store/media/MediaOps.h"
#include "store/playback/MidiLearn.h"
#include "store/playback/Playback.h"
#include "store/playback/TransportModes.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv::test::hands {
namespace {

// ---- Stop from every window --------------------------------------------------------------------------------

// With each sheet and window open in front of the board, a pad key pressed there fires, the dock's Stop
// (in sight beside every sheet but the Audio Editor, which covers the window) silences it within 100 ms
// of the click (or twice the slowest Stop with no sheet open, when the machine is that slow), and
// Shift+Escape there stops it too; with nothing sounding Escape closes the sheet. A time over the bound is
// tried afresh twice before it counts: one late turn of a loaded sound server is not the program's.
TEST_F(OperatorOnSink, StopSilencesThePadFromEverySheetAndWindow) {
    QAbstractButton* stop = dock()->stopButton();
    ASSERT_TRUE(stop && stop->isVisible());
    double baseline = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t mark = recorder.frames();
        store().perform(ShowCommand::fire(loud.id));
        ASSERT_TRUE(heardFrom(mark));
        const std::size_t stopMark = recorder.frames();
        ASSERT_TRUE(rig->click(stop));
        const auto took = silenceAfter(stopMark);
        ASSERT_TRUE(took) << "Stop did not silence the pad with no sheet open";
        baseline = std::max(baseline, *took);
        rig->settle();
    }
    const double bound = std::max(0.1, 2 * baseline);
    // Seconds from `stopNow` until silence, the best of up to three attempts, `again` sounding the pad
    // between them; nothing when an attempt finds no silence.
    const auto timedStop = [&](const std::function<bool()>& stopNow,
                               const std::function<bool()>& again) -> std::optional<double> {
        std::optional<double> best;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0 && !again()) return std::nullopt;
            const std::size_t mark = recorder.frames();
            if (!stopNow()) return std::nullopt;
            const auto took = silenceAfter(mark);
            if (!took) return std::nullopt;
            best = std::min(best.value_or(*took), *took);
            if (*best < bound) break;
        }
        return best;
    };
    std::vector<double> stopTimes;
    for (const ShellSheets::SheetEntry& entry : ShellSheets::entries()) {
        SCOPED_TRACE(entry.title);
        openSheet(store(), entry.sheet, loud.id);
        rig->settle();
        QDialog* sheet = rig->window().sheet(entry.sheet);
        ASSERT_TRUE(sheet && sheet->isVisible());
        ASSERT_TRUE(activate(sheet));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the sheet blocks the board";
        // The pad key from the sheet (a text field there would take it: none has the focus).
        if (QWidget* focus = QApplication::focusWidget(); focus && ShowKeymap::isTextInputWidget(focus))
            focus->clearFocus();
        // The pad key in the sheet, the sheet in front.
        const auto soundFromSheet = [&] {
            if (!activate(sheet)) return false;
            const std::size_t mark = recorder.frames();
            keyIn(sheet, Qt::Key_1);
            return heardFrom(mark);
        };
        ASSERT_TRUE(soundFromSheet()) << "the pad key did not reach the show from " << entry.title;

        if (entry.sheet != Sheet::showMiniDaw) {
            const QRect stopOnScreen(stop->mapToGlobal(QPoint(0, 0)), stop->size());
            EXPECT_FALSE(sheet->frameGeometry().intersects(stopOnScreen)) << "the sheet covers Stop";
            const auto after = timedStop([&] { return rig->click(stop); }, soundFromSheet);
            ASSERT_TRUE(after) << "Stop did not silence the pad";
            EXPECT_LT(*after, bound) << "Stop took " << *after << " s";
            stopTimes.push_back(*after);
            ASSERT_TRUE(soundFromSheet());
        }

        // Shift+Escape in the sheet while the pad sounds: the show stops, the sheet stays.
        const auto cut = timedStop(
            [&] {
                keyIn(sheet, Qt::Key_Escape, Qt::ShiftModifier);
                return true;
            },
            soundFromSheet);
        ASSERT_TRUE(cut) << "Escape did not reach the show from " << entry.title;
        EXPECT_LT(*cut, bound);
        EXPECT_TRUE(rig->window().sheet(entry.sheet)) << "Escape closed the sheet instead";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store().engine().isPlaying(); }, 2000));

        // Nothing sounds: Escape is the sheet's.
        keyIn(sheet, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rig->window().sheet(entry.sheet); }, 2000));
        store().shell().setShown(entry.sheet, false);
        rig->settle();
        ASSERT_TRUE(rig->alive());
    }
    double worst = 0;
    for (double t : stopTimes)
        worst = std::max(worst, t);
    std::printf("Stop with a sheet open: %zu sheets, silence at most %.0f ms after the click (%.0f ms with none "
                "open)\n",
                stopTimes.size(), worst * 1000, baseline * 1000);

    // The settings scene's own window takes the pad key and Escape the same way.
    QWidget& settings = rig->settingsWindow();
    settings.show();
    ASSERT_TRUE(activate(&settings));
    if (QWidget* focus = QApplication::focusWidget(); focus && ShowKeymap::isTextInputWidget(focus))
        focus->clearFocus();
    std::size_t mark = recorder.frames();
    keyIn(&settings, Qt::Key_1);
    ASSERT_TRUE(heardFrom(mark)) << "the pad key did not reach the show from the settings window";
    mark = recorder.frames();
    keyIn(&settings, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(silentFrom(mark));
    settings.hide();
}

// ---- Typing into Settings ----------------------------------------------------------------------------------

// Each kind of field Settings has, clicked and typed into with digits that are pad keys, in the sheet the
// menu opens and in the settings scene's own window: the field takes them and nothing sounds. Escape there
// closes Settings while a pad sounds, and the pad goes on.
TEST_F(OperatorOnSink, DigitsTypedIntoASettingsFieldChangeItAndEscapeClosesSettings) {
    struct Field {
        const char* what;
        SettingsPane pane;
        const char* name;
        QString typed;
        std::function<bool(QWidget*)> took;
    };
    const std::vector<Field> fields{
        {"number field (Companion port)", SettingsPane::remote, "companionPort", QStringLiteral("7489"),
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->value() == 7489; }},
        {"number field (Board columns)", SettingsPane::board, "gridColumns", QStringLiteral("5"),
         [&](QWidget*) { return store().document().show().gridColumns == 5; }},
        {"decimal field (pad title size)", SettingsPane::board, "padFont", QStringLiteral("12"),
         [](QWidget* w) { return static_cast<QDoubleSpinBox*>(w)->value() == 12.0; }},
        {"text field (show name)", SettingsPane::board, "showName", QStringLiteral("q7"),
         [&](QWidget*) { return store().document().show().name == "q7"; }},
    };
    struct Host {
        const char* what;
        std::function<QWidget*(SettingsPane)> open;
    };
    const std::vector<Host> hosts{
        {"sheet",
         [&](SettingsPane pane) -> QWidget* {
             store().shell().openSettings(pane);
             rig->settle();
             return rig->window().sheet(Sheet::showSetup);
         }},
        {"own window",
         [&](SettingsPane pane) -> QWidget* {
             store().shell().setSettingsPane(pane);
             rig->settingsWindow().show();
             return &rig->settingsWindow();
         }},
    };
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.what);
        QPointer<QWidget> settings; // the sheet goes when it closes
        for (const Field& f : fields) {
            SCOPED_TRACE(f.what);
            settings = host.open(f.pane);
            ASSERT_TRUE(settings && settings->isVisible());
            ASSERT_TRUE(activate(settings));
            rig->settle();
            auto* field = settings->findChild<QWidget*>(QString::fromLatin1(f.name));
            ASSERT_TRUE(field);
            for (QWidget* up = field->parentWidget(); up; up = up->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(field);
            rig->settle();
            ASSERT_TRUE(rig->click(field));
            ASSERT_TRUE(QApplication::focusWidget() == field || field->isAncestorOf(QApplication::focusWidget()));
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
            if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
            const std::size_t mark = recorder.frames();
            typeIn(settings, f.typed);
            keyIn(settings, Qt::Key_Tab); // the field gives up the focus and commits
            rig->settle();
            EXPECT_TRUE(nothingSoundsFrom(mark)) << "typing in the field fired a pad";
            EXPECT_TRUE(f.took(field)) << "the field did not take what was typed";
        }
        settings->grab().save(QStringLiteral(QV_VIEW_IMAGE_DIR "/operator-hands-settings-%1.png")
                                  .arg(QString::fromLatin1(host.what).replace(' ', '-')));

        if (QWidget* focus = QApplication::focusWidget(); focus && ShowKeymap::isTextInputWidget(focus))
            focus->clearFocus();
        std::size_t mark = recorder.frames();
        keyIn(settings, Qt::Key_1);
        ASSERT_TRUE(heardFrom(mark)) << "the pad key did not reach the show from Settings";
        keyIn(settings, Qt::Key_Escape);
        rig->settle();
        EXPECT_FALSE(settings && settings->isVisible()) << "Escape left Settings open";
        mark = recorder.frames();
        EXPECT_TRUE(recorder.waitForFrames(mark + kRate / 2, std::chrono::seconds(5)));
        EXPECT_TRUE(heardFrom(mark)) << "Escape in Settings stopped the pad";
        EXPECT_TRUE(store().engine().isButtonPlaying(loud.id));
        keyIn(&rig->window(), Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_TRUE(silentFrom(recorder.frames()));
        store().shell().setShown(Sheet::showSetup, false);
        rig->settle();
    }
}

// ---- Return in the step inspector ----------------------------------------------------------------------------

// In the stacks workspace, where Return is GO: typed in each text field of the step inspector, Return
// confirms the field and fires nothing, a space types a space, and the field gives the keyboard back, so
// the next Return is GO.
TEST_F(OperatorOnSink, ReturnInAStepInspectorFieldConfirmsItAndTheNextReturnIsGo) {
    const auto pads = rig->padsWithAudio();
    ASSERT_GE(pads.size(), 2u);
    store().stacks().addStack("Hands");
    for (std::size_t i = 0; i < 2; ++i)
        store().stacks().appendStep(pads[i]);
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    store().stacks().setStackShowMode(false);
    rig->settle();
    auto* inspector = rig->find<stacks::StepInspector>();
    ASSERT_TRUE(inspector);
    const auto steps = store().stacks().activeStack()->steps;
    ASSERT_EQ(steps.size(), 2u);
    const Uuid first = steps.front().id;
    // The first step on standby and in the inspector.
    const auto standBy = [&] {
        store().stacks().stackResetPlayhead();
        store().stacks().setSelectedStackStepId(first);
        rig->settle();
        ASSERT_EQ(store().stacks().stackPlayhead(), 0);
    };
    const auto stepNow = [&] { return *stacks::liveStep(store().stacks().activeStack(), first); };

    struct Field {
        const char* name;
        std::function<QWidget*()> widget;
        stacks::StepInspector::Section section;
        QString typed;
        std::function<bool(const StackStep&)> stored;
    };
    const std::vector<Field> fields{
        {"cue name", [&] { return inspector->titleField(); }, stacks::StepInspector::basics, QStringLiteral("Walk in"),
         [](const StackStep& s) { return s.title.find("Walk in") != std::string::npos; }},
        {"cue number", [&] { return inspector->numberField(); }, stacks::StepInspector::basics, QStringLiteral("12"),
         [](const StackStep& s) { return s.cueNumber == "12"; }},
        {"notes", [&] { return inspector->notesEditor(); }, stacks::StepInspector::basics,
         QStringLiteral("At the whistle"), [](const StackStep& s) { return s.notes == "At the whistle"; }},
        {"hotkey", [&] { return inspector->hotkeyField(); }, stacks::StepInspector::triggers, QStringLiteral("q"),
         [](const StackStep& s) { return s.hotkey == "q"; }},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        standBy();
        inspector->setExpanded(f.section, true);
        rig->settle();
        QWidget* field = f.widget();
        ASSERT_TRUE(activate(&rig->window()));
        ASSERT_TRUE(rig->click(field));
        ASSERT_EQ(QApplication::focusWidget(), field);
        if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
        if (auto* notes = qobject_cast<QPlainTextEdit*>(field)) notes->selectAll();
        const std::int64_t playhead = store().stacks().stackPlayhead();
        std::size_t mark = recorder.frames();
        typeIn(&rig->window(), f.typed);
        keyIn(&rig->window(), Qt::Key_Return);
        rig->settle();
        EXPECT_TRUE(nothingSoundsFrom(mark)) << "typing and Return in the field fired a cue";
        EXPECT_EQ(store().stacks().stackPlayhead(), playhead);
        EXPECT_TRUE(f.stored(stepNow())) << "the field was not confirmed";
        EXPECT_NE(QApplication::focusWidget(), field) << "the field keeps the keyboard";
        ASSERT_FALSE(ShowKeymap::isTypingInTextField());

        mark = recorder.frames();
        keyIn(&rig->window(), Qt::Key_Return);
        EXPECT_TRUE(heardFrom(mark)) << "the next Return is not GO";
        EXPECT_EQ(store().stacks().stackPlayhead(), playhead + 1);
        keyIn(&rig->window(), Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_TRUE(silentFrom(recorder.frames()));
        rig->settle();
    }
    rig->png("operator-hands-step-inspector");
}

// ---- MIDI learn ------------------------------------------------------------------------------------------------

// While MIDI learn waits, a click on GO, CLEAR, the dock's Stop and Pause, and the Multi-Play pill picks that
// command to learn and runs nothing (the banner names it); Escape still stops the show.
TEST_F(OperatorOnSink, AClickWhileLearnWaitsChoosesTheControlAndRunsNothing) {
    const auto pads = rig->padsWithAudio();
    for (std::size_t i = 0; i < 2; ++i)
        store().stacks().appendStep(pads[i]);
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    rig->settle();
    ASSERT_TRUE(rig->click(dock()->chip(TransportDock::Chip::midiLearn)));
    rig->settle();
    ASSERT_TRUE(store().playback().midiLearn().globalMidiLearn());
    auto* go = rig->find<stacks::GoStrip>();
    ASSERT_TRUE(go);
    const auto banner = [&] { return store().playback().midiLearn().midiLearnBanner().value_or(""); };

    const std::int64_t playhead = store().stacks().stackPlayhead();
    std::size_t mark = recorder.frames();
    ASSERT_TRUE(rig->click(go->goButton()));
    rig->settle();
    EXPECT_TRUE(nothingSoundsFrom(mark)) << "GO ran";
    EXPECT_EQ(store().stacks().stackPlayhead(), playhead);
    EXPECT_NE(banner().find("Stacks GO"), std::string::npos) << banner();

    // A pad that sounds (fired by its key) goes on through clicks on Stop and Pause.
    mark = recorder.frames();
    rig->key(Qt::Key_1);
    ASSERT_TRUE(heardFrom(mark));
    struct Control {
        QWidget* widget;
        const char* learned;
    };
    for (const Control& c : {Control{dock()->stopButton(), "Hard stop all"}, Control{dock()->pauseButton(), "Pause"},
                             Control{go->clearButton(), "Release"}}) {
        SCOPED_TRACE(c.learned);
        ASSERT_TRUE(rig->click(c.widget));
        rig->settle();
        EXPECT_NE(banner().find(c.learned), std::string::npos) << banner();
        mark = recorder.frames();
        EXPECT_TRUE(heardFrom(mark)) << "the click ran its command";
        EXPECT_FALSE(store().engine().isPaused());
    }
    // Learn never blocks Escape.
    mark = recorder.frames();
    rig->key(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(silentFrom(mark));
    EXPECT_TRUE(store().playback().midiLearn().midiLearnWaiting());

    // On the board, the Multi-Play pill.
    store().view().setWorkspaceMode(WorkspaceMode::board);
    rig->settle();
    const bool multi = store().playback().modes().multiPlay();
    auto* strip = rig->find<ModeStrip>();
    ASSERT_TRUE(strip);
    const ModeStrip::PillCell* pill = strip->cell(ModePillID::multiPlay);
    ASSERT_TRUE(pill && pill->pill);
    ASSERT_TRUE(rig->click(pill->pill));
    rig->settle();
    EXPECT_EQ(store().playback().modes().multiPlay(), multi);
    EXPECT_NE(banner().find("Multi-Play"), std::string::npos) << banner();
}

// The learn banner's Cancel pressed twice, the second press coming as the banner leaves: the first ends the
// learn, the second lands on nothing (not on the master fader the banner lay over).
TEST_F(OperatorOnSink, TheLearnBannersCancelPressedTwiceNeverReachesTheFaderUnderIt) {
    for (const WorkspaceMode workspace : {WorkspaceMode::stacks, WorkspaceMode::board}) {
        SCOPED_TRACE(workspace == WorkspaceMode::stacks ? "stacks" : "board");
        store().view().setWorkspaceMode(workspace);
        rig->settle();
        store().playback().midiLearn().toggleGlobalMidiLearn();
        rig->settle();
        auto* banner = static_cast<MidiLearnBanner*>(rig->window().midiLearnBanner());
        ASSERT_TRUE(banner && banner->isVisible());
        QWidget* cancel = banner->cancelButton();
        const QPoint at = OperatorRig::inWindow(cancel);
        const float volume = store().playback().modes().masterVolume();
        std::vector<QObject*> pressed;
        struct Spy : QObject {
            std::vector<QObject*>* into;
            bool eventFilter(QObject* o, QEvent* e) override {
                if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
                    o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow())
                    into->push_back(o);
                return false;
            }
        } spy;
        spy.into = &pressed;
        qApp->installEventFilter(&spy);
        QTest::mouseClick(rig->window().windowHandle(), Qt::LeftButton, {}, at);
        OperatorRig::midway(QVMotion::micro().durationMs + 60);                  // the banner is on its way out
        QTest::mouseClick(rig->window().windowHandle(), Qt::LeftButton, {}, at); // a double click's second press
        qApp->removeEventFilter(&spy);
        rig->settle();
        EXPECT_FALSE(store().playback().midiLearn().midiLearnWaiting());
        EXPECT_EQ(store().playback().modes().masterVolume(), volume) << "the second press moved the fader";
        ASSERT_GE(pressed.size(), 2u);
        QWidget* second = static_cast<QWidget*>(pressed.back());
        EXPECT_TRUE(second->objectName() == "MidiLearnBanner.clickGuard" || banner->isAncestorOf(second))
            << "the second press reached " << second->metaObject()->className();
        rig->settle(1500);
    }
}

// ---- Replacing the show while it sounds ------------------------------------------------------------------------

// With the show clean and a pad sounding, New Blank Show and Open Recent each ask first; Keep Playing (the
// answer of Escape) leaves the show and its sound; Stop goes on.
TEST_F(OperatorOnSink, ReplacingTheShowWhileItSoundsAsksFirstAndKeepPlayingKeepsIt) {
    ASSERT_FALSE(store().document().isDirty());
    const std::string name = store().document().show().name;
    const auto recent = store().files().recent().recentProjectURLs();
    ASSERT_FALSE(recent.empty());
    struct Case {
        const char* what;
        std::function<::testing::AssertionResult()> replace;
        const char* stop;
    };
    // New Blank Show last: the show it leaves has no pad to fire.
    const std::vector<Case> cases{
        {"Open Recent",
         [&]() -> ::testing::AssertionResult {
             // The File menu's Open Recent entry of the show's own file (the demo's name is in two folders).
             QMenu* file = nullptr;
             for (QAction* a : rig->window().menuBar()->actions())
                 if (a->menu() && a->text().remove('&') == "File") file = a->menu();
             if (!file) return ::testing::AssertionFailure() << "no File menu";
             emit file->aboutToShow();
             QAction* entry = nullptr;
             for (QAction* a : file->actions())
                 if (a->menu() && a->text().remove('&') == "Open Recent")
                     for (QAction* item : a->menu()->actions())
                         if (item->data().toString().toStdString() == recent.front().string()) entry = item;
             if (!entry) return ::testing::AssertionFailure() << "no recent entry";
             entry->trigger();
             store().files().queue().waitForLoad();
             return ::testing::AssertionSuccess();
         },
         "Stop and Open"},
        {"New Blank Show", [&] { return rig->menu({"File"}, "New Blank Show"); }, "Stop and Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t mark = recorder.frames();
        rig->key(Qt::Key_1);
        ASSERT_TRUE(heardFrom(mark));
        const std::size_t asked = rig->prompter->alertsAsked.size();
        ASSERT_TRUE(c.replace()); // nothing scripted: dismissed, as Escape does
        rig->settle();
        ASSERT_EQ(rig->prompter->alertsAsked.size(), asked + 1);
        const StoreAlert& alert = rig->prompter->alertsAsked.back();
        EXPECT_EQ(alert.title.rfind("1 cue is playing. Stop it and ", 0), 0u) << alert.title;
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Keep Playing", c.stop}));
        mark = recorder.frames();
        EXPECT_TRUE(recorder.waitForFrames(mark + kRate / 2, std::chrono::seconds(5)));
        EXPECT_TRUE(heardFrom(mark)) << "the pad stopped";
        EXPECT_EQ(store().document().show().name, name) << "the show was replaced";

        rig->prompter->alertAnswers = {c.stop};
        mark = recorder.frames();
        ASSERT_TRUE(c.replace());
        rig->settle();
        EXPECT_TRUE(silentFrom(mark));
        if (std::string(c.what) == "New Blank Show") { EXPECT_NE(store().document().show().name, name); }
    }
}

// An open on its way (its file still being read) when a pad starts asks as the show comes in: Keep Playing
// leaves the show, its sound and the Cue Editor open on it; with a typed change in the editor, the editor's
// question comes first, and once both let the show go the sound stops and the editor closes with its show.
TEST_F(OperatorOnSink, AnOpenOnItsWayWhenAPadStartsAsksAsTheShowComesInAndTheEditorGoesWithItsShow) {
    const auto recent = store().files().recent().recentProjectURLs();
    ASSERT_FALSE(recent.empty());
    const std::string name = "“" + recent.front().stem().string() + "”";
    const std::string title = "1 cue is playing. Stop it and open " + name + "?";
    store().shell().openCueEditor(loud.id);
    rig->settle();
    QDialog* sheet = rig->window().sheet(Sheet::showAEM);
    ASSERT_TRUE(sheet);
    auto* editor = sheet->findChild<AudioEffectManager*>();
    ASSERT_TRUE(editor);
    // The open is started silent and its read held until the pad sounds.
    const auto openWhileAPadStarts = [&] {
        std::promise<void> disk;
        store().files().queue().setLoadReadHoldForTesting([read = disk.get_future().share()] { read.wait(); });
        store().files().queue().loadSet(recent.front());
        const std::size_t mark = recorder.frames();
        if (!store().engine().isButtonPlaying(loud.id)) store().perform(ShowCommand::fire(loud.id));
        const bool heard = heardFrom(mark);
        disk.set_value();
        store().files().queue().waitForLoad();
        rig->settle();
        store().files().queue().setLoadReadHoldForTesting({});
        return heard;
    };

    // What the status line said of the open. Other suites load and unload sinks on the shared test server,
    // and the patch says so on the status line ("Audio devices updated") whenever that happens.
    std::vector<std::string> said;
    QObject listening; // ends the connection with this test's scope
    QObject::connect(&store().shell(), &ShellState::statusMessageChanged, &listening, [&] {
        if (store().shell().statusMessage().rfind("Audio devices", 0) != 0)
            said.push_back(store().shell().statusMessage());
    });
    const auto lastSaid = [&] { return said.empty() ? std::string() : said.back(); };

    std::size_t asked = rig->prompter->alertsAsked.size();
    ASSERT_TRUE(openWhileAPadStarts()); // nothing scripted: dismissed, as Escape does
    ASSERT_EQ(rig->prompter->alertsAsked.size(), asked + 1);
    EXPECT_EQ(rig->prompter->alertsAsked.back().title, title);
    std::size_t mark = recorder.frames();
    EXPECT_TRUE(recorder.waitForFrames(mark + kRate / 2, std::chrono::seconds(5)));
    EXPECT_TRUE(heardFrom(mark)) << "the pad stopped";
    EXPECT_EQ(lastSaid(), "Kept playing: " + name + " was not opened");
    EXPECT_EQ(rig->window().sheet(Sheet::showAEM), sheet);

    editor->model().edit([](SoundButton& pad) { pad.title = "Typed"; }, CueEditorModel::Push::none);
    rig->prompter->alertAnswers = {"Don’t Save", "Stop and Open"};
    asked = rig->prompter->alertsAsked.size();
    mark = recorder.frames();
    ASSERT_TRUE(openWhileAPadStarts());
    ASSERT_EQ(rig->prompter->alertsAsked.size(), asked + 2);
    EXPECT_EQ(rig->prompter->alertsAsked[asked].title, "Save the changes to “Typed”?");
    EXPECT_EQ(rig->prompter->alertsAsked[asked + 1].title, title);
    EXPECT_TRUE(silentFrom(mark));
    EXPECT_EQ(lastSaid().rfind("Loaded show", 0), 0u) << lastSaid();
    EXPECT_FALSE(rig->window().sheet(Sheet::showAEM));
}

// ---- Questions on screen ---------------------------------------------------------------------------------------

// The program's own dialogs on screen (no scripted prompter), the first pad looping on the sink.
struct QuestionsOnSink : OperatorOnSink {
    void SetUp() override {
        realQuestions = true;
        OperatorOnSink::SetUp();
    }
    /// Seconds from a click on the dock's Stop until the sink falls silent, or nothing if it does not.
    std::optional<double> stopByClick() {
        const std::size_t mark = recorder.frames();
        if (!rig->click(dock()->stopButton())) return std::nullopt;
        return silenceAfter(mark);
    }
};

// With each kind of question the store asks up over the main window, the pad sounding: the dock's Pause
// pauses and resumes it, the dock's Stop silences it within 50 ms of the click (or twice the slowest time Stop
// takes with no question up, when the machine is that slow), the rest of the window takes no click, and Escape
// in the question closes it. The same Stop stays live beside the workspace import's progress (Escape there
// cancels the import) and under the equalizer studio over the Cue Editor. A question still waiting when the
// show is replaced is withdrawn.
TEST_F(QuestionsOnSink, StopAndPauseStayLiveWhileAQuestionWaits) {
    rig->window().resize(1280, 800);
    rig->settle();
    // The slowest of a few stops with no question up, as the slowest with one up is judged against it.
    double baseline = 0;
    for (int i = 0; i < 3; ++i) {
        fireLoud();
        const auto took = stopByClick();
        ASSERT_TRUE(took) << "Stop did not silence the pad with no question up";
        baseline = std::max(baseline, *took);
        rig->settle();
    }
    const double bound = std::max(0.05, 2 * baseline);

    struct Case {
        const char* what;
        std::function<void()> ask; // returns once the question is answered
    };
    bool renamed = false;
    const std::vector<Case> cases{
        {"alert (a cue is playing)", [&] { ASSERT_TRUE(rig->menu({"File"}, "New Blank Show")); }},
        {"text prompt (rename pad)", [&] { renamed = store().editing().promptRenameButton(loud.id); }},
        {"file dialog (open project)", [&] { store().files().queue().presentOpenPanel(); }},
        {"folder dialog (relink folder)", [&] { store().media().relinkMissingFromFolderPanel(); }},
    };
    std::vector<double> times;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fireLoud();
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QDialog* question = shell::WindowQuestion::current();
            if (seen || !question) return;
            seen = true;
            poll.stop();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(question));
            QPixmap shot = rig->window().grab();
            {
                QPainter p(&shot);
                p.drawPixmap(question->geometry().topLeft() - rig->window().geometry().topLeft(), question->grab());
            }
            shot.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/operator-hands-question-%1.png").arg(&c - cases.data()));
            // The window behind takes no click: a pad tile pressed fires nothing, the pad goes on.
            PadGridView* grid = rig->grid();
            const int other = grid->indexOf(rig->padsWithAudio().back().id);
            rig->click(grid, grid->tileRect(other).center().toPoint());
            EXPECT_FALSE(store().engine().isButtonPlaying(rig->padsWithAudio().back().id)) << "the board took a click";
            // Pause and resume from the dock.
            EXPECT_TRUE(rig->click(dock()->pauseButton()));
            EXPECT_TRUE(QTest::qWaitFor([&] { return store().engine().isPaused(); }, 2000)) << "Pause is dead";
            EXPECT_TRUE(rig->click(dock()->pauseButton()));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !store().engine().isPaused(); }, 2000)) << "Resume is dead";
            EXPECT_TRUE(heardFrom(recorder.frames()));
            const auto after = stopByClick();
            EXPECT_TRUE(after) << "Stop is dead";
            if (after) times.push_back(*after);
            EXPECT_TRUE(question->isVisible()) << "Stop closed the question";
            QTest::keyClick(question->windowHandle(), Qt::Key_Escape);
        });
        poll.start(10);
        c.ask();
        EXPECT_TRUE(seen) << "no question came up";
        EXPECT_EQ(shell::WindowQuestion::current(), nullptr) << "Escape did not close the question";
        rig->settle();
        ASSERT_TRUE(rig->alive());
    }
    EXPECT_FALSE(renamed) << "Escape renamed the pad";
    ASSERT_EQ(times.size(), cases.size());
    double worst = 0;
    for (double t : times)
        worst = std::max(worst, t);
    std::printf("Stop with a question up: silence at most %.0f ms after the click (%.0f ms with none up)\n",
                worst * 1000, baseline * 1000);
    EXPECT_LT(worst, bound) << "Stop took " << worst << " s with a question up";

    // The workspace import's progress: Stop stays live beside it, and Escape in it cancels the import.
    importer.hold();
    store().files().qlab().importQLabShow(std::filesystem::path(QV_VIEW_IMAGE_DIR) / "Gala.qlab5");
    importer.waitUntilHeld();
    QDialog* progress = rig->window().importProgress();
    ASSERT_TRUE(progress);
    // Its bar sweeps while the workspace is read: the wait is for the dialog, not for every motion to end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 5000));
    fireLoud();
    const auto besideProgress = stopByClick();
    ASSERT_TRUE(besideProgress) << "Stop is dead beside the import's progress";
    EXPECT_LT(*besideProgress, bound);
    QTest::keyClick(progress->windowHandle(), Qt::Key_Escape);
    store().files().qlab().waitForQLabImport();
    rig->settle();
    EXPECT_FALSE(store().files().qlab().qlabImportRunning());
    EXPECT_FALSE(progress->isVisible());

    // The show the rename asked about is replaced while the question waits: the question goes, and the
    // pad of the show now open is not renamed.
    const auto recent = store().files().recent().recentProjectURLs();
    ASSERT_FALSE(recent.empty());
    bool loading = false, leftOver = false;
    QTimer replace;
    QObject::connect(&replace, &QTimer::timeout, [&] {
        QDialog* question = shell::WindowQuestion::current();
        if (!question) return;
        if (!loading) {
            loading = true;
            store().files().queue().loadSet(recent.front());
            QTimer::singleShot(10000, question, [&, question] { // a question never withdrawn ends the test
                leftOver = true;
                question->reject();
            });
        }
    });
    replace.start(10);
    int replaced = 0;
    QObject listening;
    QObject::connect(&store().files(), &ShowFiles::showReplacing, &listening, [&] { ++replaced; });
    renamed = store().editing().promptRenameButton(loud.id);
    replace.stop();
    store().files().queue().waitForLoad();
    rig->settle();
    EXPECT_TRUE(loading);
    EXPECT_FALSE(leftOver) << "the question outlived its show";
    EXPECT_FALSE(renamed);
    EXPECT_EQ(replaced, 1) << "the show was not replaced";

    // The equalizer studio over the Cue Editor: over that sheet alone, the dock's Stop stays live.
    store().shell().openCueEditor(loud.id);
    rig->settle();
    QDialog* editor = rig->window().sheet(Sheet::showAEM);
    ASSERT_TRUE(editor);
    auto* eq = editor->findChild<EQTab*>();
    ASSERT_TRUE(eq);
    eq->fullEQButton().click();
    rig->settle();
    ASSERT_TRUE(eq->studio() && eq->studio()->isVisible());
    fireLoud();
    const auto underStudio = stopByClick();
    ASSERT_TRUE(underStudio) << "Stop is dead under the equalizer studio";
    EXPECT_LT(*underStudio, bound);
    QTest::keyClick(eq->studio()->windowHandle(), Qt::Key_Escape);
    rig->settle();
    EXPECT_FALSE(eq->studio() && eq->studio()->isVisible()) << "Escape did not close the studio";
    // The editor asks before the studio's working copy goes: let it go.
    QTimer letGo;
    QObject::connect(&letGo, &QTimer::timeout, [] {
        if (QDialog* question = shell::WindowQuestion::current())
            for (auto* b : question->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Don’t Save")) b->click();
    });
    letGo.start(10);
    store().shell().setShown(Sheet::showAEM, false);
    rig->settle();
    letGo.stop();
}

// ---- Double click and the Cue Editor ---------------------------------------------------------------------------

// With instant play on, a double click on a pad is two presses of it and opens no editor; the pad's menu
// opens the Cue Editor without a sound; Escape there with a typed change asks (Cancel keeps editing, Don't
// Save lets the sheet go and the pad stays as it was).
TEST_F(OperatorOnSink, ADoubleClickOpensNoEditorAndEscapeInTheEditorAsksBeforeChangesGo) {
    ASSERT_TRUE(store().playback().modes().instantPlay());
    PadGridView* grid = rig->grid();
    const QPoint tile = OperatorRig::inWindow(grid, grid->tileRect(grid->indexOf(loud.id)).center().toPoint());
    std::size_t mark = recorder.frames();
    QTest::mouseDClick(rig->window().windowHandle(), Qt::LeftButton, {}, tile);
    rig->settle();
    EXPECT_TRUE(heardFrom(mark));
    EXPECT_FALSE(store().shell().isShown(Sheet::showAEM)) << "the double click opened the Cue Editor";
    rig->key(Qt::Key_Escape, Qt::ShiftModifier);
    ASSERT_TRUE(silentFrom(recorder.frames()));
    rig->settle();

    mark = recorder.frames();
    QTest::mouseClick(rig->window().windowHandle(), Qt::RightButton, {}, tile);
    ASSERT_TRUE(QTest::qWaitFor([] { return OperatorRig::popup() != nullptr; }, 1000));
    ASSERT_TRUE(rig->choose(OperatorRig::popup(), {"Cue Editor…"}));
    rig->settle();
    ASSERT_TRUE(store().shell().isShown(Sheet::showAEM));
    EXPECT_TRUE(nothingSoundsFrom(mark)) << "opening the editor fired the pad";
    QDialog* sheet = rig->window().sheet(Sheet::showAEM);
    auto* editor = sheet->findChild<AudioEffectManager*>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(activate(sheet));

    // A typed rename, then Escape: asked, Cancel keeps the editor and the change.
    ASSERT_TRUE(rig->click(editor->control(AudioEffectManager::Control::rename)));
    rig->settle();
    ASSERT_TRUE(rig->click(editor->titleField()));
    editor->titleField()->selectAll();
    typeIn(sheet, "Renamed");
    rig->prompter->alertAnswers = {"Cancel"};
    const std::size_t asked = rig->prompter->alertsAsked.size();
    editor->titleField()->clearFocus();
    keyIn(sheet, Qt::Key_Escape);
    rig->settle();
    ASSERT_EQ(rig->prompter->alertsAsked.size(), asked + 1) << "Escape threw the typed change away unasked";
    EXPECT_EQ(rig->prompter->alertsAsked.back().buttons, (std::vector<std::string>{"Save", "Don’t Save", "Cancel"}));
    EXPECT_TRUE(rig->window().sheet(Sheet::showAEM));

    rig->prompter->alertAnswers = {"Don’t Save"};
    keyIn(sheet, Qt::Key_Escape);
    rig->settle();
    EXPECT_FALSE(store().shell().isShown(Sheet::showAEM));
    EXPECT_EQ(store().document().show().button(loud.id)->title, loud.title);
}

} // namespace
} // namespace qv::test::hands
