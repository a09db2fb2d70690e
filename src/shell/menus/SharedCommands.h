#pragma once
// The commands both the application's menu bar and the shell's in-window menu bar offer, defined once:
// what each does, when it is enabled, and the title of those whose title follows the store. Each bar
// chooses its own wording for the fixed titles and its own shortcuts.
//
// Threads: main thread.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>

#include "shell/menus/MenuKit.h"

namespace qv::shell {

enum class SharedCommand {
    // File
    newBlankShow,
    newDemoShow,
    openProject,
    importQLabShow, // pending without an importer; disabled while an import runs
    saveProject,
    saveProjectAs,
    restorePreviousSession, // enabled while the previous session's files are there
    saveRecoverySnapshot,
    // Edit
    undo, // title and enabled state from the document history
    redo,
    history,
    copyPad, // the pad commands act on the selected pad; without one they do nothing
    pastePad,
    clearPad,
    // Show
    audioPatch,
    gameClockStartHold, // "Hold …" while running, else "Start …"; enabled with the game clock on
    gameClockReset,
    shotClockStartHold,
    shotClockFullReset,
    // Tools
    audioEditor,
    cueEditor,
    audioRecorder,
    // Stage: pending without stage-output windows; the push items close a window that is shown
    pushDsm,
    editDsm,
    identifyDsm,
    pushScoreboard,
    scoreboardDesk,
    popOutGameClock, // enabled with the game clock on
    videoDesk,
};

/// Adds the command under `title` (the store's own title for those whose title follows it), kept
/// current by the menu's MenuSync.
QAction* addShared(QMenu* menu, const MenuServices& services, SharedCommand command, const QString& title = {},
                   const QKeySequence& shortcut = {});

/// "Open Recent": one item per recent project file (titled with its file name) that opens it, rebuilt
/// whenever the show's file changes and before the menu opens. The submenu and `rule` are
/// hidden while there is none.
QMenu* addRecentProjects(QMenu* menu, const MenuServices& services, QAction* rule = nullptr);

} // namespace qv::shell
