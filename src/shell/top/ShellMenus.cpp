#include "shell/top/ShellMenus.h"

#include <QMenu>

#include "shell/StoreBridge.h"
#include "shell/top/GameClockPopOut.h"
#include "shell/top/StageOutputs.h"
#include "store/AppStore.h"
#include "store/persistence/ProjectDraft.h"

namespace qv::ShellMenus {

namespace {

using Sheet = AppStore::Sheet;

/// Keeps a menu's items current: runs `refresh` now, before each opening and on the store's changes.
template <class... Signals>
void keepCurrent(QMenu* menu, AppStore& store, std::function<void()> refresh, Signals... changes) {
    refresh();
    QObject::connect(menu, &QMenu::aboutToShow, menu, refresh);
    (QObject::connect(&store, changes, menu, refresh), ...);
}

QAction* item(QMenu* menu, const QString& title, bool available, std::function<void()> run) {
    QAction* action = menu->addAction(title);
    action->setEnabled(available);
    QObject::connect(action, &QAction::triggered, menu, std::move(run));
    return action;
}

QAction* sheetItem(QMenu* menu, AppStore& store, const QString& title, Sheet sheet) {
    return item(menu, title, true, [&store, sheet] { store.setShown(sheet, true); });
}

} // namespace

QMenu* file(AppStore& store, const ShellParts&, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("File"), parent);
    AppStore* s = &store;
    item(menu, "New Blank Show", true, [s] { bridge::newShow(*s, false); });
    item(menu, "New Demo Show", true, [s] { bridge::newShow(*s, true); });
    menu->addSeparator();
    item(menu, "Open Project…", true, [s] { bridge::presentOpenPanel(*s); });
    // Importing another program's show file belongs to the import folder.
    item(menu, "Import QLab Show…", false, [] {});
    sheetItem(menu, store, "Media Sync…", Sheet::showMissingMedia);
    item(menu, "Scan & Relink Library", true, [s] { bridge::syncLibrary(*s); });
    item(menu, "Import Folder to Page…", true, [s] {
        StoreFilePanel panel;
        panel.allowFolders = true;
        if (auto folder = s->prompter().openFile(panel)) bridge::importFolderToPage(*s, *folder);
    });
    auto* recent = new QMenu(QStringLiteral("Open Recent"), menu);
    QAction* recentItem = menu->addMenu(recent);
    menu->addSeparator();
    item(menu, "Save Project…", true, [s] { bridge::presentSavePanel(*s); });
    item(menu, "Save Project As…", true, [s] { bridge::openSaveProjectSheetAs(*s); });
    menu->addSeparator();
    QAction* restore = item(menu, "Restore Previous Session", false, [s] { bridge::restorePreviousSession(*s); });
    menu->addSeparator();
    sheetItem(menu, store, "Recovery Files…", Sheet::showRecoveryBrowser);
    item(menu, "Save Recovery Snapshot Now", true, [s] { s->writeRecoverySnapshot("manual"); });

    keepCurrent(
        menu, store,
        [s, recent, recentItem, restore] {
            const auto urls = bridge::recentProjectURLs(*s);
            recent->clear();
            for (const auto& url : urls) {
                const auto path = url;
                QAction* a = recent->addAction(QString::fromStdString(url.filename().string()));
                a->setData(QString::fromStdString(url.string()));
                QObject::connect(a, &QAction::triggered, recent, [s, path] { bridge::loadSet(*s, path); });
            }
            recentItem->setVisible(!urls.empty());
            restore->setEnabled(ProjectDraft::hasPreviousSession());
        },
        &AppStore::setURLChanged, &AppStore::showChanged);
    return menu;
}

QMenu* edit(AppStore& store, const ShellParts&, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Edit"), parent);
    AppStore* s = &store;
    QAction* undo = item(menu, "Undo", false, [s] { s->undo(); });
    QAction* redo = item(menu, "Redo", false, [s] { s->redo(); });
    item(menu, "History…", true, [s] {
        s->setShown(Sheet::showUndoHistory, true);
        s->refreshUndoPublished();
    });
    menu->addSeparator();
    item(menu, "Copy Pad", true, [s] {
        if (const auto& id = s->selectedButtonId()) s->setClipboard(s->show().button(*id));
    });
    item(menu, "Paste Pad", true, [s] {
        if (const auto id = s->selectedButtonId()) bridge::pasteButton(*s, *id);
    });
    item(menu, "Clear Pad", true, [s] {
        if (const auto id = s->selectedButtonId()) bridge::clearButton(*s, *id);
    });
    keepCurrent(
        menu, store,
        [s, undo, redo] {
            undo->setText(QString::fromStdString(s->undoMenuTitle()));
            redo->setText(QString::fromStdString(s->redoMenuTitle()));
            undo->setEnabled(s->canUndo());
            redo->setEnabled(s->canRedo());
        },
        &AppStore::undoMenuTitleChanged, &AppStore::redoMenuTitleChanged, &AppStore::canUndoChanged,
        &AppStore::canRedoChanged);
    return menu;
}

QMenu* show(AppStore& store, const ShellParts& parts, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Show"), parent);
    AppStore* s = &store;
    std::shared_ptr<StageOutputs> stage = parts.stageOutputs;
    item(menu, "Audio Patch…", true, [s] { bridge::openAudioPatchSettings(*s); });
    menu->addSeparator();
    QAction* game = item(menu, "Start Game Clock", false, [s] {
        if (s->gameClock().running())
            bridge::pauseGameClock(*s);
        else
            bridge::startGameClock(*s);
    });
    QAction* gameReset = item(menu, "Reset Game Clock", false, [s, stage] {
        bridge::stopGameClock(*s, true);
        s->setStatusMessage("Game clock · reset");
        if (stage) stage->refreshSurfaces();
    });
    menu->addSeparator();
    QAction* shot = item(menu, "Start Shot Clock", false, [s] {
        if (s->shotClock().running())
            bridge::pauseShotClock(*s);
        else
            bridge::startShotClock(*s);
    });
    item(menu, "Reset Shot Clock", true, [s] { bridge::resetShotClockFull(*s); });
    keepCurrent(
        menu, store,
        [s, game, gameReset, shot] {
            const ShowOptions& o = s->showOptions();
            game->setText(s->gameClock().running() ? "Hold Game Clock" : "Start Game Clock");
            shot->setText(s->shotClock().running() ? "Hold Shot Clock" : "Start Shot Clock");
            game->setEnabled(o.gameClockEnabled);
            gameReset->setEnabled(o.gameClockEnabled);
            shot->setEnabled(o.shotClockEnabled);
        },
        &AppStore::showOptionsChanged, &AppStore::tickChanged);
    return menu;
}

QMenu* stage(AppStore& store, const ShellParts& parts, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Stage"), parent);
    AppStore* s = &store;
    std::shared_ptr<StageOutputs> out = parts.stageOutputs;
    const bool have = out != nullptr;
    QAction* dsm = item(menu, "Push DSM", have, [out] { out->dsmVisible() ? out->closeDsm() : out->openDsm(); });
    item(menu, "Edit DSM…", have, [out] { out->openDsmEditor(); });
    item(menu, "Identify DSM", have, [out, s] { out->identifyDisplay(int(s->showOptions().dsmScreenIndex)); });
    menu->addSeparator();
    QAction* board = item(menu, "Push Scoreboard", have,
                          [out] { out->scoreboardVisible() ? out->closeScoreboard() : out->openScoreboard(); });
    item(menu, "Scoreboard Desk…", have, [out] { out->openScoreboardDesk(); });
    // Without the stage windows the game clock still pops out on its own.
    GameClockPopOut* own = have ? nullptr : &GameClockPopOut::of(store);
    const auto clockShown = [out, own] { return out ? out->gameClockVisible() : own->visible(); };
    QAction* clock = item(menu, "Pop Out Game Clock…", false, [out, own, clockShown] {
        if (out)
            clockShown() ? out->closeGameClockWindow() : out->openGameClockWindow();
        else
            clockShown() ? own->close() : own->open();
    });
    menu->addSeparator();
    item(menu, "Video Desk…", have, [out] { out->openVideoDesk(); });
    const auto refresh = [s, out, dsm, board, clock, clockShown] {
        dsm->setText(out && out->dsmVisible() ? "Close DSM" : "Push DSM");
        board->setText(out && out->scoreboardVisible() ? "Close Scoreboard" : "Push Scoreboard");
        clock->setText(clockShown() ? "Close Game Clock" : "Pop Out Game Clock…");
        clock->setEnabled(s->showOptions().gameClockEnabled);
    };
    keepCurrent(menu, store, refresh, &AppStore::showOptionsChanged, &AppStore::showChanged);
    if (own) QObject::connect(own, &GameClockPopOut::visibleChanged, menu, refresh);
    return menu;
}

QMenu* view(AppStore& store, const ShellParts& parts, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("View"), parent);
    AppStore* s = &store;
    QMenu* layout = parts.layoutMenu ? parts.layoutMenu(store, menu) : nullptr;
    if (!layout) {
        // Without the application's layout list, the manager still offers every layout.
        layout = new QMenu(menu);
        sheetItem(layout, store, "Manage Layouts…", Sheet::showLayoutManager);
    }
    layout->setTitle(QStringLiteral("Layout"));
    menu->addMenu(layout);
    menu->addSeparator();
    item(menu, "Stage Focus", true, [s] { bridge::toggleActiveStageFocus(*s); });
    return menu;
}

QMenu* tools(AppStore& store, const ShellParts&, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Tools"), parent);
    AppStore* s = &store;
    item(menu, "Audio Editor…", true, [s] { bridge::openMiniDaw(*s); });
    item(menu, "Cue Editor…", true, [s] {
        const auto& id = s->selectedButtonId();
        const auto pad = id ? s->show().button(*id) : std::nullopt;
        if (!pad) {
            s->setStatusMessage("Select a pad first");
            return;
        }
        s->setEditingButton(*pad);
        s->setShown(Sheet::showAEM, true);
    });
    item(menu, "Audio Recorder…", true, [s] {
        s->setShown(Sheet::showSystemAudioRecorder, true);
        s->setStatusMessage("System Audio Recorder — audio-only, explicit capture");
    });
    menu->addSeparator();
    sheetItem(menu, store, "Media Library…", Sheet::showLibrary);
    sheetItem(menu, store, "Play Log…", Sheet::showLog);
    return menu;
}

std::vector<QMenu*> all(AppStore& store, const ShellParts& parts, QWidget* parent) {
    return {file(store, parts, parent),  edit(store, parts, parent), show(store, parts, parent),
            stage(store, parts, parent), view(store, parts, parent), tools(store, parts, parent)};
}

std::vector<QString> describe(const QMenu* menu) {
    std::vector<QString> out;
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible()) continue;
        if (a->isSeparator()) {
            out.push_back(QStringLiteral("-"));
            continue;
        }
        QString text = a->text();
        if (a->menu()) text += QStringLiteral(" >");
        if (!a->isEnabled()) text += QStringLiteral(" [x]");
        out.push_back(text);
    }
    return out;
}

QAction* find(const QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions()) {
        if (a->text() == title) return a;
        if (a->menu())
            if (QAction* inner = find(a->menu(), title)) return inner;
    }
    return nullptr;
}

} // namespace qv::ShellMenus
