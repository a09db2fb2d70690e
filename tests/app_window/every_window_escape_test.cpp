// Escape in every window the operator can open, the show's first pad looping on a null sink that the test
// records: where the window has a Cancel, Close or Done, Escape does that and the sound plays on; only where
// none answers it (the main window, a stage output, a new show's project sheet) does Escape stop the show.
// Once a window has gone, by Escape or by one of its buttons, the keyboard is back in the window the
// operator was in and the menu shortcuts act there; a Ctrl+Q typed while a save's copies run is acted on.
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "OperatorOnSink.h"
#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawExport.h"
#include "audio_editor/views/MiniDawWindow.h"
#include "editors/eq/EQStudioView.h"
#include "editors/eq/EQTab.h"
#include "platform/core/DetachedPool.h"
#include "shell/sheets/CopyProgressDialog.h"
#include "shell/sheets/ShellSheets.h"
#include "shell/top/AudioPatchWindowHost.h"
#include "shell/top/StageOutputs.h"
#include "shell/widgets/WindowQuestion.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/files/WorkspaceImport.h"
#include "store/playback/Playback.h"
#include "store/playback/TransportModes.h"
#include "support/StalledFiles.h"
#include "support/TestFiles.h"

namespace qv::test::hands {
namespace {

/// The windows beside the main one and every question are the program's own.
struct EveryWindowOnSink : OperatorOnSink {
    TempFolder share; // a share whose files the test may stall
    std::filesystem::path sharedFile;

    void SetUp() override {
        realQuestions = true;
        everyWindow = true;
        // The last pad of the first page plays a file from the share.
        sharedFile = share / "Anthem.wav";
        writeWav(sharedFile, {std::vector<float>(48000, 0.2f)}, 48000, 16);
        prepareShow = [this](ShowSet& show) {
            auto& board = show.groups[std::size_t(std::max<std::int64_t>(show.selectedGroupIndex, 0))];
            auto& page = board.pages[std::size_t(std::max<std::int64_t>(board.selectedPageIndex, 0))];
            page.buttons.back().filePath = sharedFile.string();
            page.buttons.back().title = "Anthem";
        };
        OperatorOnSink::SetUp();
    }
    void TearDown() override {
        WindowQuestion::withdrawAll();
        OperatorOnSink::TearDown();
    }
    using WindowQuestion = shell::WindowQuestion;

    StageOutputs& stage() { return *rig->window().parts().window<StageOutputs>(); }

    /// The window `open` brings up beside the ones on screen (made anew, or shown again).
    QWidget* newWindow(const std::function<void()>& open) {
        QWidgetList before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before << w;
        open();
        rig->settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && w->windowType() != Qt::ToolTip) return w;
        return nullptr;
    }

    /// Brings `window` in front with the keyboard, as a click on it does. (A window in front of another
    /// counts as active while the other is, so a wait for an active window does not tell.)
    ::testing::AssertionResult keyboardTo(QWidget* window) {
        window->activateWindow();
        if (QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 2000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window does not take the keyboard";
    }
    /// A key typed where the keyboard is: to the window that has it, to none when no window has it.
    ::testing::AssertionResult typeAtKeyboard(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QWindow* at = QGuiApplication::focusWindow();
        if (!at) return ::testing::AssertionFailure() << "the keyboard is in no window";
        QTest::keyClick(at, key, mods);
        QCoreApplication::processEvents();
        return ::testing::AssertionSuccess();
    }
    /// The keyboard is in `window` (soon: the hand-over may take a turn of the event loop).
    ::testing::AssertionResult keyboardIn(QWidget* window) {
        if (QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 2000))
            return ::testing::AssertionSuccess();
        const QWindow* at = QGuiApplication::focusWindow();
        return ::testing::AssertionFailure() << "the keyboard is in " << (at ? at->title().toStdString() : "no window")
                                             << ", not " << window->windowTitle().toStdString();
    }
    /// Back in the main window, its menu shortcuts act: Ctrl+S opens the project sheet there, Escape closes
    /// it, and the keyboard comes back again.
    void menuKeysActInTheMainWindow() {
        ASSERT_TRUE(keyboardIn(&rig->window()));
        ASSERT_TRUE(typeAtKeyboard(Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QTest::qWaitFor([&] { return store().shell().isShown(Sheet::showSaveProject); }, 2000))
            << "Ctrl+S did nothing";
        rig->settle();
        if (QDialog* sheet = rig->window().sheet(Sheet::showSaveProject)) {
            EXPECT_TRUE(keyboardIn(sheet));
            ASSERT_TRUE(typeAtKeyboard(Qt::Key_Escape));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !store().shell().isShown(Sheet::showSaveProject); }, 2000));
            rig->settle();
            EXPECT_TRUE(keyboardIn(&rig->window()));
        }
    }

    /// The pad sounds on past the length of a fade-out (the event loop runs meanwhile, as the fades' steps
    /// do), and it is heard then.
    ::testing::AssertionResult playsOn() {
        QTest::qWait(1300); // the default fade is a second
        if (!store().engine().isButtonPlaying(loud.id)) return ::testing::AssertionFailure() << "the pad stopped";
        if (!heardFrom(recorder.frames())) return ::testing::AssertionFailure() << "the sink fell silent";
        return ::testing::AssertionSuccess();
    }
    /// The show fades out from frame `from` on: the pad ends and the sink is silent within two seconds.
    ::testing::AssertionResult fadesOutFrom(std::size_t from) {
        if (!QTest::qWaitFor([&] { return !store().engine().isButtonPlaying(loud.id); }, 5000))
            return ::testing::AssertionFailure() << "the pad sounds on";
        const auto after = silenceAfter(from);
        if (!after || *after > 2.0) return ::testing::AssertionFailure() << "the sink did not fall silent";
        return ::testing::AssertionSuccess();
    }
};

/// What Escape does in a window: its own cancel, close or done (the show plays on), or the show's stop.
enum class Escape { answers, stops };

struct WindowRow {
    const char* what;
    Escape escape;
    /// Brings the window up and calls `inFront` with it while it is up; returns once it has gone again (a
    /// question's asking returns with its answer).
    std::function<void(const std::function<void(QWidget*)>& inFront)> present;
    /// The window's own cancel ran (default: the window is gone).
    std::function<bool()> answered = {};
    /// Where the keyboard is once the window has gone (default: the main window, whose menu keys act).
    std::function<QWidget*()> backIn = {};
};

// In every window and sheet the operator can open, the pad sounding: Escape there is the window's own
// Cancel, Close or Done and the pad sounds on past a fade's length; in a window with none, Escape stops the
// show and the window stays. After each window has gone the keyboard is back where the operator was, and
// in the main window Ctrl+S opens the project sheet there.
TEST_F(EveryWindowOnSink, EscapeIsTheWindowsOwnCancelAndOnlyWhereThereIsNoneStopsTheShow) {
    QPointer<QWidget> shown; // the row's window, while it is up
    // A window that stays up (a sheet, a window beside the main one).
    // (`moving`: it shows a motion that lasts while it is up.)
    const auto up = [&](std::function<QWidget*()> open, std::function<void()> close = {}, bool moving = false) {
        return [this, open, close, moving](const std::function<void(QWidget*)>& inFront) {
            QWidget* window = open();
            if (moving)
                QTest::qWait(50);
            else
                rig->settle();
            ASSERT_TRUE(window && window->isVisible()) << "it did not come up";
            inFront(window);
            if (close && window && window->isVisible()) close();
            rig->settle();
        };
    };
    // A question: `ask` returns once it is answered.
    const auto asked = [&](std::function<void()> ask) {
        return [ask](const std::function<void(QWidget*)>& inFront) {
            bool seen = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QDialog* question = WindowQuestion::current();
                if (seen || !question || !question->isVisible()) return;
                seen = true;
                poll.stop();
                inFront(question);
                if (WindowQuestion::current() == question) question->reject(); // the row failed: go on
            });
            poll.start(10);
            ask();
            EXPECT_TRUE(seen) << "no question came up";
        };
    };
    const auto sheet = [&](Sheet s) {
        return up([this, s] {
            openSheet(store(), s, loud.id);
            rig->settle();
            return static_cast<QWidget*>(rig->window().sheet(s));
        });
    };

    std::vector<WindowRow> rows;
    for (const ShellSheets::SheetEntry& entry : ShellSheets::entries())
        rows.push_back({entry.title, Escape::answers, sheet(entry.sheet)});
    QPointer<QWidget> editor;
    rows.push_back({"Equalizer studio over the Cue Effects Editor",
                    Escape::answers,
                    up(
                        [&]() -> QWidget* {
                            store().shell().openCueEditor(loud.id);
                            rig->settle();
                            editor = rig->window().sheet(Sheet::showAEM);
                            auto* eq = editor ? editor->findChild<EQTab*>() : nullptr;
                            if (!eq) return nullptr;
                            eq->fullEQButton().click();
                            return eq->studio();
                        },
                        {}),
                    {},
                    [&]() -> QWidget* { return editor; }});
    QPointer<QWidget> audioEditor;
    rows.push_back(
        {"Bounce Settings in the Audio Editor",
         Escape::answers,
         up([&]() -> QWidget* {
             store().shell().setShown(Sheet::showMiniDaw, true);
             rig->settle();
             audioEditor = rig->window().sheet(Sheet::showMiniDaw);
             auto* daw = audioEditor ? audioEditor->findChild<audioeditor::MiniDawWindow*>() : nullptr;
             if (!daw) return nullptr;
             audioeditor::MiniDawExport::of(daw->state()).presentBouncePrompt(audioeditor::BounceDestination::board);
             rig->settle();
             return WindowQuestion::current();
         }),
         {},
         [&]() -> QWidget* { return audioEditor; }});
    rows.push_back({"settings window", Escape::answers, up([&]() -> QWidget* {
                        rig->settingsWindow().show();
                        return &rig->settingsWindow();
                    })});
    rows.push_back({"Audio Patch", Escape::answers, up([&] {
                        return newWindow([&] { rig->window().parts().window<AudioPatchWindowHost>()->open(); });
                    })});
    rows.push_back({"Edit DSM", Escape::answers, up([&] { return newWindow([&] { stage().openDsmEditor(); }); })});
    rows.push_back(
        {"Scoreboard Desk", Escape::answers, up([&] { return newWindow([&] { stage().openScoreboardDesk(); }); })});
    rows.push_back({"Video Desk", Escape::answers, up([&] { return newWindow([&] { stage().openVideoDesk(); }); })});
    rows.push_back({"workspace import's progress", Escape::answers,
                    up(
                        [&]() -> QWidget* {
                            // Started silent and saved, as an import over a sounding or changed show asks
                            // first.
                            store().perform(ShowCommand::of(ShowCommand::Kind::hardStop));
                            if (!QTest::qWaitFor([&] { return !store().engine().isPlaying(); }, 2000))
                                ADD_FAILURE() << "the show did not fall silent before the import";
                            store().document().setIsDirty(false);
                            importer.hold();
                            store().files().qlab().importQLabShow(share / "Gala.qlab5");
                            importer.waitUntilHeld();
                            QDialog* progress = rig->window().importProgress();
                            if (!QTest::qWaitFor([&] { return progress->isVisible(); }, 5000))
                                ADD_FAILURE() << "the import's progress window did not come up";
                            return progress;
                        },
                        [&] { store().files().qlab().cancelQLabImport(); }, true),
                    [&] {
                        store().files().qlab().waitForQLabImport();
                        return !store().files().qlab().qlabImportRunning();
                    }});
    std::unique_ptr<StalledFiles> stick;
    rows.push_back({"media copy's progress", Escape::answers, up([&]() -> QWidget* {
                        const auto file = share / "Stick" / "Walk In.wav";
                        std::filesystem::create_directories(file.parent_path());
                        writeWav(file, {std::vector<float>(4800, 0.2f)}, 48000, 16);
                        stick = std::make_unique<StalledFiles>(std::vector{file.parent_path()});
                        store().media().assignFile(store().document().currentPage().buttons.back().id, file, true);
                        rig->settle();
                        return rig->window().copyProgress();
                    }),
                    [&] { return !rig->window().copyProgress()->isVisible(); }});
    rows.push_back(
        {"alert (a cue is playing)", Escape::answers, asked([&] { rig->menu({"File"}, "New Blank Show"); })});
    rows.push_back({"text prompt (rename pad)", Escape::answers,
                    asked([&] { EXPECT_FALSE(store().editing().promptRenameButton(loud.id)); })});
    rows.push_back(
        {"file dialog (open project)", Escape::answers, asked([&] { store().files().queue().presentOpenPanel(); })});
    rows.push_back({"folder dialog (relink folder)", Escape::answers,
                    asked([&] { store().media().relinkMissingFromFolderPanel(); })});
    rows.push_back({"quit question", Escape::answers, asked([&] {
                        store().document().setIsDirty(true);
                        ASSERT_TRUE(typeAtKeyboard(Qt::Key_Q, Qt::ControlModifier));
                    })});
    // No Cancel, Close or Done of their own: Escape there is the show's stop.
    rows.push_back({"main window", Escape::stops, up([&]() -> QWidget* { return &rig->window(); })});
    rows.push_back({"new show's project sheet", Escape::stops,
                    up(
                        [&]() -> QWidget* {
                            store().files().project().openSaveProjectSheet(SaveProjectPurpose::newShow);
                            rig->settle();
                            return rig->window().sheet(Sheet::showSaveProject);
                        },
                        [&] { store().shell().setShown(Sheet::showSaveProject, false); })});
    rows.push_back({"stage display", Escape::stops,
                    up([&] { return newWindow([&] { stage().openDsm(); }); }, [&] { stage().closeDsm(); })});
    rows.push_back(
        {"scoreboard", Escape::stops,
         up([&] { return newWindow([&] { stage().openScoreboard(); }); }, [&] { stage().closeScoreboard(); })});
    rows.push_back({"game clock pop-out", Escape::stops,
                    up(
                        [&] {
                            store().clocks().setGameClockEnabled(true);
                            return newWindow([&] { stage().openGameClockWindow(); });
                        },
                        [&] { stage().closeGameClockWindow(); })});

    for (const WindowRow& row : rows) {
        SCOPED_TRACE(row.what);
        bool escaped = false;
        row.present([&](QWidget* window) {
            shown = window;
            ASSERT_TRUE(keyboardTo(window));
            if (!store().engine().isButtonPlaying(loud.id)) fireLoud();
            const std::size_t mark = recorder.frames();
            keyIn(window, Qt::Key_Escape);
            escaped = true;
            if (row.escape == Escape::stops) {
                EXPECT_TRUE(fadesOutFrom(mark)) << "Escape did not stop the show";
                EXPECT_TRUE(shown && shown->isVisible()) << "the window went";
                return;
            }
            const auto answered = [&] { return row.answered ? row.answered() : !shown || !shown->isVisible(); };
            EXPECT_TRUE(QTest::qWaitFor(answered, 3000)) << "Escape was not the window's own cancel";
            EXPECT_TRUE(playsOn()) << "Escape in the window stopped the show";
        });
        ASSERT_TRUE(escaped);
        rig->settle();
        if (row.escape == Escape::answers) {
            QWidget* back = row.backIn ? row.backIn() : &rig->window();
            ASSERT_TRUE(back);
            EXPECT_TRUE(keyboardIn(back)) << "the keyboard did not come back";
            if (back == &rig->window()) menuKeysActInTheMainWindow();
        }
        // What the row left open goes.
        if (editor) store().shell().setShown(Sheet::showAEM, false);
        if (audioEditor) store().shell().setShown(Sheet::showMiniDaw, false);
        stick.reset();
        rig->settle();
        ASSERT_TRUE(rig->alive());
        ASSERT_TRUE(keyboardTo(&rig->window()));
    }
    detachedPool().waitForDone(10000);
}

/// The push button labelled `text` in `window`.
QPushButton* button(QWidget* window, const QString& text) {
    for (QPushButton* b : window ? window->findChildren<QPushButton*>() : QList<QPushButton*>())
        if (b->isVisible() && b->text() == text) return b;
    return nullptr;
}

// Windows closed by one of their own buttons (and Edit DSM by Ctrl+W), each twice: the keyboard is back in
// the main window every time, and its menu shortcuts act there at once.
TEST_F(EveryWindowOnSink, AfterAWindowClosesByItsButtonTheKeyboardIsBackAndTheMenuKeysAct) {
    struct Closer {
        const char* what;
        std::function<QWidget*()> open;
        std::function<::testing::AssertionResult(QWidget*)> close;
    };
    const auto clicks = [this](const QString& label) {
        return [this, label](QWidget* window) { return rig->click(button(window, label)); };
    };
    const auto sheet = [this](Sheet s) {
        return [this, s]() -> QWidget* {
            openSheet(store(), s, loud.id);
            rig->settle();
            return rig->window().sheet(s);
        };
    };
    const std::vector<Closer> closers{
        {"Settings by Done", sheet(Sheet::showSetup), clicks("Done")},
        {"Save Project by Cancel", sheet(Sheet::showSaveProject), clicks("Cancel")},
        {"Play Log by Done", sheet(Sheet::showLog), clicks("Done")},
        {"Audio Patch by Close",
         [this] { return newWindow([this] { rig->window().parts().window<AudioPatchWindowHost>()->open(); }); },
         [this](QWidget* window) { return rig->click(window->findChild<QPushButton*>("close")); }},
        {"Edit DSM by Ctrl+W", [this] { return newWindow([this] { stage().openDsmEditor(); }); },
         [this](QWidget*) { return typeAtKeyboard(Qt::Key_W, Qt::ControlModifier); }},
    };
    for (const Closer& c : closers) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 2; ++round) {
            QPointer<QWidget> window = c.open();
            ASSERT_TRUE(window && window->isVisible());
            ASSERT_TRUE(keyboardTo(window));
            ASSERT_TRUE(c.close(window));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 2000)) << "still open";
            rig->settle();
            menuKeysActInTheMainWindow();
        }
    }

    // The quit question, its Cancel clicked (the show has changes, so Ctrl+Q asks), twice.
    store().document().setIsDirty(true);
    for (int round = 0; round < 2; ++round) {
        int asked = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QDialog* question = WindowQuestion::current();
            if (!question || !question->isVisible() || !button(question, "Cancel")) return;
            auto* box = qobject_cast<QMessageBox*>(question);
            if (box && box->text() == QStringLiteral("Save changes before quitting?")) ++asked;
            EXPECT_TRUE(rig->click(button(question, "Cancel")));
        });
        poll.start(10);
        ASSERT_TRUE(keyboardIn(&rig->window()));
        ASSERT_TRUE(typeAtKeyboard(Qt::Key_Q, Qt::ControlModifier));
        poll.stop();
        EXPECT_EQ(asked, 1) << "Ctrl+Q did not ask";
        rig->settle();
        ASSERT_TRUE(rig->alive());
        menuKeysActInTheMainWindow();
    }
}

// A save whose media copies into the project wait on a share that stopped answering: its progress is up,
// and a Ctrl+Q typed then (with the board in front, and with the progress clicked) goes the quit's way at
// once: it asks about the unsaved show. Once the share answers the save ends and the keys still act.
TEST_F(EveryWindowOnSink, CtrlQWhileASavesCopiesRunIsActedOn) {
    store().document().setIsDirty(true);
    StalledFiles stalled({share.path()});
    ASSERT_TRUE(keyboardIn(&rig->window()));
    ASSERT_TRUE(typeAtKeyboard(Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().shell().isShown(Sheet::showSaveProject); }, 2000));
    rig->settle();
    QDialog* sheet = rig->window().sheet(Sheet::showSaveProject);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(rig->click(button(sheet, "Save")));
    CopyProgressDialog* progress = rig->window().copyProgress();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 10000)) << "no copy waits";
    ASSERT_TRUE(stalled.waitForStalledCalls(1));

    for (const bool progressInFront : {false, true}) {
        SCOPED_TRACE(progressInFront ? "the progress in front" : "the board in front");
        // The keyboard is where the project sheet left it, or in the progress once it is clicked.
        if (progressInFront)
            ASSERT_TRUE(keyboardTo(progress));
        else
            EXPECT_TRUE(keyboardIn(&rig->window()));
        std::vector<std::string> asked;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QDialog* question = WindowQuestion::current();
            if (!question || !question->isVisible() || !button(question, "Cancel")) return;
            auto* box = qobject_cast<QMessageBox*>(question);
            asked.push_back(box ? box->text().toStdString() : std::string());
            EXPECT_TRUE(rig->click(button(question, "Cancel")));
        });
        poll.start(10);
        ASSERT_TRUE(typeAtKeyboard(Qt::Key_Q, Qt::ControlModifier));
        poll.stop();
        EXPECT_EQ(asked, std::vector<std::string>{"Save changes before quitting?"}) << "Ctrl+Q was not acted on";
        rig->settle();
        ASSERT_TRUE(rig->alive());
    }

    stalled.lift();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !progress->isVisible(); }, 20000)) << "the save did not end";
    rig->settle();
    menuKeysActInTheMainWindow();
}

} // namespace
} // namespace qv::test::hands
