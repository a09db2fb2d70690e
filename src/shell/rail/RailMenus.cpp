#include "shell/rail/RailMenus.h"

#include <QMenu>

#include "shell/StoreBridge.h"
#include "shell/menus/MenuText.h"
#include "store/AppStore.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/editing/ShowEditing.h"

namespace qv::rail {

std::optional<std::size_t> shownBoardIndex(const ShowSet& show) {
    if (show.groups.empty()) return std::nullopt;
    const auto i = show.selectedGroupIndex;
    return (i >= 0 && i < std::int64_t(show.groups.size())) ? std::size_t(i) : 0;
}

namespace {

QAction* add(QMenu* menu, const QString& title, bool enabled, std::function<void()> run) {
    QAction* action = addMenuItem(menu, title);
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, menu, std::move(run));
    return action;
}

} // namespace

QMenu* boardMenu(AppStore& store, std::int64_t index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    AppStore* s = &store;
    add(menu, QStringLiteral("Copy Board"), true, [s, index] { bridge::copyBoard(*s, index); });
    add(menu, QStringLiteral("Paste Board"), store.editing().boardClipboard().has_value(),
        [s, index] { bridge::pasteBoard(*s, index); });
    menu->addSeparator();
    add(menu, QStringLiteral("Clear Board…"), true, [s, index] { bridge::clearBoard(*s, index); });
    return menu;
}

QMenu* pageMenu(AppStore& store, std::int64_t index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    AppStore* s = &store;
    const ShowSet& show = store.document().show();
    const auto board = shownBoardIndex(show);
    const auto& pages = board ? show.groups[*board].pages : std::vector<SoundPage>{};
    const bool known = index >= 0 && index < std::int64_t(pages.size());
    const bool playlist = known && pages[std::size_t(index)].isPlaylist;
    const QString name = known ? QString::fromStdString(pages[std::size_t(index)].name) : QString();

    add(menu, QStringLiteral("Copy Page"), true, [s, index] { bridge::copyPage(*s, index); });
    add(menu, QStringLiteral("Paste Page"), store.editing().pageClipboard().has_value(),
        [s, index] { bridge::pastePage(*s, index); });
    menu->addSeparator();
    add(menu, playlist ? QStringLiteral("Turn Off Playlist") : QStringLiteral("Toggle Playlist"), true,
        [s, index] { bridge::togglePagePlaylist(*s, index); });
    add(menu, QStringLiteral("Rename…"), true, [s, index, name] { renamePage(*s, index, name); });
    menu->addSeparator();
    add(menu, QStringLiteral("Clear Page…"), true, [s, index] { bridge::clearPage(*s, index); });
    add(menu, QStringLiteral("Delete Page…"), pages.size() > 1, [s, index] { bridge::deletePage(*s, index); });
    return menu;
}

void renamePage(AppStore& store, std::int64_t index, const QString& current) {
    StoreTextPrompt prompt;
    prompt.title = "Rename page";
    prompt.text = current.toStdString();
    prompt.buttons = {"OK", "Cancel"};
    if (auto name = store.prompter().askText(prompt)) bridge::renamePage(store, index, *name);
}

} // namespace qv::rail
