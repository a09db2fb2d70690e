#pragma once
// Connects the application's keyboard and mouse to the show. install() puts one application-wide event
// filter in place, once per process: every key press goes to the store's show keyboard before the
// focused control and the menu shortcuts see it, and what the store used goes no further; a key it left
// to a text field being typed in (without Ctrl or Alt) reaches that field, never a menu shortcut; Return
// typed in a sheet or a window beside the main one stays there (it is never the stacks' GO). Escape is
// the window's own Cancel, Close or Done wherever the window it is pressed in has one (the sound plays
// on); only where none answers it, and with Shift from every window, does it stop the show. A modal
// question keeps every key. Spin boxes and combo boxes with an editor count as text fields: digits typed
// there fire no pad. A left click outside every text-editing control takes the focus away from the board
// search field.
// The focus tests tell the store and the editors whether keyboard input belongs to a text field.
#include <QPointer>

#include <memory>
#include <string>

class QKeyEvent;
class QWidget;

namespace qv {

class Playback;
class PlaybackFocus;
class ShellState;

class ShowKeymap {
public:
    ShowKeymap() = delete;

    /// The board search field's object name, by which the focus tests recognise it.
    static constexpr const char* kBoardSearchId = "quorvales.boardSearch";
    /// A window with this property true takes every key for its own controls (the settings hub: Return
    /// is its Done, Space a switch and Escape its close, never GO or a fade) but Shift+Escape and the bare
    /// pad and step hotkeys typed outside its fields, which the show keyboard still sees: the show can be
    /// stopped and fired from it.
    static constexpr const char* kOwnsKeysProperty = "quorvales.ownsKeys";
    /// Whether the window's own Cancel, Close or Done answers a bare Escape typed in it, set on the window
    /// or on a widget between the keyboard focus and the window (the nearest one set decides). Where it is
    /// not set, a dialog's does (its reject) and so does a window that owns its keys; no other window's.
    static constexpr const char* kAnswersEscapeProperty = "quorvales.answersEscape";
    /// A window with this property true takes a bare Space for itself while it is active (the game clock
    /// pop-out's start and pause); every other key still reaches the show keyboard.
    static constexpr const char* kTakesSpaceProperty = "quorvales.takesSpace";
    /// A window beside the board with this property true keeps Return and Space for its own buttons (the
    /// Audio Recorder's), and the arrows for a list of its with the focus: from it they never run GO, the
    /// board's Space action, the board selection or the standby playhead; every other key still reaches
    /// the show keyboard.
    static constexpr const char* kKeepsReturnAndSpaceProperty = "quorvales.keepsReturnAndSpace";

    /// A bare Escape pressed in `window`, reaching `target` first, is the window's own cancel.
    static bool answersEscape(const QWidget* window, const QObject* target);
    /// Escape and Ctrl+W close `window` as its title bar's close does (a window beside the main one whose
    /// only way out is its close): the close it allows is the window's own to decide.
    static void closeOnEscape(QWidget& window);

    /// Installs the filter once; later calls do nothing (the first store's groups stay bound).
    static void install(Playback& playback, ShellState& shell);
    static bool isInstalled();
    /// The show keyboard the filter is bound to (tests).
    static const Playback* boundPlayback();
    /// Removes the filter so that a test can install it on its own store.
    static void uninstallForTesting();
    /// The store's focus service for the application's windows (given when the store is built): the
    /// focus tests below, and ending an edit by taking the focus from the text field.
    static std::shared_ptr<PlaybackFocus> focusService();

    /// A text field or text view of the application has the keyboard focus.
    static bool isTypingInTextField();
    /// The keyboard focus is in the board search field.
    static bool isBoardSearchFocused();
    /// `hit` (the widget under a click), or a widget above it, is a text-editing control.
    static bool isClickInsideTextEditingControl(const QWidget* hit);
    /// The widget is the board search field or inside it.
    static bool isBoardSearch(const QWidget* widget);
    /// The widget counts as a text field or text view for the typing test.
    static bool isTextInputWidget(const QWidget* widget);
    /// Shift, Ctrl, Alt, Meta and the lock keys pressed alone: no key press of a command.
    static bool isModifierKey(int key);
    /// The text the key types without modifiers ("a" for A with or without Shift), as hotkeys match it.
    static std::string typedText(const QKeyEvent& e);
};

} // namespace qv
