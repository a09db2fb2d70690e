/*
 * Sends simulated key presses and mouse clicks to real widgets and checks who gets each key: the
 * focused control, its window, a menu shortcut or the show. The keymap is one process-wide
 * binding, so the fixture binds it afresh to its own store for each test and releases it
 * afterwards. Most tests give a window the focus, press keys, move the audio rig on, and then read
 * the effect from several sides: the field's text or the recorded keys, the status message, the
 * stacks playhead and whether the first pad sounds. A key that went to the wrong place shows up as
 * a missing effect on one side or an unwanted one on the other.
 */
#include "shell/ShowKeymap.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "ShellTestSupport.h"
#include "engine/AudioEngine.h"
#include "shell/KeyboardShellHooks.h"
#include "store/command/ShowCommand.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

/// Custom controls recognised by their class names.
class FancyTextField : public QWidget {
    Q_OBJECT
};
// Counts as a text control for clicks but not as a typing target. Q_OBJECT is what makes the
// meta-object report this class's own name; without it className() would say QWidget and there
// would be nothing to match.
class FancyFieldEditor : public QWidget {
    Q_OBJECT
};

namespace {

/// A focusable control that records the keys that reach it.
class KeyRecorder : public QWidget {
public:
    // A plain QWidget takes no focus from Tab or a click; with this policy the recorder behaves
    // like a real control.
    KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> keys;

protected:
    // The event is left accepted, so a recorded key ends here and does not travel on to the parent
    // or the dialog around it. QTest sends separate presses for held modifiers, so Ctrl+K would
    // otherwise leave a Control entry as well as the K.
    void keyPressEvent(QKeyEvent* e) override {
        // The modifier keys themselves are not what the tests follow.
        if (e->key() < Qt::Key_Shift || e->key() > Qt::Key_Alt) keys.push_back(e->key());
    }
};

// Sets up a main window with two text fields, a key recorder, a button and a menu bar, all bound
// to the fixture's store. The widgets and actions belong to the window's object tree, so the raw
// pointers below are never deleted here.
struct KeymapTest : test::ShellFixture {
    KeymapTest() {
        // An install does not replace an existing binding, so one left over from elsewhere has to
        // go first, or these tests would drive another store.
        ShowKeymap::uninstallForTesting();
        ShowKeymap::install(store().playback(), store().shell());
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        field = new QLineEdit;
        search = new QLineEdit;
        // This object name is what marks the field as the board search; the other line edit,
        // without it, is an ordinary text field.
        search->setObjectName(ShowKeymap::kBoardSearchId);
        recorder = new KeyRecorder;
        button = new QPushButton("Pad");
        layout->addWidget(field);
        layout->addWidget(search);
        layout->addWidget(recorder);
        layout->addWidget(button);
        window.setCentralWidget(column);
        // Two menu shortcuts for comparison: Ctrl+Z is also a key of the show, Ctrl+K is not.
        undo = window.menuBar()->addMenu("Edit")->addAction("Undo");
        undo->setShortcut(QKeySequence("Ctrl+Z"));
        other = window.menuBar()->addMenu("Tools")->addAction("Other");
        other->setShortcut(QKeySequence("Ctrl+K"));
        hooks = new KeyboardShellHooks(store().view(), &window);
        window.show();
        // Qt gives the focus only within the active window; without this, setFocus() would merely
        // be remembered and focusWidget() would not be the wanted control.
        QApplication::setActiveWindow(&window);
    }
    // Runs before the window and the base fixture's store are destroyed, so the keymap never
    // outlives the playback and shell it was bound to.
    ~KeymapTest() override { ShowKeymap::uninstallForTesting(); }

    /// A click as the window system delivers it: to the window, which hands it to the widget.
    void click(QWidget* w) {
        // The window handle works in window coordinates, so the widget's centre is mapped to them
        // first.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, w->mapTo(&window, w->rect().center()));
    }

    // A failed ASSERT leaves only this helper, not the calling test, which goes on and may then
    // report further failures that follow from the missing focus.
    void focus(QWidget* w) {
        w->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }

    QMainWindow window;
    QLineEdit* field;
    QLineEdit* search;
    KeyRecorder* recorder;
    QPushButton* button;
    QAction* undo;
    QAction* other;
    KeyboardShellHooks* hooks;
};

// The second rig is destroyed at the end of this test; had the second install won, the keymap
// would be bound to a store about to go.
TEST_F(KeymapTest, ASecondInstallKeepsTheFirstStore) {
    test::StoreRig otherRig;
    otherRig.start();
    ShowKeymap::install(otherRig.store->playback(), otherRig.store->shell());
    EXPECT_EQ(ShowKeymap::boundPlayback(), &store().playback());
}

TEST_F(KeymapTest, TypingReachesTheFieldAndEscapeAlwaysReachesTheStop) {
    focus(field);
    // A known text to start from: a stop writes its own message over it, so tests that expect no
    // stop can simply check that "Ready" is still there.
    store().shell().setStatusMessage("Ready");
    QTest::keyClicks(field, "go al 1");
    EXPECT_EQ(field->text(), "go al 1") << "typed keys and spaces arrive while typing";
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "go al 1");
    // rfind with position 0 can match only at the very start, so a result of 0 means the message
    // begins with "Fade Stop"; whatever follows it is left open.
    EXPECT_EQ(store().shell().statusMessage().rfind("Fade Stop", 0), 0u) << store().shell().statusMessage();
    QTest::keyClick(field, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(store().shell().statusMessage(), "Hard Stop");
}

TEST_F(KeymapTest, AKeyTheShowUsesGoesNoFurtherAndOthersReachTheControl) {
    const SoundButton first = store().document().currentPage().buttons.front();
    ASSERT_TRUE(first.filePath && !first.filePath->empty()) << "the demo page starts with a sound";
    focus(recorder);
    QTest::keyClick(recorder, Qt::Key_1);
    // The engine moves on only as the rig is advanced, so each poll takes a small step before it
    // asks whether the pad sounds.
    EXPECT_TRUE(rig.waitFor([&] {
        rig.advance(0.02);
        return store().engine().isButtonPlaying(first.id);
    })) << "digit 1 fires the first pad";
    QTest::keyClick(recorder, Qt::Key_F5);
    // Two keys were pressed and one arrived, which shows that digit 1 was consumed by the show and
    // not merely acted on in passing.
    EXPECT_EQ(recorder->keys, std::vector<int>{Qt::Key_F5}) << "only the key the show left alone arrives";
}

// Every kind of field that takes typed digits, in the main window and in a window that owns its keys (the
// settings hub): the digits are the field's and fire no pad.
TEST_F(KeymapTest, DigitsTypedIntoAnyKindOfFieldStayThereInEveryWindow) {
    // One row of the table: how to build the field, without a parent, and how to read the text it
    // shows, since the field types share no common accessor for it.
    struct Kind {
        const char* what;
        std::function<QWidget*()> make;
        std::function<QString(QWidget*)> shown;
    };
    // Both spin box types inherit text() from QAbstractSpinBox, so one reader serves the two of
    // them.
    const auto spinText = [](QWidget* w) { return static_cast<QAbstractSpinBox*>(w)->text(); };
    const std::vector<Kind> kinds{
        {"text field", [] { return new QLineEdit; }, [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
        {"number field",
         [] {
             auto* spin = new QSpinBox;
             spin->setRange(0, 99999);
             return spin;
         },
         spinText},
        {"decimal field",
         [] {
             auto* spin = new QDoubleSpinBox;
             spin->setRange(0, 99999);
             // Without decimals the box starts as plain "0", just like the whole-number one.
             spin->setDecimals(0);
             return spin;
         },
         spinText},
        {"combo box with an editor",
         [] {
             auto* combo = new QComboBox;
             combo->setEditable(true);
             return combo;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
    };
    // Runs the four kinds twice, first in the fixture's window and then each in a fresh window of
    // its own, which makes eight combinations.
    for (const bool ownsKeys : {false, true}) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + (ownsKeys ? " in a window that owns its keys" : " in the main window"));
            std::unique_ptr<QWidget> owner;
            // Hides the fixture's member of the same name for the rest of the loop body. Its owner
            // is whichever layout it is added to below.
            QWidget* field = kind.make();
            if (ownsKeys) {
                owner = std::make_unique<QWidget>(nullptr, Qt::Window);
                owner->setProperty(ShowKeymap::kOwnsKeysProperty, true);
                (new QVBoxLayout(owner.get()))->addWidget(field);
                owner->show();
                QApplication::setActiveWindow(owner.get());
            } else {
                window.centralWidget()->layout()->addWidget(field);
                field->show();
                QApplication::setActiveWindow(&window);
            }
            field->setFocus();
            ASSERT_TRUE(field->hasFocus());
            // Selects the initial "0", so that the typed digit replaces it and the text goes from
            // "0" to "1".
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
            const QString before = kind.shown(field);
            // The key goes to whatever holds the focus at that moment, as a key typed by hand
            // would.
            QTest::keyClicks(QApplication::focusWidget(), "1");
            // Gives a pad that was fired by mistake the time to start, so that the check for
            // silence means something.
            rig.advance(0.05);
            EXPECT_NE(kind.shown(field), before) << "the field did not take the digit";
            EXPECT_FALSE(store().engine().isPlaying()) << "the digit fired a pad";
            // Silences the engine even after a failed check, so one kind of field cannot make the
            // next one fail.
            store().engine().hardStopPool(false);
            // In the main window the field would stay in the central layout for the following
            // rounds; in the other case the owner deletes it as its child when the round ends.
            if (!ownsKeys) delete field;
        }
    }
}

// The menu's Undo is connected only to a counter here, so if the name comes back, the show's own
// keyboard handling must have restored it. The counter then tells whether the same press also set
// off the menu.
TEST_F(KeymapTest, UndoByTheShowKeyboardFiresNoMenuShortcutAsWell) {
    focus(recorder);
    int undos = 0, others = 0;
    QObject::connect(undo, &QAction::triggered, [&] { ++undos; });
    QObject::connect(other, &QAction::triggered, [&] { ++others; });
    const std::string before = store().document().show().name;
    // The undo step is registered before the edit, while the show still has the old name to go
    // back to.
    store().document().registerUndo("Rename show");
    store().document().editShow([](ShowSet& s) { s.name = "Changed"; });
    QTest::keyClick(recorder, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store().document().show().name, before);
    EXPECT_EQ(undos, 0);
    QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(others, 1) << "a shortcut the show leaves alone reaches the menu";
    // Neither press reaches the focused control: the show consumed Ctrl+Z and the menu shortcut
    // took Ctrl+K.
    EXPECT_TRUE(recorder->keys.empty());
}

// A menu command with a bare key (GO's Return) never takes a key the show left to a text field, with or
// without Shift; outside a text field the key reaches the command.
TEST_F(KeymapTest, AKeyTheShowLeavesToATextFieldReachesTheFieldNotABareMenuShortcut) {
    // In the stacks workspace Return is GO for the show itself; on the board the show leaves it
    // alone, so the menu command is the only rival of the fields.
    store().view().setWorkspaceMode(WorkspaceMode::board);
    QAction* go = window.menuBar()->addMenu("Stacks")->addAction("GO");
    go->setShortcut(QKeySequence(Qt::Key_Return));
    int gos = 0, submits = 0;
    QObject::connect(go, &QAction::triggered, [&] { ++gos; });
    for (QLineEdit* f : {field, search}) {
        QObject::connect(f, &QLineEdit::returnPressed, [&] { ++submits; });
        focus(f);
        QTest::keyClick(f, Qt::Key_Return);
        QTest::keyClick(f, Qt::Key_Return, Qt::ShiftModifier);
    }
    // Two fields times two presses, one plain and one with Shift, give four submits.
    EXPECT_EQ(submits, 4) << "the fields take Return, also with Shift";
    EXPECT_EQ(gos, 0);
    focus(recorder);
    QTest::keyClick(recorder, Qt::Key_Return);
    EXPECT_EQ(gos, 1) << "outside a text field the show leaves Return to the menu";
    EXPECT_TRUE(recorder->keys.empty());
}

TEST_F(KeymapTest, EscapeInADialogClosesItWithoutStoppingTheShow) {
    QDialog dialog(&window);
    auto* inside = new QPushButton("OK", &dialog);
    // open() returns at once, where exec() would block the test in its own event loop.
    dialog.open();
    QApplication::setActiveWindow(&dialog);
    inside->setFocus();
    store().shell().setStatusMessage("Ready");
    QTest::keyClick(inside, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(store().shell().statusMessage(), "Ready");
}

// Each kind of window, the first pad sounding and a text field of the window typed in: a bare Escape is
// the window's own cancel where it has one (it closes, the pad sounds on, the show is not stopped), and
// the show's fade stop where it has none (the window stays); Shift+Escape cuts the show from every one.
TEST_F(KeymapTest, EscapeIsTheWindowsOwnCancelWhereItHasOneAndElseStopsTheShow) {
    const SoundButton first = store().document().currentPage().buttons.front();
    struct Kind {
        const char* what;
        std::function<QWidget*()> make;
        // True where a bare Escape belongs to the window and closes it, false where it has to
        // reach the show's fade stop.
        bool answers;
    };
    const std::vector<Kind> kinds{
        {"dialog", [&] { return new QDialog(&window); }, true},
        {"window that owns its keys",
         [] {
             auto* w = new QWidget(nullptr, Qt::Window);
             w->setProperty(ShowKeymap::kOwnsKeysProperty, true);
             // Its own handling closes it, as the settings hub's does.
             auto* close = new QAction(w);
             close->setShortcut(Qt::Key_Escape);
             QObject::connect(close, &QAction::triggered, w, &QWidget::close);
             w->addAction(close);
             return w;
         },
         true},
        {"window closed by Escape",
         [] {
             auto* w = new QWidget(nullptr, Qt::Window);
             ShowKeymap::closeOnEscape(*w);
             return w;
         },
         true},
        {"dialog without a way back",
         [&] {
             auto* d = new QDialog(&window);
             // A QDialog would normally close on Escape; this property set to false tells the
             // keymap that the window has no cancel to offer, so the key is the show's.
             d->setProperty(ShowKeymap::kAnswersEscapeProperty, false);
             return d;
         },
         false},
        {"stage output (a window with no close of its own)", [] { return new QWidget(nullptr, Qt::Window); }, false},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // Dialogs made with the main window as parent are still deleted here; a QObject takes
        // itself off its parent's list when it dies, so the main window does not delete it again.
        std::unique_ptr<QWidget> owner(kind.make());
        auto* name = new QLineEdit;
        (new QVBoxLayout(owner.get()))->addWidget(name);
        for (const bool shift : {false, true}) {
            // Shown anew in each round, because the plain Escape of the first round hides those
            // windows that answer it.
            owner->show();
            QApplication::setActiveWindow(owner.get());
            name->setFocus();
            // The pad must sound before each press, or the check that it sounds on after Escape
            // would prove nothing.
            if (!store().engine().isButtonPlaying(first.id)) store().perform(ShowCommand::fire(first.id));
            ASSERT_TRUE(rig.waitFor([&] {
                rig.advance(0.02);
                return store().engine().isButtonPlaying(first.id);
            }));
            store().shell().setStatusMessage("Ready");
            QTest::keyClick(name, Qt::Key_Escape, shift ? Qt::ShiftModifier : Qt::NoModifier);
            // Handles whatever the key press has posted to the event queue before the window and
            // the show are looked at.
            QCoreApplication::processEvents();
            rig.advance(0.05);
            if (shift) {
                EXPECT_EQ(store().shell().statusMessage(), "Hard Stop") << "Shift+Escape did not cut the show";
                EXPECT_TRUE(owner->isVisible()) << "Shift+Escape closed the window";
            } else if (kind.answers) {
                EXPECT_FALSE(owner->isVisible()) << "Escape was not the window's";
                EXPECT_EQ(store().shell().statusMessage(), "Ready") << "Escape stopped the show";
                EXPECT_TRUE(store().engine().isButtonPlaying(first.id));
            } else {
                EXPECT_TRUE(owner->isVisible()) << "a window with no cancel went";
                EXPECT_EQ(store().shell().statusMessage().rfind("Fade Stop", 0), 0u) << store().shell().statusMessage();
            }
            store().engine().hardStopPool(false);
        }
    }
}

// Ctrl+W closes a window beside the main one that Escape closes, as its own close does: a close it
// refuses keeps it.
TEST_F(KeymapTest, CtrlWClosesAWindowClosedByEscapeAsItsOwnCloseDoes) {
    // Counts the close requests and can turn them down. An ignored close event keeps the window
    // visible; one left alone stays accepted and the window hides.
    struct Refusing : QWidget {
        Refusing() : QWidget(nullptr, Qt::Window) {}
        bool refuse = true;
        int asked = 0;
        void closeEvent(QCloseEvent* e) override {
            ++asked;
            if (refuse) e->ignore();
        }
    } desk;
    ShowKeymap::closeOnEscape(desk);
    for (const bool refuse : {true, false}) {
        desk.refuse = refuse;
        desk.show();
        QApplication::setActiveWindow(&desk);
        QTest::keyClick(&desk, Qt::Key_W, Qt::ControlModifier);
        // The first pass refuses, so the window must stay; the second agrees, so it must go.
        EXPECT_EQ(desk.isVisible(), refuse);
    }
    // One request in each pass: Ctrl+W went through closeEvent() both times. Merely hiding the
    // window would bypass the refusal and leave the count short.
    EXPECT_EQ(desk.asked, 2);
}

// Typing a name in a sheet over the stacks workspace, where Space, Return and the arrows are GO and
// standby: the field gets them all and the show behind does nothing.
TEST_F(KeymapTest, ATextFieldInADialogKeepsTheStacksGoKeys) {
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    QDialog dialog(&window);
    auto* name = new QLineEdit(&dialog);
    int submits = 0;
    QObject::connect(name, &QLineEdit::returnPressed, [&] { ++submits; });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    name->setFocus();
    store().shell().setStatusMessage("Ready");
    // Taken before typing, because the space in the name, the Down and the Return would each be GO
    // or standby here if the show got them.
    const std::int64_t playhead = store().stacks().stackPlayhead();
    QTest::keyClicks(name, "Gala Night");
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Return);
    rig.advance(0.05);
    EXPECT_EQ(name->text(), "Gala Night");
    EXPECT_EQ(submits, 1);
    EXPECT_TRUE(name->hasFocus()) << "editing was not ended";
    EXPECT_EQ(store().stacks().stackPlayhead(), playhead);
    EXPECT_EQ(store().shell().statusMessage(), "Ready") << "no GO";
}

// A window that owns its keys (the settings hub) over the stacks workspace, where Return and Space are GO:
// its controls get Return, Space, the arrows and Escape; a pad key fires the pad, and Shift+Escape while it
// sounds stops the show from there.
TEST_F(KeymapTest, AWindowThatOwnsItsKeysLeavesShiftEscapeAndThePadKeysToTheShow) {
    store().view().setWorkspaceMode(WorkspaceMode::stacks); // where Return and Space are GO
    const SoundButton first = store().document().currentPage().buttons.front();
    // The property has to work the same on a sheet and on a separate top-level window, so both run
    // the full sequence.
    for (const bool dialog : {true, false}) {
        SCOPED_TRACE(dialog ? "sheet" : "window");
        std::unique_ptr<QWidget> owner(dialog ? new QDialog(&window) : new QWidget(nullptr, Qt::Window));
        owner->setProperty(ShowKeymap::kOwnsKeysProperty, true);
        // The recorder accepts Escape, so in the sheet it does not go on to QDialog, which would
        // close the sheet in the middle of the sequence.
        auto* inside = new KeyRecorder;
        auto* layout = new QVBoxLayout(owner.get());
        layout->addWidget(inside);
        owner->show();
        QApplication::setActiveWindow(owner.get());
        inside->setFocus();
        store().shell().setStatusMessage("Ready");
        const std::int64_t playhead = store().stacks().stackPlayhead();
        for (const int key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Down, Qt::Key_Escape})
            QTest::keyClick(inside, Qt::Key(key));
        EXPECT_EQ(inside->keys, std::vector<int>({Qt::Key_Return, Qt::Key_Space, Qt::Key_Down, Qt::Key_Escape}));
        rig.advance(0.05);
        EXPECT_EQ(store().shell().statusMessage(), "Ready") << "no GO, no stop";
        EXPECT_EQ(store().stacks().stackPlayhead(), playhead);

        QTest::keyClick(inside, Qt::Key_1);
        EXPECT_TRUE(rig.waitFor([&] {
            rig.advance(0.02);
            return store().engine().isButtonPlaying(first.id);
        })) << "digit 1 fires the first pad from the window";
        // Pressed again now that a pad sounds: the bare key stays with the window whether or not
        // there is something to stop.
        QTest::keyClick(inside, Qt::Key_Escape);
        rig.advance(0.05);
        EXPECT_TRUE(store().engine().isButtonPlaying(first.id)) << "Escape there is the window's, not a fade";
        QTest::keyClick(inside, Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_EQ(store().shell().statusMessage(), "Hard Stop") << "Escape stops the show while it sounds";
        // Waits for silence, so the second pass starts with nothing playing and its own digit has
        // to fire the pad.
        EXPECT_TRUE(rig.waitFor([&] {
            rig.advance(0.02);
            return !store().engine().isPlaying();
        }));
        // Four keys from the loop and the one bare Escape make five; digit 1 and Shift+Escape
        // would have made it seven.
        EXPECT_EQ(inside->keys.size(), 5u) << "neither the pad key nor Shift+Escape reached the window";
    }
}

// A window beside the board (the Audio Recorder) over the stacks workspace, where Return and Space are
// GO: they stay with its buttons; a pad key still fires the pad; Escape closes the window while the pad
// sounds on.
TEST_F(KeymapTest, AWindowBesideTheBoardKeepsReturnAndSpaceAndLetsPadKeysAndStopsThrough) {
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    QDialog beside(&window);
    beside.setProperty(ShowKeymap::kKeepsReturnAndSpaceProperty, true);
    // A push button inside a QDialog is autoDefault, which is why Return and Enter click it too;
    // Space clicks a focused button anywhere.
    auto* record = new QPushButton("Record", &beside);
    int presses = 0;
    QObject::connect(record, &QPushButton::clicked, [&] { ++presses; });
    beside.show();
    QApplication::setActiveWindow(&beside);
    record->setFocus();
    store().shell().setStatusMessage("Ready");
    const std::int64_t playhead = store().stacks().stackPlayhead();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(record, key);
    rig.advance(0.05);
    EXPECT_EQ(presses, 3) << "Return, Enter and Space press the window's own button";
    EXPECT_EQ(store().stacks().stackPlayhead(), playhead);
    EXPECT_EQ(store().shell().statusMessage(), "Ready") << "no GO";

    const SoundButton first = store().document().currentPage().buttons.front();
    QTest::keyClick(record, Qt::Key_1);
    EXPECT_TRUE(rig.waitFor([&] {
        rig.advance(0.02);
        return store().engine().isButtonPlaying(first.id);
    })) << "digit 1 fires the first pad from the window beside the board";
    // Still three: the digit fired the pad without pressing the focused button.
    EXPECT_EQ(presses, 3);
    QTest::keyClick(record, Qt::Key_Escape);
    EXPECT_FALSE(beside.isVisible()) << "Escape is the window's close";
    // A longer step than elsewhere, so that a stop which takes effect with some delay would be
    // noticed as well.
    rig.advance(0.5);
    EXPECT_TRUE(store().engine().isButtonPlaying(first.id)) << "and the pad sounds on";
    EXPECT_NE(store().shell().statusMessage().rfind("Fade Stop", 0), 0u) << "no stop";
}

// In that window a list with the focus keeps the arrows for its rows; from its other controls the arrows
// still move the board's selection.
TEST_F(KeymapTest, AListInTheWindowBesideTheBoardKeepsTheArrows) {
    QDialog beside(&window);
    beside.setProperty(ShowKeymap::kKeepsReturnAndSpaceProperty, true);
    auto* layout = new QVBoxLayout(&beside);
    auto* list = new QListView;
    QStringListModel rows({"a", "b", "c"});
    list->setModel(&rows);
    // Hides the fixture's menu action of the same name; here it is the control without a use for
    // arrows.
    auto* other = new QPushButton("Record");
    layout->addWidget(list);
    layout->addWidget(other);
    beside.show();
    QApplication::setActiveWindow(&beside);
    focus(list);
    list->setCurrentIndex(rows.index(0));
    // Only a change of the selection matters, so it is compared with this starting value and not
    // with a particular pad.
    const auto selected = store().playback().selectedButtonId();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Right);
    // Down moves from row 0 to row 1; Right has no row to go to in a single column, yet must not
    // slip through to the board either.
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_EQ(store().playback().selectedButtonId(), selected) << "the board selection stays";

    focus(other);
    QTest::keyClick(other, Qt::Key_Down);
    EXPECT_NE(store().playback().selectedButtonId(), selected) << "the show's arrows elsewhere in the window";
    // The Down pressed on the button moved the board's selection and left the list where it was.
    EXPECT_EQ(list->currentIndex().row(), 1);
}

TEST_F(KeymapTest, AnOpenMenuTakesTheKeysTheShowWouldUse) {
    // No control has the focus: the window is the keys' first receiver, as in the main window at rest.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    QMenu menu(&window);
    int chosen = 0;
    menu.addAction("First");
    QObject::connect(menu.addAction("Second"), &QAction::triggered, [&] { ++chosen; });
    store().shell().setStatusMessage("Ready");
    // popup() returns at once, and the menu has a window handle to send keys to only after it is
    // shown, hence the wait that follows.
    menu.popup(window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // With nothing highlighted at first, the first Down lands on "First" and the second on
    // "Second", which Return then triggers.
    QTest::keyClick(menu.windowHandle(), Qt::Key_Down);
    QTest::keyClick(menu.windowHandle(), Qt::Key_Down);
    QTest::keyClick(menu.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(chosen, 1) << "the arrows and Return chose in the menu";
    EXPECT_FALSE(menu.isVisible());
    menu.popup(window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible()) << "Escape closes the menu";
    EXPECT_EQ(store().shell().statusMessage(), "Ready") << "and does not fade the show out";
}

TEST_F(KeymapTest, TheWindowsRailShortcutsWorkEvenWhileTyping) {
    focus(field);
    field->setText("abc");
    // Ctrl with [, ] and \, and Ctrl+Shift with {, the character that Shift and [ give on a US
    // keyboard.
    for (auto [key, mods] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_BracketLeft, Qt::ControlModifier},
             {Qt::Key_BracketRight, Qt::ControlModifier},
             {Qt::Key_Backslash, Qt::ControlModifier},
             {Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier}}) {
        QTest::keyClick(field, key, mods);
    }
    EXPECT_EQ(field->text(), "abc") << "taken before the field";
    focus(recorder);
    QTest::keyClick(recorder, Qt::Key_BracketLeft, Qt::ControlModifier);
    QTest::keyClick(recorder, Qt::Key_BracketLeft);
    // Two presses, one entry: the one with Ctrl was taken before the control, the bare one came
    // through.
    EXPECT_EQ(recorder->keys, std::vector<int>{Qt::Key_BracketLeft}) << "without Ctrl it is an ordinary key";
}

TEST_F(KeymapTest, AClickOutsideTextControlsReleasesTheBoardSearch) {
    // The request is a running count, so the checks compare it with its value at the start.
    const int blurs0 = store().shell().searchBlurRequest();
    // Not focused anywhere the store knows of: a click blurs nothing.
    click(button);
    EXPECT_EQ(store().shell().searchBlurRequest(), blurs0);

    focus(search);
    EXPECT_TRUE(ShowKeymap::isBoardSearchFocused());
    EXPECT_TRUE(ShowKeymap::isTypingInTextField());
    click(search);
    // This click moves the focus to the other field, so the search has to be focused again before
    // the next part.
    click(field);
    EXPECT_EQ(store().shell().searchBlurRequest(), blurs0) << "clicks into text fields leave the focus alone";

    focus(search);
    click(button);
    // Exactly one more request, and both the keymap and the store then agree that the search is no
    // longer focused.
    EXPECT_EQ(store().shell().searchBlurRequest(), blurs0 + 1);
    EXPECT_FALSE(ShowKeymap::isBoardSearchFocused());
    EXPECT_FALSE(store().shell().boardSearchFocused());
}

// The widgets are never shown or focused: these checks depend only on the class and on the parents
// of the widget they are given.
TEST_F(KeymapTest, CustomControlsCountByTheirClassNames) {
    FancyTextField textField;
    FancyFieldEditor fieldEditor;
    QWidget plain;
    EXPECT_TRUE(ShowKeymap::isTextInputWidget(&textField));
    EXPECT_FALSE(ShowKeymap::isTextInputWidget(&fieldEditor)) << "a field editor is no typing target";
    EXPECT_TRUE(ShowKeymap::isClickInsideTextEditingControl(&textField));
    EXPECT_TRUE(ShowKeymap::isClickInsideTextEditingControl(&fieldEditor));
    EXPECT_FALSE(ShowKeymap::isClickInsideTextEditingControl(&plain));
    // A plain QWidget that counts only through its parent, so the check must climb from the
    // clicked widget to the controls around it.
    auto* inside = new QWidget(&textField);
    EXPECT_TRUE(ShowKeymap::isClickInsideTextEditingControl(inside)) << "a part of a text control counts";
}

} // namespace
} // namespace qv

#include "show_keymap_test.moc"
