#include "shell/menus/SharedCommands.h"

#include <QFileInfo>

#include "model/TextTrim.h"
#include "model/UIPrefs.h"
#include "shell/menus/MenuText.h"
#include "shell/top/GameClockPopOut.h"
#include "shell/top/StageOutputs.h"
#include "store/clocks/Clocks.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/editing/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/patch/AudioPatch.h"
#include "store/persistence/ProjectDraft.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv::shell {

namespace {

using Sheet = ShellState::Sheet;
using Change = StoreChange;

struct Behaviour {
    std::function<void()> run;
    std::function<bool()> enabled;  // empty: always
    std::function<QString()> title; // empty: the title the menu gives
    std::vector<Change> changes;    // the store signals that change the title or the enabled state
    // Other senders that change the title: connects the refresh to them, in the menu's context.
    std::function<void(QObject* context, const std::function<void()>& refresh)> watch;
    bool pending = false;
    std::optional<Sheet> sheet; // a command that opens this sheet is pending while no window shows it
};

// Without the project sheet a save panel asks where the project goes; a show with a file is saved there.
void saveThroughPanel(AppStore& s, bool saveAs) {
    const bool copyMedia = UIPrefs::defaultCopyMediaOnSave();
    if (!saveAs && s.document().setURL()) {
        s.files().saveSet(std::nullopt, copyMedia);
        return;
    }
    StoreFilePanel panel;
    panel.title = saveAs ? "Save Project As" : "Save Project";
    panel.directory =
        s.document().setURL() ? s.document().setURL()->parent_path() : UIPrefs::defaultProjectsDirectory();
    const std::string name = trimmingWhitespace(s.document().show().name);
    panel.suggestedName = (name.empty() ? std::string(ShowDocumentFormat::untitledShowName) : name) + "." +
                          std::string(ShowDocumentFormat::documentExtension);
    panel.extensions = {std::string(ShowDocumentFormat::documentExtension)};
    if (auto file = s.prompter().saveFile(panel)) s.files().saveSetAs(*file, copyMedia);
}

template <class Run> void withSelectedPad(AppStore& s, Run run) {
    if (const auto id = s.playback().selectedButtonId()) run(*id);
}

Behaviour fileBehaviour(SharedCommand command, const MenuServices& services) {
    AppStore* s = services.store;
    const bool sheet = services.projectSheet;
    switch (command) {
    case SharedCommand::newBlankShow: return {[s] { s->files().newShow(false); }};
    case SharedCommand::newDemoShow: return {[s] { s->files().newShow(true); }};
    case SharedCommand::openProject: return {[s] { s->files().presentOpenPanel(); }};
    case SharedCommand::saveProject:
        return {[s, sheet] { sheet ? void(s->files().presentSavePanel()) : saveThroughPanel(*s, false); }};
    case SharedCommand::saveProjectAs:
        return {[s, sheet] {
            if (sheet)
                s->files().openSaveProjectSheet(SaveProjectPurpose::saveAs);
            else
                saveThroughPanel(*s, true);
        }};
    case SharedCommand::restorePreviousSession:
        // The files are not published by the store: read again on every change of the show and on opening.
        return {[s] { s->files().restorePreviousSession(); },
                [] { return ProjectDraft::hasPreviousSession(); },
                {},
                {{s->document(), &ShowDocument::setURLChanged}, {s->document(), &ShowDocument::showChanged}}};
    case SharedCommand::saveRecoverySnapshot: return {[s] { s->files().writeRecoverySnapshot("manual"); }};
    default: return {};
    }
}

Behaviour editBehaviour(SharedCommand command, const MenuServices& services) {
    AppStore* s = services.store;
    switch (command) {
    case SharedCommand::undo:
        return {[s] { s->document().undo(); },
                [s] { return s->document().canUndo(); },
                [s] { return QString::fromStdString(s->document().undoMenuTitle()); },
                {{s->document(), &ShowDocument::undoMenuTitleChanged}, {s->document(), &ShowDocument::canUndoChanged}}};
    case SharedCommand::redo:
        return {[s] { s->document().redo(); },
                [s] { return s->document().canRedo(); },
                [s] { return QString::fromStdString(s->document().redoMenuTitle()); },
                {{s->document(), &ShowDocument::redoMenuTitleChanged}, {s->document(), &ShowDocument::canRedoChanged}}};
    case SharedCommand::history: {
        Behaviour how{[s] {
            s->shell().setShown(Sheet::showUndoHistory, true);
            s->document().refreshUndoPublished(); // the list is filled before the panel shows
        }};
        how.sheet = Sheet::showUndoHistory;
        return how;
    }
    case SharedCommand::copyPad:
        return {[s] {
            withSelectedPad(*s, [s](const Uuid& id) { s->editing().setClipboard(s->document().show().button(id)); });
        }};
    case SharedCommand::pastePad:
        return {[s] { withSelectedPad(*s, [s](const Uuid& id) { s->editing().pasteButton(id); }); }};
    case SharedCommand::clearPad:
        return {[s] { withSelectedPad(*s, [s](const Uuid& id) { s->editing().clearButton(id); }); }};
    default: return {};
    }
}

Behaviour showBehaviour(SharedCommand command, const MenuServices& services) {
    AppStore* s = services.store;
    const std::vector<Change> clocks{{s->document(), &ShowDocument::showOptionsChanged},
                                     {s->clocks(), &Clocks::surfacesRefreshRequested}};
    const auto gameOn = [s] { return s->document().showOptions().gameClockEnabled; };
    switch (command) {
    case SharedCommand::audioPatch: {
        Behaviour how{[s] { s->patch().openAudioPatchSettings(); }};
        how.sheet = Sheet::showSetup; // the patch opens as a pane of the settings
        return how;
    }
    case SharedCommand::gameClockStartHold:
        return {
            [s] { s->clocks().gameClock().running() ? s->clocks().pauseGameClock() : s->clocks().startGameClock(); },
            gameOn,
            [s] {
                return s->clocks().gameClock().running() ? QObject::tr("Hold Game Clock")
                                                         : QObject::tr("Start Game Clock");
            },
            clocks};
    case SharedCommand::gameClockReset: {
        auto stage = services.stage;
        return {[s, stage] {
                    s->clocks().stopGameClock(true);
                    s->shell().setStatusMessage("Game clock \u00b7 reset");
                    if (stage) stage->refreshSurfaces();
                },
                gameOn,
                {},
                clocks};
    }
    case SharedCommand::shotClockStartHold:
        return {
            [s] { s->clocks().shotClock().running() ? s->clocks().pauseShotClock() : s->clocks().startShotClock(); },
            [s] { return s->document().showOptions().shotClockEnabled; },
            [s] {
                return s->clocks().shotClock().running() ? QObject::tr("Hold Shot Clock")
                                                         : QObject::tr("Start Shot Clock");
            },
            clocks};
    case SharedCommand::shotClockFullReset:
        return {[s] { s->clocks().resetShotClock(Clocks::ShotClockResetMode::fullReset); }};
    default: return {};
    }
}

Behaviour toolsBehaviour(SharedCommand command, const MenuServices& services) {
    AppStore* s = services.store;
    Behaviour how;
    if (command == SharedCommand::cueEditor) {
        how.run = [s] { s->shell().openCueEditor(s->playback().selectedButtonId()); };
        how.sheet = Sheet::showAEM;
    } else if (command == SharedCommand::audioRecorder) {
        how.run = [s] {
            s->shell().setShown(Sheet::showSystemAudioRecorder, true);
            s->shell().setStatusMessage("System Audio Recorder \u2014 audio-only, explicit capture");
        };
        how.sheet = Sheet::showSystemAudioRecorder;
    }
    return how;
}

Behaviour stageBehaviour(SharedCommand command, const MenuServices& services) {
    AppStore* s = services.store;
    const std::shared_ptr<StageOutputs> out = services.stage;
    Behaviour how;
    how.pending = !out;
    how.changes = {{s->document(), &ShowDocument::showOptionsChanged}, {s->document(), &ShowDocument::showChanged}};
    // Each toggle decides from the window as it is when chosen, not from the title it showed.
    const auto toggle = [&how, out](bool (StageOutputs::*visible)() const, void (StageOutputs::*close)(),
                                    void (StageOutputs::*open)(), QString closeTitle, QString openTitle) {
        how.run = [out, visible, close, open] { ((*out).*visible)() ? ((*out).*close)() : ((*out).*open)(); };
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
        how.run = [out, s] { out->identifyDisplay(int(s->document().showOptions().dsmScreenIndex)); };
        break;
    case SharedCommand::pushScoreboard:
        toggle(&StageOutputs::scoreboardVisible, &StageOutputs::closeScoreboard, &StageOutputs::openScoreboard,
               QObject::tr("Close Scoreboard"), QObject::tr("Push Scoreboard"));
        break;
    case SharedCommand::scoreboardDesk: how.run = [out] { out->openScoreboardDesk(); }; break;
    case SharedCommand::popOutGameClock:
        if (out) {
            toggle(&StageOutputs::gameClockVisible, &StageOutputs::closeGameClockWindow,
                   &StageOutputs::openGameClockWindow, QObject::tr("Close Game Clock"),
                   QStringLiteral("Pop Out Game Clock\u2026"));
        } else {
            // Without the stage windows the game clock still pops out on its own.
            GameClockPopOut* own = &GameClockPopOut::of(s->clocks(), s->document(), s->playback(), s->shell());
            how.pending = false;
            how.run = [own] { own->visible() ? own->close() : own->open(); };
            how.title = [own] {
                return own->visible() ? QObject::tr("Close Game Clock") : QStringLiteral("Pop Out Game Clock\u2026");
            };
            how.watch = [own](QObject* context, const std::function<void()>& refresh) {
                QObject::connect(own, &GameClockPopOut::visibleChanged, context, refresh);
            };
        }
        how.enabled = [s] { return s->document().showOptions().gameClockEnabled; };
        break;
    case SharedCommand::videoDesk: how.run = [out] { out->openVideoDesk(); }; break;
    default: break;
    }
    return how;
}

Behaviour behaviourOf(SharedCommand command, const MenuServices& services) {
    for (auto part : {fileBehaviour, editBehaviour, showBehaviour, toolsBehaviour, stageBehaviour})
        if (Behaviour how = part(command, services); how.run) return how;
    return {};
}

} // namespace

QAction* addShared(QMenu* menu, const MenuServices& services, SharedCommand command, const QString& title,
                   const QKeySequence& shortcut) {
    Behaviour how = behaviourOf(command, services);
    if (how.sheet && !services.shows(*how.sheet)) how.pending = true;
    QAction* action = addCommand(menu, title, shortcut, how.run);
    if (how.pending) {
        markPending(action);
        if (how.title) setMenuItemTitle(action, how.title());
        return action;
    }
    if (!how.title && !how.enabled) return action;
    const std::function<void()> refresh = [action, title = std::move(how.title), enabled = std::move(how.enabled)] {
        if (title) setMenuItemTitle(action, title());
        if (enabled) action->setEnabled(enabled());
    };
    MenuSync::of(menu).add(refresh, how.changes);
    if (how.watch) how.watch(action, refresh);
    return action;
}

QMenu* addRecentProjects(QMenu* menu, const MenuServices& services, QAction* rule) {
    AppStore* s = services.store;
    auto* recent = new QMenu(menuItemText(QObject::tr("Open Recent")), menu);
    menu->addMenu(recent);
    MenuSync::of(menu).add(
        [s, recent, rule] {
            // Taken out at once, deleted later: the refresh may run inside one of these actions' own signal.
            for (QAction* a : recent->actions()) {
                recent->removeAction(a);
                a->deleteLater();
            }
            for (const auto& file : s->files().recentProjectURLs()) {
                QAction* item = addMenuItem(recent, QString::fromStdString(file.filename().string()));
                item->setData(QString::fromStdString(file.string()));
                QObject::connect(item, &QAction::triggered, recent, [s, file] { s->files().loadSet(file); });
            }
            const bool any = !recent->isEmpty();
            if (rule) rule->setVisible(any);
            recent->menuAction()->setVisible(any);
        },
        {{s->document(), &ShowDocument::setURLChanged}});
    return recent;
}

} // namespace qv::shell
