#pragma once
// The program's keyboard shortcuts in the notation the menus show on Linux: one table for the menu bar,
// the settings panes and the manual, so a key changes in one place.
namespace qv::shortcut_keys {

inline constexpr char newBlankShow[] = "Ctrl+N";
inline constexpr char newDemoShow[] = "Ctrl+Shift+N";
inline constexpr char openProject[] = "Ctrl+O";
inline constexpr char importWorkspace[] = "Ctrl+Shift+O";
inline constexpr char saveProject[] = "Ctrl+S";
inline constexpr char saveProjectAs[] = "Ctrl+Shift+S";
inline constexpr char restorePreviousSession[] = "Ctrl+Alt+Z";
inline constexpr char quit[] = "Ctrl+Q";
inline constexpr char undo[] = "Ctrl+Z";
inline constexpr char redo[] = "Ctrl+Shift+Z";
// Ctrl+Alt+Z is taken by Restore Previous Session.
inline constexpr char history[] = "Ctrl+Alt+Shift+Z";
inline constexpr char settings[] = "Ctrl+,";
inline constexpr char audioPatch[] = "Ctrl+Shift+P";
inline constexpr char audioEditor[] = "Ctrl+Shift+E";
inline constexpr char audioRecorder[] = "Ctrl+Shift+R";
inline constexpr char help[] = "Ctrl+Shift+/";
inline constexpr char leftRail[] = "Ctrl+[";
inline constexpr char rightRail[] = "Ctrl+]";
inline constexpr char stageFocus[] = "Ctrl+\\";
inline constexpr char renumberCues[] = "Ctrl+R";

// The show keyboard's fixed keys (no menu item carries them).
inline constexpr char fadeStopAll[] = "Esc";
inline constexpr char hardStopAll[] = "Shift+Esc";

} // namespace qv::shortcut_keys
