// Boards and pages: selection, add, copy and paste with fresh ids, clear, delete, rename, playlist flag.
// None of these touches sound: voices started from a pad that goes keep playing.
#include <algorithm>

#include "store/AppStore.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/rules/BoardEdits.h"
#include "store/rules/EditingSupport.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/playback/PlaybackRules.h"
#include "store/shell/ShellState.h"

namespace qv {

using rules::counted;
using rules::currentBoardIndex;

namespace {

bool validIndex(std::int64_t index, std::size_t count) { return index >= 0 && index < std::int64_t(count); }

std::size_t padsWithFiles(const SoundPage& page) {
    return std::size_t(std::count_if(page.buttons.begin(), page.buttons.end(), hasFile));
}

std::size_t padsOn(const SoundGroup& board) {
    std::size_t n = 0;
    for (const auto& page : board.pages)
        n += page.buttons.size();
    return n;
}

bool confirm(StorePrompter& prompter, std::string title, std::string message, std::string action) {
    return prompter.alert(StoreAlert{std::move(title), std::move(message), {std::move(action), "Cancel"}}) == 0;
}

} // namespace

bool ShowEditing::refusedPastPadBound(const std::string& action, std::size_t after) {
    const auto refusal = rules::padBoundRefusal(action, store_.document().show().padCount(), after);
    if (refusal) store_.shell().setStatusMessage(*refusal);
    return refusal.has_value();
}

// ---- selection -------------------------------------------------------------------------------------------

std::optional<std::size_t> ShowEditing::shownBoard() {
    // A selection that names no board shows the first one: the page operations act on the board shown.
    const ShowSet& show = store_.document().show();
    if (!show.groups.empty() && !validIndex(show.selectedGroupIndex, show.groups.size())) selectGroup(0);
    return currentBoardIndex(store_.document().show());
}

void ShowEditing::selectGroup(std::int64_t index) {
    if (!validIndex(index, store_.document().show().groups.size())) return;
    if (store_.document().show().selectedGroupIndex != index)
        store_.document().editShow([&](ShowSet& s) { s.selectedGroupIndex = index; });
    store_.playback().setPlaylistIndex(0);
    store_.playback().prefetchCurrentPage();
}

void ShowEditing::selectPage(std::int64_t index) {
    const auto board = shownBoard();
    if (!board || !validIndex(index, store_.document().show().groups[*board].pages.size())) return;
    if (store_.document().show().groups[*board].selectedPageIndex != index)
        store_.document().editShow([&](ShowSet& s) { s.groups[*board].selectedPageIndex = index; });
    store_.playback().setPlaylistIndex(0);
    store_.playback().prefetchCurrentPage();
}

// ---- boards ----------------------------------------------------------------------------------------------

void ShowEditing::addGroup() {
    const auto letter = store_.document().show().nextGroupLetter();
    if (!letter) {
        store_.shell().setStatusMessage("Max 26 boards (A–Z)");
        return;
    }
    const ShowSet& show = store_.document().show();
    SoundGroup board;
    board.letter = *letter;
    board.name = "Board " + *letter;
    board.pages = {SoundPage::blank("Main", show.gridColumns, show.gridRows)};
    if (refusedPastPadBound("Can’t add board " + *letter, show.padCount() + padsOn(board))) return;
    store_.document().registerUndo("Add board " + *letter);
    store_.document().editShow([&](ShowSet& s) {
        s.groups.push_back(std::move(board));
        s.selectedGroupIndex = std::int64_t(s.groups.size()) - 1;
    });
    store_.document().markShowChanged();
    store_.shell().setStatusMessage("Board " + *letter + " added");
    store_.playback().prefetchCurrentPage();
}

void ShowEditing::copyBoard(std::int64_t index) {
    if (!validIndex(index, store_.document().show().groups.size())) return;
    const SoundGroup& board = store_.document().show().groups[std::size_t(index)];
    std::size_t pads = 0;
    for (const auto& page : board.pages)
        pads += padsWithFiles(page);
    setBoardClipboard(board);
    store_.shell().setStatusMessage("Copied board " + board.letter + " · " + counted(board.pages.size(), "page") +
                                    " · " + counted(pads, "pad"));
}

void ShowEditing::pasteBoard(std::int64_t onto) {
    if (!validIndex(onto, store_.document().show().groups.size())) return;
    if (!boardClipboard_) {
        store_.shell().setStatusMessage("Nothing to paste — copy a board first");
        return;
    }
    const SoundGroup target = store_.document().show().groups[std::size_t(onto)];
    const std::string x = target.letter, y = boardClipboard_->letter;
    if (refusedPastPadBound("Can’t paste onto board " + x,
                            store_.document().show().padCount() - padsOn(target) + padsOn(*boardClipboard_)))
        return;
    if (!confirm(store_.prompter(), "Paste onto board " + x + "?",
                 "This replaces every page and pad on board " + x + " with a copy of board " + y + ". Letter " + x +
                     " stays.",
                 "Paste"))
        return;
    store_.document().registerUndo("Paste board " + x);
    SoundGroup pasted = rules::remintedBoard(*boardClipboard_);
    pasted.id = target.id;
    pasted.letter = x;
    pasted.name = boardClipboard_->name == "Board " + y ? target.name : boardClipboard_->name;
    store_.document().editShow([&](ShowSet& s) { s.groups[std::size_t(onto)] = std::move(pasted); });
    if (onto == store_.document().show().selectedGroupIndex) {
        store_.playback().setPlaylistIndex(0);
        store_.playback().setSelectedButtonId(std::nullopt);
        store_.playback().prefetchCurrentPage();
    }
    store_.document().markShowChanged();
    store_.shell().setStatusMessage("Pasted onto board " + x);
}

void ShowEditing::clearBoard(std::int64_t index) {
    if (!validIndex(index, store_.document().show().groups.size())) return;
    const ShowSet& show = store_.document().show();
    const std::string x = show.groups[std::size_t(index)].letter;
    // A board of smaller pages gets a fresh page of the show's grid: clearing may add pads.
    const SoundPage fresh = SoundPage::blank("Main", show.gridColumns, show.gridRows);
    if (refusedPastPadBound("Can’t clear board " + x,
                            show.padCount() - padsOn(show.groups[std::size_t(index)]) + fresh.buttons.size()))
        return;
    if (!confirm(store_.prompter(), "Clear board " + x + "?",
                 "Removes every pad and page on board " + x + ". Letter stays; you get one empty Main page.", "Clear"))
        return;
    store_.document().registerUndo("Clear board " + x);
    store_.document().editShow([&](ShowSet& s) {
        auto& board = s.groups[std::size_t(index)];
        board.pages = {fresh};
        board.selectedPageIndex = 0;
    });
    if (index == store_.document().show().selectedGroupIndex) {
        store_.playback().setPlaylistIndex(0);
        store_.playback().setSelectedButtonId(std::nullopt);
        store_.playback().prefetchCurrentPage();
    }
    store_.document().markShowChanged();
    store_.shell().setStatusMessage("Cleared board " + x);
}

// ---- pages -----------------------------------------------------------------------------------------------

void ShowEditing::copyPage(std::int64_t index) {
    const auto board = shownBoard();
    if (!board || !validIndex(index, store_.document().show().groups[*board].pages.size())) return;
    const SoundPage& page = store_.document().show().groups[*board].pages[std::size_t(index)];
    setPageClipboard(page);
    store_.shell().setStatusMessage("Copied page “" + page.name + "” · " + counted(padsWithFiles(page), "pad"));
}

void ShowEditing::pastePage(std::int64_t onto) {
    const auto board = shownBoard();
    if (!board || !validIndex(onto, store_.document().show().groups[*board].pages.size())) return;
    if (!pageClipboard_) {
        store_.shell().setStatusMessage("Nothing to paste — copy a page first");
        return;
    }
    const SoundPage target = store_.document().show().groups[*board].pages[std::size_t(onto)];
    if (refusedPastPadBound("Can’t paste onto page “" + target.name + "”", store_.document().show().padCount() -
                                                                               target.buttons.size() +
                                                                               pageClipboard_->buttons.size()))
        return;
    if (!confirm(store_.prompter(), "Paste onto page “" + target.name + "”?",
                 "This replaces every pad on “" + target.name + "” with a copy of “" + pageClipboard_->name + "”.",
                 "Paste"))
        return;
    store_.document().registerUndo("Paste page “" + target.name + "”");
    SoundPage pasted = rules::remintedPage(*pageClipboard_);
    pasted.id = target.id;
    store_.document().editShow([&](ShowSet& s) { s.groups[*board].pages[std::size_t(onto)] = std::move(pasted); });
    if (onto == store_.document().show().groups[*board].selectedPageIndex) {
        store_.playback().setPlaylistIndex(0);
        store_.playback().setSelectedButtonId(std::nullopt);
        store_.playback().prefetchCurrentPage();
    }
    store_.document().markShowChanged();
    store_.shell().setStatusMessage("Pasted onto page “" + target.name + "”");
}

void ShowEditing::clearPage(std::int64_t index) {
    const auto board = shownBoard();
    if (!board || !validIndex(index, store_.document().show().groups[*board].pages.size())) return;
    const SoundPage& current = store_.document().show().groups[*board].pages[std::size_t(index)];
    const std::string name = current.name;
    SoundPage cleared = current;
    cleared.buttons.clear();
    cleared.ensureCapacity(); // a page short of its grid is filled: clearing may add pads
    if (refusedPastPadBound("Can’t clear page “" + name + "”",
                            store_.document().show().padCount() - current.buttons.size() + cleared.buttons.size()))
        return;
    if (!confirm(store_.prompter(), "Clear page “" + name + "”?",
                 "Removes every pad on “" + name + "”. Page name and size stay.", "Clear"))
        return;
    store_.document().registerUndo("Clear page “" + name + "”");
    store_.document().editShow([&](ShowSet& s) { s.groups[*board].pages[std::size_t(index)] = std::move(cleared); });
    if (index == store_.document().show().groups[*board].selectedPageIndex) {
        store_.playback().setPlaylistIndex(0);
        store_.playback().setSelectedButtonId(std::nullopt);
        store_.playback().prefetchCurrentPage();
    }
    store_.document().markShowChanged();
    store_.shell().setStatusMessage("Cleared page “" + name + "”");
}

void ShowEditing::deletePage(std::int64_t index) {
    const auto board = shownBoard();
    if (!board || !validIndex(index, store_.document().show().groups[*board].pages.size())) return;
    if (store_.document().show().groups[*board].pages.size() < 2) {
        store_.prompter().alert(
            StoreAlert{"Can’t delete the only page",
                       "Each board needs at least one page. Clear it instead, or add another page first.",
                       {"OK"}});
        return;
    }
    const std::string name = store_.document().show().groups[*board].pages[std::size_t(index)].name;
    if (!confirm(store_.prompter(), "Delete page “" + name + "”?",
                 "Permanently removes this page and every pad on it. This cannot be undone after you save (Undo "
                 "works until then).",
                 "Delete"))
        return;
    store_.document().registerUndo("Delete page “" + name + "”");
    store_.document().editShow([&](ShowSet& s) {
        auto& g = s.groups[*board];
        g.pages.erase(g.pages.cbegin() + index); // positions only: no page is copied
        g.selectedPageIndex = rules::selectionAfterDelete(g.selectedPageIndex, index, std::int64_t(g.pages.size()));
    });
    store_.playback().setPlaylistIndex(0);
    store_.playback().setSelectedButtonId(std::nullopt);
    store_.document().markShowChanged();
    store_.playback().prefetchCurrentPage();
    store_.shell().setStatusMessage("Deleted page “" + name + "”");
}

void ShowEditing::addPage() {
    const auto board = shownBoard();
    if (!board) return; // a show without boards has nothing to add a page to
    const ShowSet& show = store_.document().show();
    SoundPage page = SoundPage::blank("Page " + std::to_string(show.groups[*board].pages.size() + 1), show.gridColumns,
                                      show.gridRows);
    if (refusedPastPadBound("Can’t add a page", show.padCount() + page.buttons.size())) return;
    store_.document().registerUndo("Add page");
    store_.document().editShow([&](ShowSet& s) {
        auto& g = s.groups[*board];
        g.pages.push_back(std::move(page));
        g.selectedPageIndex = std::int64_t(g.pages.size()) - 1;
    });
    store_.document().markShowChanged();
    store_.playback().prefetchCurrentPage();
}

void ShowEditing::renamePage(std::int64_t index, const std::string& name) {
    const auto board = shownBoard();
    if (!board || !validIndex(index, store_.document().show().groups[*board].pages.size())) return;
    store_.document().registerUndo("Rename page", "rename-page-" + std::to_string(index));
    store_.document().editShow([&](ShowSet& s) { s.groups[*board].pages[std::size_t(index)].name = name; });
    store_.document().markShowChanged();
}

void ShowEditing::togglePagePlaylist(std::int64_t index) {
    const auto board = shownBoard();
    if (!board || !validIndex(index, store_.document().show().groups[*board].pages.size())) return;
    store_.document().registerUndo("Toggle playlist");
    store_.document().editShow([&](ShowSet& s) {
        auto& page = s.groups[*board].pages[std::size_t(index)];
        page.isPlaylist = !page.isPlaylist;
    });
    store_.document().markShowChanged();
}

// ---- grid ------------------------------------------------------------------------------------------------

void ShowEditing::setBoardGrid(std::int64_t columns, std::int64_t rows, bool allPages) {
    const std::int64_t c = std::clamp(columns, kPageGridLimits.minColumns, kPageGridLimits.maxColumns);
    const std::int64_t r = std::clamp(rows, kPageGridLimits.minRows, kPageGridLimits.maxRows);
    const std::string size = std::to_string(c) + "×" + std::to_string(r);
    const auto board = currentBoardIndex(store_.document().show());
    // Every page resized ends with exactly c × r pads (the limits keep the grid within the fill).
    const ShowSet& show = store_.document().show();
    std::size_t after = show.padCount();
    const auto resized = [&](const SoundPage& page) { after = after - page.buttons.size() + std::size_t(c * r); };
    if (allPages) {
        for (const auto& g : show.groups)
            for (const auto& page : g.pages)
                resized(page);
    } else if (board) {
        resized(show.groups[*board].selectedPage());
    }
    if (refusedPastPadBound(allPages ? "Can’t make all pages " + size : "Can’t make this page " + size, after)) return;
    store_.document().registerUndo("Board grid " + size);
    store_.document().editShow([&](ShowSet& s) {
        s.gridColumns = c;
        s.gridRows = r;
        auto resize = [&](SoundPage& page) {
            page.columns = c;
            page.rows = r;
            page.ensureCapacity();
        };
        if (allPages) {
            for (auto& g : s.groups)
                for (auto& page : g.pages)
                    resize(page);
        } else if (board) {
            auto page = s.groups[*board].selectedPage();
            resize(page);
            s.groups[*board].setSelectedPage(std::move(page));
        }
    });
    store_.shell().setStatusMessage(allPages ? "All pages → " + size + " pads"
                                             : "This page → " + size + " pads (" + std::to_string(c * r) + " total)");
    store_.document().markShowChanged();
    store_.playback().prefetchCurrentPage();
}

} // namespace qv
