// Boards and pages: selection, add, copy and paste with fresh ids, clear, delete, rename, playlist flag.
// None of these touches sound: voices started from a pad that goes keep playing.
#include <algorithm>

#include "store/AppStore.h"
#include "store/editing/BoardEdits.h"
#include "store/editing/EditingSupport.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

using editing::counted;
using editing::currentBoardIndex;

namespace {

// Changes the show's boards and pages for the operator and reports each outcome in the status
// line. Boards are addressed by index, pages by index within the selected board, and a bad index
// ends a method before anything changes. An edit that discards pads first asks through confirm,
// then registers undo, changes the show in editShow and marks it changed. Copy fills a clipboard
// as it stands, and paste gives the pages and pads new ids while the target keeps its own. Where
// the selected page's content is replaced, the playlist position and pad selection are reset and
// the page is prefetched.
bool validIndex(std::int64_t index, std::size_t count) { return index >= 0 && index < std::int64_t(count); }

// Blank pads are left out, so the copy messages report how many pads carry a file, not the size of
// the grid.
std::size_t padsWithFiles(const SoundPage& page) {
    return std::size_t(std::count_if(page.buttons.begin(), page.buttons.end(), hasFile));
}

// The action is button 0 and Cancel is button 1. Only an answer of 0 goes ahead; whatever else the
// prompter returns counts as a refusal.
bool confirm(StorePrompter& prompter, std::string title, std::string message, std::string action) {
    return prompter.alert(StoreAlert{std::move(title), std::move(message), {std::move(action), "Cancel"}}) == 0;
}

} // namespace

// ---- selection -------------------------------------------------------------------------------------------

void AppStore::selectGroup(std::int64_t index) {
    if (!validIndex(index, show_->groups.size())) return;
    // Choosing the board that is already selected makes no edit, but still rewinds the playlist
    // and prefetches the page. No undo step is registered for a selection.
    if (show_->selectedGroupIndex != index) editShow([&](ShowSet& s) { s.selectedGroupIndex = index; });
    setPlaylistIndex(0);
    prefetchCurrentPage();
}

void AppStore::selectPage(std::int64_t index) {
    const auto board = currentBoardIndex(*show_);
    // Without a valid selected board there is no page list to check against, so the board test has
    // to come first.
    if (!board || !validIndex(index, show_->groups[*board].pages.size())) return;
    if (show_->groups[*board].selectedPageIndex != index)
        editShow([&](ShowSet& s) { s.groups[*board].selectedPageIndex = index; });
    setPlaylistIndex(0);
    prefetchCurrentPage();
}

// ---- boards ----------------------------------------------------------------------------------------------

void AppStore::addGroup() {
    const auto letter = show_->nextGroupLetter();
    // With no letter left the method stops before registerUndo, so a refused add leaves no undo
    // step behind.
    if (!letter) {
        setStatusMessage("Max 26 boards (A–Z)");
        return;
    }
    // Registered while the show still holds its old state; the other edits here keep the same
    // order.
    registerUndo("Add board " + *letter);
    editShow([&](ShowSet& s) {
        SoundGroup board;
        board.letter = *letter;
        board.name = "Board " + *letter;
        // Takes its size from the show's grid, which setBoardGrid keeps up to date, so a new board
        // matches the last size chosen.
        board.pages = {editing::freshPage("Main", s.gridColumns, s.gridRows)};
        s.groups.push_back(std::move(board));
        // The new board is last, so its index is the new size minus one: with three boards before,
        // the selection becomes 3.
        s.selectedGroupIndex = std::int64_t(s.groups.size()) - 1;
    });
    markShowChanged();
    setStatusMessage("Board " + *letter + " added");
    prefetchCurrentPage();
}

void AppStore::copyBoard(std::int64_t index) {
    if (!validIndex(index, show_->groups.size())) return;
    const SoundGroup& board = show_->groups[std::size_t(index)];
    std::size_t pads = 0;
    for (const auto& page : board.pages)
        pads += padsWithFiles(page);
    // The ids are stored unchanged. Paste makes the new ones, so pasting one clipboard twice gives
    // two boards that share no page or pad id.
    setBoardClipboard(board);
    setStatusMessage("Copied board " + board.letter + " · " + counted(board.pages.size(), "page") + " · " +
                     counted(pads, "pad"));
}

void AppStore::pasteBoard(std::int64_t onto) {
    if (!validIndex(onto, show_->groups.size())) return;
    if (!boardClipboard_) {
        setStatusMessage("Nothing to paste — copy a board first");
        return;
    }
    const SoundGroup target = show_->groups[std::size_t(onto)];
    const std::string x = target.letter, y = boardClipboard_->letter;
    if (!confirm(prompter(), "Paste onto board " + x + "?",
                 "This replaces every page and pad on board " + x + " with a copy of board " + y + ". Letter " + x +
                     " stays.",
                 "Paste"))
        return;
    registerUndo("Paste board " + x);
    // New page and pad ids keep the copy apart from its source, which may still be in the show.
    // The board id and letter are then taken back from the target, so the slot keeps its identity.
    SoundGroup pasted = editing::remintedBoard(*boardClipboard_);
    pasted.id = target.id;
    pasted.letter = x;
    // A default name does not travel. Board B named "Board B" pasted onto D named "Effects" leaves
    // "Effects", while a B named "Opening" renames D to "Opening".
    pasted.name = boardClipboard_->name == "Board " + y ? target.name : boardClipboard_->name;
    editShow([&](ShowSet& s) { s.groups[std::size_t(onto)] = std::move(pasted); });
    // The old pads are gone from the selected board, so a selected pad id could point at nothing.
    // Pasting onto another board leaves the playlist and selection alone.
    if (onto == show_->selectedGroupIndex) {
        setPlaylistIndex(0);
        setSelectedButtonId(std::nullopt);
        prefetchCurrentPage();
    }
    markShowChanged();
    setStatusMessage("Pasted onto board " + x);
}

void AppStore::clearBoard(std::int64_t index) {
    if (!validIndex(index, show_->groups.size())) return;
    const std::string x = show_->groups[std::size_t(index)].letter;
    if (!confirm(prompter(), "Clear board " + x + "?",
                 "Removes every pad and page on board " + x + ". Letter stays; you get one empty Main page.", "Clear"))
        return;
    registerUndo("Clear board " + x);
    editShow([&](ShowSet& s) {
        auto& board = s.groups[std::size_t(index)];
        board.pages = {editing::freshPage("Main", s.gridColumns, s.gridRows)};
        // One page is left, so an earlier index such as 2 would be out of range.
        board.selectedPageIndex = 0;
    });
    if (index == show_->selectedGroupIndex) {
        setPlaylistIndex(0);
        setSelectedButtonId(std::nullopt);
        prefetchCurrentPage();
    }
    markShowChanged();
    setStatusMessage("Cleared board " + x);
}

// ---- pages -----------------------------------------------------------------------------------------------

void AppStore::copyPage(std::int64_t index) {
    const auto board = currentBoardIndex(*show_);
    if (!board || !validIndex(index, show_->groups[*board].pages.size())) return;
    const SoundPage& page = show_->groups[*board].pages[std::size_t(index)];
    setPageClipboard(page);
    setStatusMessage("Copied page “" + page.name + "” · " + counted(padsWithFiles(page), "pad"));
}

void AppStore::pastePage(std::int64_t onto) {
    const auto board = currentBoardIndex(*show_);
    if (!board || !validIndex(onto, show_->groups[*board].pages.size())) return;
    if (!pageClipboard_) {
        setStatusMessage("Nothing to paste — copy a page first");
        return;
    }
    // Held by value because the name is read again for the status message, after editShow has
    // replaced the page.
    const SoundPage target = show_->groups[*board].pages[std::size_t(onto)];
    if (!confirm(prompter(), "Paste onto page “" + target.name + "”?",
                 "This replaces every pad on “" + target.name + "” with a copy of “" + pageClipboard_->name + "”.",
                 "Paste"))
        return;
    registerUndo("Paste page “" + target.name + "”");
    SoundPage pasted = editing::remintedPage(*pageClipboard_);
    // Only the id stays with the target. Name, size, playlist flag and pads come from the
    // clipboard page.
    pasted.id = target.id;
    editShow([&](ShowSet& s) { s.groups[*board].pages[std::size_t(onto)] = std::move(pasted); });
    if (onto == show_->groups[*board].selectedPageIndex) {
        setPlaylistIndex(0);
        setSelectedButtonId(std::nullopt);
        prefetchCurrentPage();
    }
    markShowChanged();
    setStatusMessage("Pasted onto page “" + target.name + "”");
}

void AppStore::clearPage(std::int64_t index) {
    const auto board = currentBoardIndex(*show_);
    if (!board || !validIndex(index, show_->groups[*board].pages.size())) return;
    const std::string name = show_->groups[*board].pages[std::size_t(index)].name;
    if (!confirm(prompter(), "Clear page “" + name + "”?",
                 "Removes every pad on “" + name + "”. Page name and size stay.", "Clear"))
        return;
    registerUndo("Clear page “" + name + "”");
    editShow([&](ShowSet& s) {
        auto& page = s.groups[*board].pages[std::size_t(index)];
        // Emptied first so that ensureCapacity fills the page with new pads at its present columns
        // and rows.
        page.buttons.clear();
        page.ensureCapacity();
    });
    if (index == show_->groups[*board].selectedPageIndex) {
        setPlaylistIndex(0);
        setSelectedButtonId(std::nullopt);
        prefetchCurrentPage();
    }
    markShowChanged();
    setStatusMessage("Cleared page “" + name + "”");
}

void AppStore::deletePage(std::int64_t index) {
    const auto board = currentBoardIndex(*show_);
    if (!board || !validIndex(index, show_->groups[*board].pages.size())) return;
    // Refused before the question and the undo step. It keeps at least one page on the board, so
    // the count handed to selectionAfterDelete below is 1 or more.
    if (show_->groups[*board].pages.size() < 2) {
        prompter().alert(StoreAlert{"Can’t delete the only page",
                                    "Each board needs at least one page. Clear it instead, or add another page first.",
                                    {"OK"}});
        return;
    }
    const std::string name = show_->groups[*board].pages[std::size_t(index)].name;
    if (!confirm(prompter(), "Delete page “" + name + "”?",
                 "Permanently removes this page and every pad on it. This cannot be undone after you save (Undo "
                 "works until then).",
                 "Delete"))
        return;
    registerUndo("Delete page “" + name + "”");
    editShow([&](ShowSet& s) {
        auto& g = s.groups[*board];
        g.pages.erase(g.pages.cbegin() + index); // positions only: no page is copied
        // The size is read after the erase, as the helper expects the new count. Of four pages
        // with 3 selected, deleting page 1 moves the selection to 2, which is still the same page.
        g.selectedPageIndex = editing::selectionAfterDelete(g.selectedPageIndex, index, std::int64_t(g.pages.size()));
    });
    // Done whichever page went, whereas paste and clear do it only for the selected page.
    setPlaylistIndex(0);
    setSelectedButtonId(std::nullopt);
    markShowChanged();
    prefetchCurrentPage();
    setStatusMessage("Deleted page “" + name + "”");
}

void AppStore::addPage() {
    const auto board = currentBoardIndex(*show_);
    if (!board) return; // the store keeps the board index valid; nothing to add to otherwise
    registerUndo("Add page");
    editShow([&](ShowSet& s) {
        auto& g = s.groups[*board];
        // The size is read before the page is added: a board with two pages gets "Page 3".
        g.pages.push_back(editing::freshPage("Page " + std::to_string(g.pages.size() + 1), s.gridColumns, s.gridRows));
        g.selectedPageIndex = std::int64_t(g.pages.size()) - 1;
    });
    markShowChanged();
    prefetchCurrentPage();
}

void AppStore::renamePage(std::int64_t index, const std::string& name) {
    const auto board = currentBoardIndex(*show_);
    if (!board || !validIndex(index, show_->groups[*board].pages.size())) return;
    // The key is the same for each rename of one page index, for example "rename-page-2"; the
    // other edits here pass none.
    registerUndo("Rename page", "rename-page-" + std::to_string(index));
    editShow([&](ShowSet& s) { s.groups[*board].pages[std::size_t(index)].name = name; });
    markShowChanged();
}

void AppStore::togglePagePlaylist(std::int64_t index) {
    const auto board = currentBoardIndex(*show_);
    if (!board || !validIndex(index, show_->groups[*board].pages.size())) return;
    registerUndo("Toggle playlist");
    editShow([&](ShowSet& s) {
        auto& page = s.groups[*board].pages[std::size_t(index)];
        page.isPlaylist = !page.isPlaylist;
    });
    markShowChanged();
}

// ---- grid ------------------------------------------------------------------------------------------------

void AppStore::setBoardGrid(std::int64_t columns, std::int64_t rows, bool allPages) {
    // Everything below uses the clamped values, so the undo label and status show the size really
    // applied, not the one asked for.
    const std::int64_t c = std::clamp(columns, kPageGridLimits.minColumns, kPageGridLimits.maxColumns);
    const std::int64_t r = std::clamp(rows, kPageGridLimits.minRows, kPageGridLimits.maxRows);
    const std::string size = std::to_string(c) + "×" + std::to_string(r);
    registerUndo("Board grid " + size);
    const auto board = currentBoardIndex(*show_);
    editShow([&](ShowSet& s) {
        // Stored even when only one page is resized, because addGroup, addPage and clearBoard read
        // these for the pages they make.
        s.gridColumns = c;
        s.gridRows = r;
        // The new size must be set before ensureCapacity, which fits the pads to it.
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
            // A copy is resized here, so it has to be written back with setSelectedPage or the
            // change would be lost. Without a valid board only the show's grid size changes.
            auto page = s.groups[*board].selectedPage();
            resize(page);
            s.groups[*board].setSelectedPage(std::move(page));
        }
    });
    setStatusMessage(allPages ? "All pages → " + size + " pads"
                              : "This page → " + size + " pads (" + std::to_string(c * r) + " total)");
    markShowChanged();
    prefetchCurrentPage();
}

} // namespace qv
