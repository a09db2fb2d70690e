#include "shell/menus/SharedCommands.h"

#include <QFileInfo>

#include "model/TextTrim.h"
#include "model/UIPrefs.h"
#include "shell/top/GameClockPopOut.h"
#include "shell/top/StageOutputs.h"
#include "store/persistence/ProjectDraft.h"
#include "store/persistence/ShowDocumentFormat.h"

namespace qv::shell {

namespace {

using Sheet = AppStore::Sheet;
using Change = void (AppStore::*)();

struct Spec {
    std::function<void()> run;
    std::function<bool()> enabled;  // empty: always
    std::function<QString()> title; // empty: the title the menu gives
    std::vector<Change> changes;    // the store signals that change the title or the enabled state
    bool pending = false;
    std::optional<Sheet> sheet; // a command that opens this sheet is pending while no window shows it
};

// Without the project sheet a save panel asks where the project goes; a show with a file is saved there.
void saveThroughPanel(AppStore& s, bool saveAs) {
    const bool copyMedia = UIPrefs::defaultCopyMediaOnSave();
    if (!saveAs && s.setURL()) {
        s.saveSet(std::nullopt, copyMedia);
        return;
    }
    StoreFilePanel panel;
    panel.title = saveAs ? "Save Project As" : "Save Project";
    panel.directory = s.setURL() ? s.setURL()->parent_path() : UIPrefs::defaultProjectsDirectory();
    const std::string name = trimmingWhitespace(s.show().name);
    panel.suggestedName = (name.empty() ? std::string(ShowDocumentFormat::untitledShowName) : name) + "." +
                          std::string(ShowDocumentFormat::documentExtension);
    panel.extensions = {std::string(ShowDocumentFormat::documentExtension)};
    if (auto file = s.prompter().saveFile(panel)) s.saveSetAs(*file, copyMedia);
}

template <class Run> void withSelectedPad(AppStore& s, Run run) {
    if (const auto id = s.selectedButtonId()) run(*id);
}

Spec fileSpec(SharedCommand command, const MenuServices& services) {
    AppStore* s = services.store;
    const bool sheet = services.projectSheet;
    switch (command) {
    case SharedCommand::newBlankShow: return {[s] { s->newShow(false); }};
    case SharedCommand::newDemoShow: return {[s] { s->newShow(true); }};
    case SharedCommand::openProject: return {[s] { s->presentOpenPanel(); }};
    case SharedCommand::saveProject:
        return {[s, sheet] { sheet ? void(s->presentSavePanel()) : saveThroughPanel(*s, false); }};
    case SharedCommand::saveProjectAs:
        return {[s, sheet] {
            if (sheet)
                s->openSaveProjectSheet(SaveProjectPurpose::saveAs);
            else
                saveThroughPanel(*s, true);
        }};
    case SharedCommand::restorePreviousSession:
        // The files are not published by the store: read again on every change of the show and on opening.
        return {[s] { s->restorePreviousSession(); },
                [] { return ProjectDraft::hasPreviousSession(); },
                {},
                {&AppStore::setURLChanged, &AppStore::showChanged}};
    case SharedCommand::saveRecoverySnapshot: return {[s] { s->writeRecoverySnapshot("manual"); }};
    default: return {};
    }
}

Spec editSpec(SharedCommand command, const MenuServices& services) {
    AppStore* s = services.store;
    switch (command) {
    case SharedCommand::undo:
        return {[s] { s->undo(); },
                [s] { return s->canUndo(); },
                [s] { return QString::fromStdString(s->undoMenuTitle()); },
                {&AppStore::undoMenuTitleChanged, &AppStore::canUndoChanged}};
    case SharedCommand::redo:
        return {[s] { s->redo(); },
                [s] { return s->canRedo(); },
                [s] { return QString::fromStdString(s->redoMenuTitle()); },
                {&AppStore::redoMenuTitleChanged, &AppStore::canRedoChanged}};
    case SharedCommand::history: {
        Spec spec{[s] {
            s->setShown(Sheet::showUndoHistory, true);
            s->refreshUndoPublished(); // the list is filled before the panel shows
        }};
        spec.sheet = Sheet::showUndoHistory;
        return spec;
    }
    case SharedCommand::copyPad:
        return {[s] { withSelectedPad(*s, [s](const Uuid& id) { s->setClipboard(s->show().button(id)); }); }};
    case SharedCommand::pastePad: return {[s] { withSelectedPad(*s, [s](const Uuid& id) { s->pasteButton(id); }); }};
    case SharedCommand::clearPad: return {[s] { withSelectedPad(*s, [s](const Uuid& id) { s->clearButton(id); }); }};
    default: return {};
    }
}

Spec showSpec(SharedCommand command, const MenuServices& services) {
    AppStore* s = services.store;
    const std::vector<Change> clocks{&AppStore::showOptionsChanged, &AppStore::surfacesRefreshRequested};
    const auto gameOn = [s] { return s->showOptions().gameClockEnabled; };
    switch (command) {
    case SharedCommand::audioPatch: {
        Spec spec{[s] { s->openAudioPatchSettings(); }};
        spec.sheet = Sheet::showSetup; // the patch opens as a pane of the settings
        return spec;
    }
    case SharedCommand::gameClockStartHold:
        return {
            [s] { s->gameClock().running() ? s->pauseGameClock() : s->startGameClock(); }, gameOn,
            [s] { return s->gameClock().running() ? QObject::tr("Hold Game Clock") : QObject::tr("Start Game Clock"); },
            clocks};
    case SharedCommand::gameClockReset: {
        auto stage = services.stage;
        return {[s, stage] {
                    s->stopGameClock(true);
                    s->setStatusMessage("Game clock \u00b7 reset");
                    if (stage) stage->refreshSurfaces();
                },
                gameOn,
                {},
                clocks};
    }
    case SharedCommand::shotClockStartHold:
        return {
            [s] { s->shotClock().running() ? s->pauseShotClock() : s->startShotClock(); },
            [s] { return s->showOptions().shotClockEnabled; },
            [s] { return s->shotClock().running() ? QObject::tr("Hold Shot Clock") : QObject::tr("Start Shot Clock"); },
            clocks};
    case SharedCommand::shotClockFullReset:
        return {[s] { s->resetShotClock(AppStore::ShotClockResetMode::fullReset); }};
    default: return {};
    }
}

Spec toolsSpec(SharedCommand command, const MenuServices& services) {
    AppStore* s = services.store;
    Spec spec;
    if (command == SharedCommand::cueEditor) {
        spec.run = [s] {
            const auto& id = s->selectedButtonId();
            const auto pad = id ? s->show().button(*id) : std::nullopt;
            if (!pad) {
                s->setStatusMessage("Select a pad first");
                return;
            }
            s->setEditingButton(pad); // what the editor shows, before it opens
            s->setShown(Sheet::showAEM, true);
        };
        spec.sheet = Sheet::showAEM;
    } else if (command == SharedCommand::audioRecorder) {
        spec.run = [s] {
            s->setShown(Sheet::showSystemAudioRecorder, true);
            s->setStatusMessage("System Audio Recorder \u2014 audio-only, explicit capture");
        };
        spec.sheet = Sheet::showSystemAudioRecorder;
    }
    return spec;
}

Spec stageSpec(SharedCommand command, const MenuServices& services) {
    AppStore* s = services.store;
    const std::shared_ptr<StageOutputs> out = services.stage;
    Spec spec;
    spec.pending = !out;
    spec.changes = {&AppStore::showOptionsChanged, &AppStore::showChanged};
    // Each toggle decides from the window as it is when chosen, not from the title it showed.
    const auto toggle = [&spec, out](bool (StageOutputs::*visible)() const, void (StageOutputs::*close)(),
                                     void (StageOutputs::*open)(), QString closeTitle, QString openTitle) {
        spec.run = [out, visible, close, open] { ((*out).*visible)() ? ((*out).*close)() : ((*out).*open)(); };
        spec.title = [out, visible, closeTitle, openTitle] {
            return out && ((*out).*visible)() ? closeTitle : openTitle;
        };
    };
    switch (command) {
    case SharedCommand::pushDsm:
        toggle(&StageOutputs::dsmVisible, &StageOutputs::closeDsm, &StageOutputs::openDsm, QObject::tr("Close DSM"),
               QObject::tr("Push DSM"));
        break;
    case SharedCommand::editDsm: spec.run = [out] { out->openDsmEditor(); }; break;
    case SharedCommand::identifyDsm:
        spec.run = [out, s] { out->identifyDisplay(int(s->showOptions().dsmScreenIndex)); };
        break;
    case SharedCommand::pushScoreboard:
        toggle(&StageOutputs::scoreboardVisible, &StageOutputs::closeScoreboard, &StageOutputs::openScoreboard,
               QObject::tr("Close Scoreboard"), QObject::tr("Push Scoreboard"));
        break;
    case SharedCommand::scoreboardDesk: spec.run = [out] { out->openScoreboardDesk(); }; break;
    case SharedCommand::popOutGameClock:
        if (out) {
            toggle(&StageOutputs::gameClockVisible, &StageOutputs::closeGameClockWindow,
                   &StageOutputs::openGameClockWindow, QObject::tr("Close Game Clock"),
                   QStringLiteral("Pop Out Game Clock\u2026"));
        } else {
            // Without the stage windows the game clock still pops out on its own; opening and closing it
            // say so on the status line, which refreshes the title.
            GameClockPopOut* own = &GameClockPopOut::of(*s);
            spec.pending = false;
            spec.run = [own] { own->visible() ? own->close() : own->open(); };
            spec.title = [own] {
                return own->visible() ? QObject::tr("Close Game Clock") : QStringLiteral("Pop Out Game Clock\u2026");
            };
            spec.changes.push_back(&AppStore::statusMessageChanged);
        }
        spec.enabled = [s] { return s->showOptions().gameClockEnabled; };
        break;
    case SharedCommand::videoDesk: spec.run = [out] { out->openVideoDesk(); }; break;
    default: break;
    }
    return spec;
}

Spec specOf(SharedCommand command, const MenuServices& services) {
    for (auto part : {fileSpec, editSpec, showSpec, toolsSpec, stageSpec})
        if (Spec spec = part(command, services); spec.run) return spec;
    return {};
}

} // namespace

QAction* addShared(QMenu* menu, const MenuServices& services, SharedCommand command, const QString& title,
                   const QKeySequence& shortcut) {
    Spec spec = specOf(command, services);
    if (spec.sheet && !services.shows(*spec.sheet)) spec.pending = true;
    QAction* action = addCommand(menu, title, shortcut, spec.run);
    if (spec.pending) {
        markPending(action);
        if (spec.title) action->setText(spec.title());
        return action;
    }
    if (!spec.title && !spec.enabled) return action;
    MenuSync::of(menu).add(
        [action, title = std::move(spec.title), enabled = std::move(spec.enabled)] {
            if (title) action->setText(title());
            if (enabled) action->setEnabled(enabled());
        },
        services.store, spec.changes);
    return action;
}

QMenu* addRecentProjects(QMenu* menu, const MenuServices& services, QAction* rule) {
    AppStore* s = services.store;
    auto* recent = new QMenu(QObject::tr("Open Recent"), menu);
    menu->addMenu(recent);
    MenuSync::of(menu).add(
        [s, recent, rule] {
            // Taken out at once, deleted later: the refresh may run inside one of these actions' own signal.
            for (QAction* a : recent->actions()) {
                recent->removeAction(a);
                a->deleteLater();
            }
            for (const auto& file : s->recentProjectURLs()) {
                QAction* item = recent->addAction(QString::fromStdString(file.filename().string()));
                item->setData(QString::fromStdString(file.string()));
                QObject::connect(item, &QAction::triggered, recent, [s, file] { s->loadSet(file); });
            }
            const bool any = !recent->isEmpty();
            if (rule) rule->setVisible(any);
            recent->menuAction()->setVisible(any);
        },
        s, {&AppStore::setURLChanged});
    return recent;
}

} // namespace qv::shell
