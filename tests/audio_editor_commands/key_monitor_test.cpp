// The Audio Editor's key monitor: real key events sent offscreen through the installed application filter,
// decided by key, modifiers, the text field in focus and the selection.
#include "CommandsRig.h"

#include "audio_editor/MiniDawKeyMonitor.h"
#include "store/shell/Sheet.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace qv::test {
namespace {

using namespace qv::audioeditor;

/// A widget that notes every key press that reaches it.
template <class Base> class Noting : public Base {
public:
    using Base::Base;
    std::vector<int> keys;

protected:
    // The press is noted and then passed on, so a line edit still types the character.
    void keyPressEvent(QKeyEvent* e) override {
        keys.push_back(e->key());
        Base::keyPressEvent(e);
    }
};

enum class Focus { editor, mixName, otherField };
// What prepare() puts in place before the key is sent. The combined setups test which target
// Delete picks first: a selected fade goes before a range, and a point selection gives way to the
// selected clip.
enum class Setup { none, clip, range, fadeAndRange, pointAndClip };

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    Focus focus;
    Setup setup;
    // True when the monitor stops the press, so that none of the three widgets sees it.
    bool consumed;
    /// The status the command leaves; "" nothing; "history" the undo history opens; "fades" the fade prompt.
    std::string effect;
    // Matters for Space in the mix name: false lets it be typed, true makes it leave the field and
    // start playback. In another field Space leaves even when this is false.
    bool transportKeyboardActive = true;
};

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kAlt = Qt::AltModifier;
// Undo and redo leave the same text, so the table shows that such a key was handled but not which
// of the two ran.
const char* const kUndone = "Undo/redo applied · mix restored";

// Commands run without a target are recognised by their complaint in the status line, which is
// enough to show which command a key reached. Keys that are let through must leave no status at
// all.
const KeyCase kKeyCases[] = {
    {"Escape", Qt::Key_Escape, kNone, Focus::editor, Setup::clip, false, ""},
    {"Shift+Escape", Qt::Key_Escape, kShift, Focus::editor, Setup::clip, false, ""},
    {"Space", Qt::Key_Space, kNone, Focus::editor, Setup::none, true, "Play · 0:00.00"},
    {"Space types into the mix name", Qt::Key_Space, kNone, Focus::mixName, Setup::none, false, "", false},
    {"Space leaves the mix name", Qt::Key_Space, kNone, Focus::mixName, Setup::none, true, "Play · 0:00.00"},
    {"Space leaves another field", Qt::Key_Space, kNone, Focus::otherField, Setup::none, true, "Play · 0:00.00", false},
    {"I", Qt::Key_I, kNone, Focus::editor, Setup::none, true, "In marker → 0:00.00 · selection unchanged"},
    {"O", Qt::Key_O, kNone, Focus::editor, Setup::none, true, "Out marker → 0:00.00 · selection unchanged"},
    {"Shift+I", Qt::Key_I, kShift, Focus::editor, Setup::none, false, ""},
    {"I while typing", Qt::Key_I, kNone, Focus::otherField, Setup::none, false, ""},
    {"A", Qt::Key_A, kNone, Focus::editor, Setup::none, false, ""},
    {"Ctrl+E", Qt::Key_E, kCtrl, Focus::editor, Setup::none, true,
     "No selection · drag center of a clip (or ruler) first"},
    {"Ctrl+C", Qt::Key_C, kCtrl, Focus::editor, Setup::none, true, "Select a clip first · Ctrl+C"},
    {"Ctrl+X", Qt::Key_X, kCtrl, Focus::editor, Setup::none, true, "Select a clip first · Ctrl+X"},
    {"Ctrl+V", Qt::Key_V, kCtrl, Focus::editor, Setup::none, true, "Clipboard empty · Ctrl+C / Ctrl+X first"},
    {"Ctrl+D", Qt::Key_D, kCtrl, Focus::editor, Setup::none, true, "Select a clip (or Ctrl+C first) · Ctrl+D"},
    {"Ctrl+F", Qt::Key_F, kCtrl, Focus::editor, Setup::none, true, "fades"},
    {"Ctrl+Z", Qt::Key_Z, kCtrl, Focus::editor, Setup::none, true, kUndone},
    {"Ctrl+Shift+Z", Qt::Key_Z, kCtrl | kShift, Focus::editor, Setup::none, true, kUndone},
    {"Ctrl+Alt+Shift+Z", Qt::Key_Z, kCtrl | kAlt | kShift, Focus::editor, Setup::none, true, "history"},
    {"Ctrl+Z while typing", Qt::Key_Z, kCtrl, Focus::otherField, Setup::none, false, ""},
    {"Ctrl+Q", Qt::Key_Q, kCtrl, Focus::editor, Setup::none, false, ""},
    {"Meta+I", Qt::Key_I, Qt::MetaModifier, Focus::editor, Setup::none, false, ""},
    {"Delete, nothing selected", Qt::Key_Delete, kNone, Focus::editor, Setup::none, false, ""},
    {"Delete clip", Qt::Key_Delete, kNone, Focus::editor, Setup::clip, true, "Deleted “Clip” · file kept"},
    {"Backspace clip", Qt::Key_Backspace, kNone, Focus::editor, Setup::clip, true, "Deleted “Clip” · file kept"},
    {"Alt+Delete clip", Qt::Key_Delete, kAlt, Focus::editor, Setup::clip, true, "Deleted “Clip” · file kept"},
    {"Ctrl+Delete clip", Qt::Key_Delete, kCtrl, Focus::editor, Setup::clip, false, ""},
    {"Shift+Alt+Backspace range", Qt::Key_Backspace, kShift | kAlt, Focus::editor, Setup::range, true,
     "No clip audio in the selection to delete"}, // no clip under the range: nothing claimed, no step
    {"Delete fade before range", Qt::Key_Delete, kNone, Focus::editor, Setup::fadeAndRange, true, "Fade in removed"},
    {"Delete point selection takes the clip", Qt::Key_Delete, kNone, Focus::editor, Setup::pointAndClip, true,
     "Deleted “Clip” · file kept"},
};

struct AudioEditorKeys : CommandsRig {
    AudioEditorKeys() {
        // Adding the widgets to this layout makes them children of the window, which deletes them;
        // the raw pointers need no delete.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(mixName);
        layout->addWidget(otherField);
        layout->addWidget(body);
        // A plain QWidget has no focus policy by default; with this one the body can stand in for
        // the editor as the target of keys.
        body->setFocusPolicy(Qt::StrongFocus);
        window.show();
        window.activateWindow();
        // Focus is given only within an active window, so the tests must not send keys before
        // this.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        (new MiniDawKeyMonitor(*state))->install(QCoreApplication::instance());
    }

    // The rows share one fixture, so whatever an earlier key may have changed is put back here;
    // without that, a row would depend on those before it.
    void prepare(const KeyCase& c) {
        MiniDawSession blank = state->session();
        for (auto& track : blank.tracks)
            track.clips.clear();
        state->setSession(blank);
        state->selectedClipId.reset();
        state->selectedFade.reset();
        state->editSelection.reset();
        state->showFadePrompt = false;
        rig.store->shell().setShown(ShellState::Sheet::showUndoHistory, false);
        preview->stop();
        preview->setPlayhead(0);
        // Two steps, one undone: both undo and redo have work.
        state->beginEdit("Audio Editor · one");
        // Waits out the coalescing window so that the two edits stay separate steps.
        rig.advance(1);
        state->beginEdit("Audio Editor · two");
        document().undo();

        // The remaining setups need a clip, and place() selects it along with its channel.
        if (c.setup != Setup::none && c.setup != Setup::range) {
            const Uuid id = place(makeClip("Clip", 0, 10));
            if (c.setup == Setup::fadeAndRange) state->selectedFade = SelectedFade{0, id, MiniDawFadeSide::fadeIn};
        }
        if (c.setup == Setup::range || c.setup == Setup::fadeAndRange) state->editSelection = allTracks(2, 5);
        if (c.setup == Setup::pointAndClip) state->editSelection = allTracks(2, 2.01);
        // Deleting a clip may ask first; this answer lets the deletion go through.
        rig.prompter->alertAnswers = {"Delete"};

        QWidget* focus =
            c.focus == Focus::editor ? static_cast<QWidget*>(body) : (c.focus == Focus::mixName ? mixName : otherField);
        focus->setFocus();
        // The line edits used here do not report their focus to the state, so the flag is set by
        // hand to match.
        state->mixNameFocused = c.focus == Focus::mixName;
        state->transportKeyboardActive = c.transportKeyboardActive;
        // Cleared after the setup steps, so that any text or key found later comes from the key
        // under test.
        state->statusLocal.clear();
        mixName->keys.clear();
        otherField->keys.clear();
        body->keys.clear();
    }

    // The sheet and the prompt are looked at before the status, so a row that opens one is judged
    // by that and not by any text left with it.
    std::string effect() const {
        if (rig.store->shell().isShown(ShellState::Sheet::showUndoHistory)) return "history";
        if (state->showFadePrompt) return "fades";
        return state->statusLocal;
    }

    // Looks at all three widgets, not just the focused one, so a Space that leaves a field cannot
    // slip through to the body unnoticed. The body is searched apart because its type differs from
    // that of the two fields.
    bool reached(int key) const {
        for (const auto* w : {mixName, otherField})
            if (std::find(w->keys.begin(), w->keys.end(), key) != w->keys.end()) return true;
        return std::find(body->keys.begin(), body->keys.end(), key) != body->keys.end();
    }

    QWidget window;
    Noting<QLineEdit>* mixName = new Noting<QLineEdit>;
    Noting<QLineEdit>* otherField = new Noting<QLineEdit>;
    Noting<QWidget>* body = new Noting<QWidget>;
};

TEST_F(AudioEditorKeys, TableOfKeys) {
    for (const KeyCase& c : kKeyCases) {
        prepare(c);
        // Read back after prepare() so that the key goes to the widget that really has the focus.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << c.name;
        QTest::keyClick(target, Qt::Key(c.key), c.mods);
        EXPECT_EQ(!reached(c.key), c.consumed) << c.name;
        EXPECT_EQ(effect(), c.effect) << c.name;
    }
}

TEST_F(AudioEditorKeys, SpaceTypedIntoTheMixNameAndSpaceThatLeavesIt) {
    mixName->setFocus();
    state->mixNameFocused = true;
    state->transportKeyboardActive = false;
    // The name contains a space, which has to be typed like its letters and must not start
    // playback.
    QTest::keyClicks(mixName, "My mix");
    EXPECT_EQ(mixName->text(), "My mix");
    EXPECT_TRUE(preview->plays.empty());

    state->transportKeyboardActive = true;
    QTest::keyClick(mixName, Qt::Key_Space);
    // The Space that leaves the field must not also add a character to the name.
    EXPECT_EQ(mixName->text(), "My mix");
    EXPECT_FALSE(state->mixNameFocused);
    EXPECT_NE(QApplication::focusWidget(), mixName);
    EXPECT_TRUE(preview->isPlaying());
}

TEST_F(AudioEditorKeys, SpaceTwiceStartsThenStops) {
    body->setFocus();
    QTest::keyClick(body, Qt::Key_Space);
    EXPECT_TRUE(preview->isPlaying());
    QTest::keyClick(body, Qt::Key_Space);
    EXPECT_FALSE(preview->isPlaying());
    // The second press stops the running playback, so only one start is recorded.
    EXPECT_EQ(preview->plays.size(), 1u);
    // Nothing is selected, so the text does not speak of going back to a selection.
    EXPECT_EQ(state->statusLocal, "Stopped · 0:00.00 · Space = play");
}

TEST_F(AudioEditorKeys, LetterCommandsFindTheirKeyOnANonLatinLayout) {
    body->setFocus();
    // Ctrl and the key where C sits, typing the Cyrillic "с" (X scan code 54), delivered as the platform
    // does: the shortcut override first, then the press.
    for (const auto type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        // The key is the Cyrillic letter and the virtual key is 0, so only scan code 54 can tell
        // the monitor that this is the C key. The event is built by hand because QTest::keyClick
        // takes no scan code.
        QKeyEvent e(type, 0x0421, Qt::ControlModifier, 54, 0, 0, QStringLiteral("с"));
        QCoreApplication::sendEvent(body, &e);
    }
    EXPECT_EQ(state->statusLocal, "Select a clip first · Ctrl+C");
    // An empty list shows that the press was consumed although its key is not a Latin letter.
    EXPECT_TRUE(body->keys.empty());
}

TEST_F(AudioEditorKeys, DeletingTheMonitorLetsKeysThrough) {
    body->setFocus();
    // Destroying a QObject also removes it as an event filter and clears any QPointer to it, so
    // nothing has to be uninstalled first.
    delete state->keyMonitor.data();
    EXPECT_FALSE(state->keyMonitor);
    QTest::keyClick(body, Qt::Key_Space);
    EXPECT_TRUE(preview->plays.empty());
    // The body gets exactly one Space, as it would with no monitor at all.
    EXPECT_EQ(body->keys, std::vector<int>{Qt::Key_Space});
}

TEST_F(AudioEditorKeys, InstallingAgainReplacesTheMonitor) {
    // Follows the old monitor and turns null by itself once that object is deleted.
    QPointer<QObject> first = state->keyMonitor;
    (new MiniDawKeyMonitor(*state))->install(QCoreApplication::instance());
    // Null straight after the install, with no event loop run in between: the old monitor is
    // deleted at once, not later.
    EXPECT_FALSE(first);
    body->setFocus();
    QTest::keyClick(body, Qt::Key_Space);
    EXPECT_EQ(preview->plays.size(), 1u); // one monitor, one toggle
}

} // namespace
} // namespace qv::test
