/*
 * Builds the menus from the show and clipboards as they are at that moment; the enabled states and
 * labels are not updated afterwards. Each item keeps the index and a pointer to the editing
 * object, which therefore has to outlive the menu, and acts only when triggered.
 */
#include "shell/rail/RailMenus.h"

#include <QMenu>

#include "shell/menus/MenuText.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"

namespace qv::rail {

// With four boards, index 2 gives 2, while -1 and 7 both give 0. The size is cast to signed so
// that a negative index compares correctly.
std::optional<std::size_t> shownBoardIndex(const ShowSet& show) {
    if (show.groups.empty()) return std::nullopt;
    const auto i = show.selectedGroupIndex;
    return (i >= 0 && i < std::int64_t(show.groups.size())) ? std::size_t(i) : 0;
}

namespace {

// The menu is the connection's context object, so the callback cannot run once the menu is
// destroyed.
QAction* add(QMenu* menu, const QString& title, bool enabled, std::function<void()> run) {
    QAction* action = addMenuItem(menu, title);
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, menu, std::move(run));
    return action;
}

} // namespace

QMenu* boardMenu(ShowEditing& editing, std::int64_t index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    ShowEditing* e = &editing;
    add(menu, QStringLiteral("Copy Board"), true, [e, index] { e->copyBoard(index); });
    add(menu, QStringLiteral("Paste Board"), editing.boardClipboard().has_value(),
        [e, index] { e->pasteBoard(index); });
    menu->addSeparator();
    add(menu, QStringLiteral("Clear Board…"), true, [e, index] { e->clearBoard(index); });
    return menu;
}

// The index counts within the board that shownBoardIndex() gives, the same one the page rows are
// built from. The caller gets a menu owned by the parent and has to open and dispose of it.
QMenu* pageMenu(const ShowDocument& document, ShowEditing& editing, ViewServices& services, std::int64_t index,
                QWidget* parent) {
    auto* menu = new QMenu(parent);
    ShowEditing* e = &editing;
    ViewServices* v = &services;
    const ShowSet& show = document.show();
    const auto board = shownBoardIndex(show);
    // One branch is a temporary, so this is a copy of the pages, kept alive by the reference until
    // the function returns.
    const auto& pages = board ? show.groups[*board].pages : std::vector<SoundPage>{};
    // An index without a page reads nothing from the list: the name stays empty and the toggle
    // keeps its default label.
    const bool known = index >= 0 && index < std::int64_t(pages.size());
    const bool playlist = known && pages[std::size_t(index)].isPlaylist;
    const QString name = known ? QString::fromStdString(pages[std::size_t(index)].name) : QString();

    add(menu, QStringLiteral("Copy Page"), true, [e, index] { e->copyPage(index); });
    add(menu, QStringLiteral("Paste Page"), editing.pageClipboard().has_value(), [e, index] { e->pastePage(index); });
    menu->addSeparator();
    add(menu, playlist ? QStringLiteral("Turn Off Playlist") : QStringLiteral("Toggle Playlist"), true,
        [e, index] { e->togglePagePlaylist(index); });
    add(menu, QStringLiteral("Rename…"), true, [e, v, index, name] { renamePage(*e, *v, index, name); });
    menu->addSeparator();
    add(menu, QStringLiteral("Clear Page…"), true, [e, index] { e->clearPage(index); });
    // Off for a board's last page, so this menu cannot leave a board without pages.
    add(menu, QStringLiteral("Delete Page…"), pages.size() > 1, [e, index] { e->deletePage(index); });
    return menu;
}

// When the prompt gives back no text, nothing is renamed. The index is passed on unchecked.
void renamePage(ShowEditing& editing, ViewServices& services, std::int64_t index, const QString& current) {
    StoreTextPrompt prompt;
    prompt.title = "Rename page";
    prompt.text = current.toStdString();
    prompt.buttons = {"OK", "Cancel"};
    if (auto name = services.prompter().askText(prompt)) editing.renamePage(index, *name);
}

} // namespace qv::rail
