/*
 * Defines what each shared command does, so that menus offering the same command get the same
 * action, title and enabled state. addShared asks behaviourOf for a Behaviour, which the five
 * group functions build from the services, and turns it into an action. Unless the command is
 * pending, its title and enabled tests become a refresh in the menu's MenuSync. The closures hold
 * copies of the service pointers, so the store groups must outlive the menus. addRecentProjects
 * builds its submenu through the same MenuSync.
 */
#include "shell/menus/SharedCommands.h"

#include <QFileInfo>

#include <algorithm>

#include "model/TextTrim.h"
#include "model/UIPrefs.h"
#include "shell/menus/MenuText.h"
#include "shell/top/GameClockPopOut.h"
#include "shell/top/StageOutputs.h"
#include "store/clocks/Clocks.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ProjectSave.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/files/WorkspaceImport.h"
#include "store/patch/AudioPatch.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::shell {

namespace {

using Sheet = ShellState::Sheet;
using Change = StoreChange;

// One command before it becomes an action. The group functions fill the leading fields by
// position, so their order matters. An empty run tells behaviourOf that the group does not know
// the command.
struct Behaviour {
    std::function<void()> run;
    std::function<bool()> enabled;  // empty: always
    std::function<QString()> title; // empty: the title the menu gives
    std::vector<Change> changes;    // the store signals that change the title or the enabled state
    // Other senders that change the title: connects the refresh to them, in the menu's context.
    std::function<void(QObject* context, const std::function<void()>& refresh)> watch;
    // Takes precedence over enabled: addShared disables a pending command and registers no refresh
    // for it.
    bool pending = false;
    std::optional<Sheet> sheet; // a command that opens this sheet is pending while no window shows it
};

// Without the project sheet a save panel asks where the project goes; a show with a file is saved there.
void saveThroughPanel(const ShowDocument& document, ShowFiles& files, ViewServices& app, bool saveAs) {
    const bool copyMedia = UIPrefs::defaultCopyMediaOnSave();
    // A plain save of a show that has a file goes straight to the queue. Save As and a first save
    // go on to the panel.
    if (!saveAs && document.setURL()) {
        files.queue().saveSet(std::nullopt, copyMedia);
        return;
    }
    StoreFilePanel panel;
    panel.title = saveAs ? "Save Project As" : "Save Project";
    // Starts in the folder of the show's present file, or in the default projects folder while it
    // has none.
    panel.directory = document.setURL() ? document.setURL()->parent_path() : UIPrefs::defaultProjectsDirectory();
    // Trimmed first, so a name made of spaces alone counts as empty and the untitled name is
    // suggested. A show called " Gala " is suggested as "Gala" with a dot and the document
    // extension.
    const std::string name = trimmingWhitespace(document.show().name);
    panel.suggestedName = (name.empty() ? std::string(ShowDocumentFormat::untitledShowName) : name) + "." +
                          std::string(ShowDocumentFormat::documentExtension);
    panel.extensions = {std::string(ShowDocumentFormat::documentExtension)};
    // When the prompter returns no file, nothing is queued and the show stays as it was.
    if (auto file = app.prompter().saveFile(panel)) files.queue().saveSetAs(*file, copyMedia);
}

// Reads the selection at the moment the command runs, so it acts on the pad selected then. With
// none selected it does nothing.
template <class Run> void withSelectedPad(const Playback& playback, Run run) {
    if (const auto id = playback.selectedButtonId()) run(*id);
}

// Handles the File menu's commands. The pointers and the flag are copied into locals because the
// closures outlive the services reference.
Behaviour fileBehaviour(SharedCommand command, const MenuServices& services) {
    ShowDocument* document = services.document;
    ShowFiles* files = services.files;
    ViewServices* app = services.viewServices;
    const bool sheet = services.projectSheet;
    switch (command) {
    case SharedCommand::newBlankShow: return {[files] { files->newShow(false); }};
    case SharedCommand::newDemoShow: return {[files] { files->newShow(true); }};
    case SharedCommand::openProject: return {[files] { files->queue().presentOpenPanel(); }};
    case SharedCommand::importQLabShow: {
        Behaviour how{[files] { files->qlab().presentImportQLabPanel(); },
                      [files] { return !files->qlab().qlabImportRunning(); },
                      {},
                      {{files->qlab(), &WorkspaceImport::qlabImportRunningChanged}}};
        // Read once, at build time. A pending import never gets the refresh that follows
        // qlabImportRunning.
        how.pending = !files->qlab().canImportQLab();
        return how;
    }
    case SharedCommand::saveProject:
        return {[document, files, app, sheet] {
            // The cast discards any result, so both arms of the conditional are void as
            // saveThroughPanel is.
            sheet ? void(files->project().presentSavePanel()) : saveThroughPanel(*document, *files, *app, false);
        }};
    case SharedCommand::saveProjectAs:
        return {[document, files, app, sheet] {
            if (sheet)
                files->project().openSaveProjectSheet(SaveProjectPurpose::saveAs);
            else
                saveThroughPanel(*document, *files, *app, true);
        }};
    case SharedCommand::restorePreviousSession:
        // As last found on the store's writer queue: the menu never asks the disk.
        return {[files] { files->restores().restorePreviousSession(); },
                [files] { return files->restores().hasPreviousSession(); },
                {},
                {{files->restores(), &ShowRestores::previousSessionChanged}}};
    case SharedCommand::saveRecoverySnapshot: return {[files] { files->writeRecoverySnapshot("manual"); }};
    default: return {};
    }
}

// Handles history and the pad clipboard. Undo and Redo list the signals for both title and enabled
// state, so they stay current while the menu is closed; that matters because the shortcut of a
// disabled action does not fire.
Behaviour editBehaviour(SharedCommand command, const MenuServices& services) {
    ShowDocument* document = services.document;
    ShowEditing* editing = services.editing;
    const Playback* playback = services.playback;
    ShellState* shell = services.shell;
    switch (command) {
    case SharedCommand::undo:
        return {[document] { document->undo(); },
                [document] { return document->canUndo(); },
                [document] { return QString::fromStdString(document->undoMenuTitle()); },
                {{*document, &ShowDocument::undoMenuTitleChanged}, {*document, &ShowDocument::canUndoChanged}}};
    case SharedCommand::redo:
        return {[document] { document->redo(); },
                [document] { return document->canRedo(); },
                [document] { return QString::fromStdString(document->redoMenuTitle()); },
                {{*document, &ShowDocument::redoMenuTitleChanged}, {*document, &ShowDocument::canRedoChanged}}};
    case SharedCommand::history: {
        Behaviour how{[document, shell] {
            shell->setShown(Sheet::showUndoHistory, true);
            document->refreshUndoPublished(); // the list is filled before the panel shows
        }};
        how.sheet = Sheet::showUndoHistory;
        return how;
    }
    case SharedCommand::copyPad:
        // The pad is looked up in the show when the command is chosen, not when the menu is built.
        return {[document, editing, playback] {
            withSelectedPad(
                *playback, [document, editing](const Uuid& id) { editing->setClipboard(document->show().button(id)); });
        }};
    case SharedCommand::pastePad:
        return {[editing, playback] {
            withSelectedPad(*playback, [editing](const Uuid& id) { editing->pasteButton(id); });
        }};
    case SharedCommand::clearPad:
        return {[editing, playback] {
            withSelectedPad(*playback, [editing](const Uuid& id) { editing->clearButton(id); });
        }};
    default: return {};
    }
}

// Handles the audio patch and the clocks. behaviourOf calls it for each command the file and edit
// groups do not claim, and it dereferences document and clocks before looking at the command. Both
// must therefore be set even when the command turns out to belong to the tools or stage group.
Behaviour showBehaviour(SharedCommand command, const MenuServices& services) {
    const ShowDocument* document = services.document;
    Clocks* clocks = services.clocks;
    AudioPatch* patch = services.patch;
    // Either signal reruns the whole refresh, so the title and the enabled state are read again
    // together.
    const std::vector<Change> clockChanges{{*services.document, &ShowDocument::showOptionsChanged},
                                           {*clocks, &Clocks::surfacesRefreshRequested}};
    // Reads the option on each refresh, so turning the game clock on or off in the show enables or
    // disables its items.
    const auto gameOn = [document] { return document->showOptions().gameClockEnabled; };
    switch (command) {
    case SharedCommand::audioPatch: {
        Behaviour how{[patch] { patch->openAudioPatchSettings(); }};
        how.sheet = Sheet::showSetup; // the patch opens as a pane of the settings
        return how;
    }
    case SharedCommand::gameClockStartHold:
        return {[clocks] { clocks->toggleGameClock(); }, gameOn,
                [clocks] {
                    return clocks->gameClock().running() ? QObject::tr("Hold Game Clock")
                                                         : QObject::tr("Start Game Clock");
                },
                clockChanges};
    case SharedCommand::gameClockReset: {
        // A shared pointer held by the closure, so the stage outputs live at least as long as the
        // action. It may be null, hence the test below.
        auto stage = services.stage;
        return {[clocks, stage] {
                    clocks->resetGameClock();
                    // The stage windows beside the main one redraw too.
                    if (stage) stage->refreshSurfaces();
                },
                gameOn,
                {},
                clockChanges};
    }
    case SharedCommand::shotClockStartHold:
        // Chooses from the clock as it is when the item is chosen, so a title that has fallen
        // behind cannot reverse the action.
        return {[clocks] { clocks->shotClock().running() ? clocks->pauseShotClock() : clocks->startShotClock(); },
                [document] { return document->showOptions().shotClockEnabled; },
                [clocks] {
                    return clocks->shotClock().running() ? QObject::tr("Hold Shot Clock")
                                                         : QObject::tr("Start Shot Clock");
                },
                clockChanges};
    case SharedCommand::shotClockFullReset:
        return {[clocks] { clocks->resetShotClock(Clocks::ShotClockResetMode::fullReset); }};
    default: return {};
    }
}

Behaviour toolsBehaviour(SharedCommand command, const MenuServices& services) {
    ShellState* shell = services.shell;
    const Playback* playback = services.playback;
    ShowEditing* editing = services.editing;
    // For a command that is none of these three, run stays empty and behaviourOf goes on to the
    // stage group.
    Behaviour how;
    if (command == SharedCommand::audioEditor) {
        how.run = [editing] { editing->openMiniDaw(); };
        how.sheet = Sheet::showMiniDaw;
    } else if (command == SharedCommand::cueEditor) {
        // Unlike the pad commands, this runs without a selection too and passes the empty
        // selection on to the shell.
        how.run = [shell, playback] { shell->openCueEditor(playback->selectedButtonId()); };
        how.sheet = Sheet::showAEM;
    } else if (command == SharedCommand::audioRecorder) {
        how.run = [shell] {
            shell->setShown(Sheet::showSystemAudioRecorder, true);
            shell->setStatusMessage("System Audio Recorder \u2014 audio-only, explicit capture");
        };
        how.sheet = Sheet::showSystemAudioRecorder;
    }
    return how;
}

// Handles the stage windows. The closures below use out without testing it, and rely on the
// command being pending whenever out is null.
Behaviour stageBehaviour(SharedCommand command, const MenuServices& services) {
    const ShowDocument* document = services.document;
    const std::shared_ptr<StageOutputs> out = services.stage;
    Behaviour how;
    // The game clock pop-out takes this back below, as it can do without the stage windows.
    how.pending = !out;
    how.changes = {{*services.document, &ShowDocument::showOptionsChanged},
                   {*services.document, &ShowDocument::showChanged}};
    // Each toggle decides from the window as it is when chosen, not from the title it showed.
    const auto toggle = [&how, out](bool (StageOutputs::*visible)() const, void (StageOutputs::*close)(),
                                    void (StageOutputs::*open)(), QString closeTitle, QString openTitle) {
        // The helper writes through a reference to the local how, but the stored closures copy the
        // shared pointer and the member pointers, so they remain valid after the return.
        how.run = [out, visible, close, open] { ((*out).*visible)() ? ((*out).*close)() : ((*out).*open)(); };
        // Also called for a pending item, when out is null; it then gives the open title, so Push
        // DSM is still named as such.
        how.title = [out, visible, closeTitle, openTitle] {
            return out && ((*out).*visible)() ? closeTitle : openTitle;
        };
    };
    switch (command) {
    case SharedCommand::pushDsm:
        toggle(&StageOutputs::dsmVisible, &StageOutputs::closeDsm, &StageOutputs::openDsm, QObject::tr("Close DSM"),
               QObject::tr("Push DSM"));
        break;
    case SharedCommand::editDsm: how.run = [out] { out->openDsmEditor(); }; break;
    case SharedCommand::identifyDsm:
        // The screen index is read when the item is chosen, so a change of display in the show
        // options is respected.
        how.run = [out, document] { out->identifyDisplay(int(document->showOptions().dsmScreenIndex)); };
        break;
    case SharedCommand::pushScoreboard:
        toggle(&StageOutputs::scoreboardVisible, &StageOutputs::closeScoreboard, &StageOutputs::openScoreboard,
               QObject::tr("Close Scoreboard"), QObject::tr("Push Scoreboard"));
        break;
    case SharedCommand::scoreboardDesk: how.run = [out] { out->openScoreboardDesk(); }; break;
    case SharedCommand::popOutGameClock: {
        // Whichever branch runs fills this in, so the enabled test at the end need not know which
        // window is in use.
        std::function<bool()> open;
        if (out) {
            toggle(&StageOutputs::gameClockVisible, &StageOutputs::closeGameClockWindow,
                   &StageOutputs::openGameClockWindow, QObject::tr("Close Game Clock"),
                   QStringLiteral("Pop Out Game Clock\u2026"));
            open = [out] { return out->gameClockVisible(); };
        } else {
            // Without the stage windows the game clock still pops out on its own.
            GameClockPopOut* own =
                &GameClockPopOut::of(*services.clocks, *services.document, *services.playback, *services.shell);
            // Overrides the pending state set above for a missing stage.
            how.pending = false;
            how.run = [own] { own->visible() ? own->close() : own->open(); };
            how.title = [own] {
                return own->visible() ? QObject::tr("Close Game Clock") : QStringLiteral("Pop Out Game Clock\u2026");
            };
            // The pop-out's visibility is not among the store signals in changes, so the title
            // follows it through this connection.
            how.watch = [own](QObject* context, const std::function<void()>& refresh) {
                QObject::connect(own, &GameClockPopOut::visibleChanged, context, refresh);
            };
            open = [own] { return own->visible(); };
        }
        // An open pop-out can always be closed, even once the show's game clock is turned off.
        how.enabled = [document, open] { return open() || document->showOptions().gameClockEnabled; };
        break;
    }
    case SharedCommand::videoDesk: how.run = [out] { out->openVideoDesk(); }; break;
    default: break;
    }
    return how;
}

// Asks the groups in this order and takes the first answer that has a run; videoDesk, for example,
// passes through four empty answers before the stage group claims it. A new command therefore
// needs a case in one of them.
Behaviour behaviourOf(SharedCommand command, const MenuServices& services) {
    for (auto part : {fileBehaviour, editBehaviour, showBehaviour, toolsBehaviour, stageBehaviour})
        if (Behaviour how = part(command, services); how.run) return how;
    return {};
}

} // namespace

QAction* addShared(QMenu* menu, const MenuServices& services, SharedCommand command, const QString& title,
                   const QKeySequence& shortcut) {
    Behaviour how = behaviourOf(command, services);
    // Settled once, when the action is made, against the sheets shown at that time.
    if (how.sheet && !services.shows(*how.sheet)) how.pending = true;
    QAction* action = addCommand(menu, title, shortcut, how.run);
    if (how.pending) {
        markPending(action);
        // No refresh will run for this item, so its title is filled in here once: without stage
        // outputs the DSM item reads "Push DSM" and stays disabled.
        if (how.title) setMenuItemTitle(action, how.title());
        return action;
    }
    // With nothing that can change, the title given by the menu stands and there is nothing to
    // refresh.
    if (!how.title && !how.enabled) return action;
    // Title and enabled are moved out of how here, so they must not be read from it below. The
    // closure is a named function because both the sync and watch need it.
    const std::function<void()> refresh = [action, title = std::move(how.title), enabled = std::move(how.enabled)] {
        if (title) setMenuItemTitle(action, title());
        if (enabled) action->setEnabled(enabled());
    };
    // Runs the refresh at once, which replaces the empty title of Undo and Redo before the action
    // is returned.
    MenuSync::of(menu).add(refresh, how.changes);
    // The action is the context, so these connections end when it is deleted.
    if (how.watch) how.watch(action, refresh);
    return action;
}

// Adds the submenu once and rebuilds its entries on each refresh. The closure is held by the
// menu's sync, and the submenu is a child of the same menu. The caller's rule, which may be null,
// must live as long as the menu.
QMenu* addRecentProjects(QMenu* menu, const MenuServices& services, QAction* rule) {
    ShowFiles* files = services.files;
    auto* recent = new QMenu(menuItemText(QObject::tr("Open Recent")), menu);
    recent->setToolTipsVisible(true); // each entry's whole path
    menu->addMenu(recent);
    MenuSync::of(menu).add(
        [files, recent, rule] {
            // Taken out at once, deleted later: the refresh may run inside one of these actions' own signal.
            for (QAction* a : recent->actions()) {
                // Removing the action as well as deleting it later keeps old entries out of the
                // emptiness test at the end.
                recent->removeAction(a);
                a->deleteLater();
            }
            const auto paths = files->recent().recentProjectURLs();
            for (const auto& file : paths) {
                // Two projects of one name (the demo sits in two folders) are told apart by their folder.
                QString title = QString::fromStdString(file.filename().string());
                if (std::count_if(paths.begin(), paths.end(),
                                  [&](const auto& other) { return other.filename() == file.filename(); }) > 1)
                    title += QStringLiteral("  \u00b7  ") + QString::fromStdString(file.parent_path().filename().string());
                QAction* item = addMenuItem(recent, title);
                item->setData(QString::fromStdString(file.string()));
                item->setToolTip(QString::fromStdString(file.string()));
                // The path is copied into the closure, because the list it comes from is gone when
                // this refresh ends.
                QObject::connect(item, &QAction::triggered, recent, [files, file] { files->queue().loadSet(file); });
            }
            // Taken after the rebuild, so the submenu and the rule above it appear with the first
            // recent project and disappear with the last.
            const bool any = !recent->isEmpty();
            if (rule) rule->setVisible(any);
            recent->menuAction()->setVisible(any);
        },
        {{*services.document, &ShowDocument::setURLChanged},
         {files->recent(), &RecentProjects::recentProjectsChanged}});
    return recent;
}

} // namespace qv::shell
