#pragma once
// The stage-output windows (downstage monitor, scoreboard, game clock pop-out, video desk) as the
// in-window Stage menu reaches them. The stage folder implements it; without one the Stage menu's
// items show disabled. The application binds its store to them through ShellParts::bindStore (without a
// store every open does nothing).
#include "shell/ShellWindow.h"

#include <functional>

class QObject;

namespace qv {

class StageOutputs : public ShellWindow {
public:
    /// The window exists and is visible.
    virtual bool dsmVisible() const = 0;
    virtual bool scoreboardVisible() const = 0;
    virtual bool gameClockVisible() const = 0;

    virtual void openDsm() = 0;
    virtual void closeDsm() = 0;
    /// The stage display's push button, decided from the window as it is at the click (not from the
    /// label): a visible window is closed, a missing or hidden one pushed.
    void pushOrCloseDsm() { dsmVisible() ? closeDsm() : openDsm(); }
    /// That button's label: "Close DSM" while the window is visible, else "Push DSM".
    const char* dsmButtonLabel() const { return dsmVisible() ? "Close DSM" : "Push DSM"; }
    virtual void openDsmEditor() = 0;
    virtual void identifyDisplay(int screenIndex) = 0;
    virtual void openScoreboard() = 0;
    virtual void closeScoreboard() = 0;
    virtual void openScoreboardDesk() = 0;
    virtual void openGameClockWindow() = 0;
    virtual void closeGameClockWindow() = 0;
    virtual void openVideoDesk() = 0;
    /// Redraws the open stage windows after a clock change.
    virtual void refreshSurfaces() = 0;
    /// Commits edits the stage windows still hold (a display rename being typed); the application calls it
    /// before it asks to save at quit.
    virtual void settlePendingEdits() {}

    /// The screens a stage window can be put on now (the primary counts as 0).
    virtual int screenCount() const { return 0; }
    /// Calls `changed` while `context` lives whenever a stage window opens, hides or goes, its own
    /// title-bar close included (labels that read push or close follow it).
    virtual void observeWindows(QObject* context, std::function<void()> changed) {
        (void)context;
        (void)changed;
    }
};

} // namespace qv
