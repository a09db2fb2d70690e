// Boards and pages: selection, add, copy and paste with fresh ids, clear, delete, rename, playlist flag.
// None of these touches sound: voices started from a pad that goes keep playing.
#include <algorithm>

#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/rules/BoardEdits.h"
#include "store/rules/EditingSupport.h"
#include "store/rules/PlaybackRules.h"

namespace qv {

using rules::counted;
using rules::currentBoardIndex;

namespace {

// Indexes arrive signed, so -1 is turned away here. Cast to an unsigned size first, it would
// become a huge number.
bool validIndex(std::int64_t index, std::size_t count) { return index >= 0 && index < std::int64_t(count); }

std::size_t padsWithFiles(const SoundPage& page) {
    return std::size_t(std::count_if(page.buttons.begin(), page.buttons.end(), hasFile));
}

// Counts empty pads as well, because the pad bound concerns how many pads the show holds and not
// how many have files. padsWithFiles is for the status texts.
std::size_t padsOn(const SoundGroup& board) {
    std::size_t n = 0;
    for (const auto& page : board.pages)
        n += page.buttons.size();
    return n;
}

// The action is the first button, so only answer 0 agrees.
bool confirm(StorePrompter& prompter, std::string title, std::string message, std::string action) {
    return prompter.alert(StoreAlert{std::move(title), std::move(message), {std::move(action), "Cancel"}}) == 0;
}

} // namespace

// Returns true when the edit must not go ahead, with the reason already in the status line. after
// is the pad total the whole show would have, not the number added. Callers ask before they
// confirm or register undo, so a refused edit leaves no trace.
bool ShowEditing::refusedPastPadBound(const std::string& action, std::size_t after) {
    const auto refusal = rules::padBoundRefusal(action, document_.show().padCount(), after);
    if (refusal) status_.set(*refusal);
    return refusal.has_value();
}

// ---- selection -------------------------------------------------------------------------------------------

std::optional<std::size_t> ShowEditing::shownBoard() {
    // A selection that names no board shows the first one: the page operations act on the board shown.
    const ShowSet& show = document_.show();
    // Repairing the selection is a real write through selectGroup, signals included. Every page
    // operation that asks for the shown board may therefore change the selected index.
    if (!show.groups.empty() && !validIndex(show.selectedGroupIndex, show.groups.size())) selectGroup(0);
    // Read again from the document, since the line above may just have changed the selection.
    return currentBoardIndex(document_.show());
}

// Choosing a board is no undo step and does not mark the show changed. The signals go out even
// when the index stays the same, so a repeated click still refreshes the view.
void ShowEditing::selectGroup(std::int64_t index) {
    if (!validIndex(index, document_.show().groups.size())) return;
    if (document_.show().selectedGroupIndex != index)
        document_.editShow([&](ShowSet& s) { s.selectedGroupIndex = index; });
    emit pageInFrontChanged();
    emit pagePadsChanged();
}

void ShowEditing::selectPage(std::int64_t index) {
    // The index counts within the board shown, so that board is settled before the range is
    // checked.
    const auto board = shownBoard();
    if (!board || !validIndex(index, document_.show().groups[*board].pages.size())) return;
    if (document_.show().groups[*board].selectedPageIndex != index)
        document_.editShow([&](ShowSet& s) { s.groups[*board].selectedPageIndex = index; });
    emit pageInFrontChanged();
    emit pagePadsChanged();
}

// ---- boards ----------------------------------------------------------------------------------------------

void ShowEditing::addGroup() {
    // No letter is left once all are taken, and that is what limits the number of boards.
    const auto letter = document_.show().nextGroupLetter();
    if (!letter) {
        status_.set("Max 26 boards (A–Z)");
        return;
    }
    const ShowSet& show = document_.show();
    // The board is built outside the show, so its pads can be counted against the bound before
    // anything changes.
    SoundGroup board;
    board.letter = *letter;
    board.name = "Board " + *letter;
    board.pages = {SoundPage::blank("Main", show.gridColumns, show.gridRows)};
    if (refusedPastPadBound("Can’t add board " + *letter, show.padCount() + padsOn(board))) return;
    document_.registerUndo("Add board " + *letter);
    document_.editShow([&](ShowSet& s) {
        s.groups.push_back(std::move(board));
        // Taken after the push: with three boards before, the size is now 4 and the new board at
        // index 3 is selected.
        s.selectedGroupIndex = std::int64_t(s.groups.size()) - 1;
    });
    document_.markShowChanged();
    status_.set("Board " + *letter + " added");
    emit pagePadsChanged();
}

void ShowEditing::copyBoard(std::int64_t index) {
    if (!validIndex(index, document_.show().groups.size())) return;
    const SoundGroup& board = document_.show().groups[std::size_t(index)];
    std::size_t pads = 0;
    for (const auto& page : board.pages)
        pads += padsWithFiles(page);
    // The clipboard gets the whole board, empty pads too. The count in the status covers only pads
    // with files, so a board of blank pads reports none.
    setBoardClipboard(board);
    status_.set("Copied board " + board.letter + " · " + counted(board.pages.size(), "page") + " · " +
                counted(pads, "pad"));
}

void ShowEditing::pasteBoard(std::int64_t onto) {
    if (!validIndex(onto, document_.show().groups.size())) return;
    if (!boardClipboard_) {
        status_.set("Nothing to paste — copy a board first");
        return;
    }
    // A copy, not a reference: the slot is overwritten below, while the id, letter and name of the
    // old board are still needed.
    const SoundGroup target = document_.show().groups[std::size_t(onto)];
    const std::string x = target.letter, y = boardClipboard_->letter;
    // The pads being replaced leave the total before the new ones join it. A show of 100 pads with
    // a 20-pad target and a 30-pad copy comes to 110.
    if (refusedPastPadBound("Can’t paste onto board " + x,
                            document_.show().padCount() - padsOn(target) + padsOn(*boardClipboard_)))
        return;
    if (!confirm(prompter_, "Paste onto board " + x + "?",
                 "This replaces every page and pad on board " + x + " with a copy of board " + y + ". Letter " + x +
                     " stays.",
                 "Paste"))
        return;
    document_.registerUndo("Paste board " + x);
    // The copy gets fresh ids, so pasting the same board twice never puts one id in the show two
    // times. The board's own id and letter go back to those of the target, which keeps its place.
    SoundGroup pasted = rules::remintedBoard(*boardClipboard_);
    pasted.id = target.id;
    pasted.letter = x;
    // A default name belongs to its letter and does not travel: "Board B" pasted onto A leaves A's
    // name alone. A name somebody gave, such as "Intro", comes along.
    pasted.name = boardClipboard_->name == "Board " + y ? target.name : boardClipboard_->name;
    document_.editShow([&](ShowSet& s) { s.groups[std::size_t(onto)] = std::move(pasted); });
    // Only a paste onto the selected board changes what is on screen, so other boards are replaced
    // without an announcement.
    if (onto == document_.show().selectedGroupIndex) {
        announcePageReplaced();
    }
    document_.markShowChanged();
    status_.set("Pasted onto board " + x);
}

void ShowEditing::clearBoard(std::int64_t index) {
    if (!validIndex(index, document_.show().groups.size())) return;
    const ShowSet& show = document_.show();
    const std::string x = show.groups[std::size_t(index)].letter;
    // A board of smaller pages gets a fresh page of the show's grid: clearing may add pads.
    const SoundPage fresh = SoundPage::blank("Main", show.gridColumns, show.gridRows);
    // The board's own pads are part of padCount, so the subtraction cannot go below zero in the
    // unsigned total.
    if (refusedPastPadBound("Can’t clear board " + x,
                            show.padCount() - padsOn(show.groups[std::size_t(index)]) + fresh.buttons.size()))
        return;
    if (!confirm(prompter_, "Clear board " + x + "?",
                 "Removes every pad and page on board " + x + ". Letter stays; you get one empty Main page.", "Clear"))
        return;
    document_.registerUndo("Clear board " + x);
    document_.editShow([&](ShowSet& s) {
        auto& board = s.groups[std::size_t(index)];
        board.pages = {fresh};
        // The old page index could point past the single page that is left.
        board.selectedPageIndex = 0;
    });
    if (index == document_.show().selectedGroupIndex) {
        announcePageReplaced();
    }
    document_.markShowChanged();
    status_.set("Cleared board " + x);
}

// ---- pages -----------------------------------------------------------------------------------------------

void ShowEditing::copyPage(std::int64_t index) {
    const auto board = shownBoard();
    // A missing board is tested first, because the range check already dereferences it.
    if (!board || !validIndex(index, document_.show().groups[*board].pages.size())) return;
    const SoundPage& page = document_.show().groups[*board].pages[std::size_t(index)];
    setPageClipboard(page);
    status_.set("Copied page “" + page.name + "” · " + counted(padsWithFiles(page), "pad"));
}

void ShowEditing::pastePage(std::int64_t onto) {
    const auto board = shownBoard();
    if (!board || !validIndex(onto, document_.show().groups[*board].pages.size())) return;
    if (!pageClipboard_) {
        status_.set("Nothing to paste — copy a page first");
        return;
    }
    // Copied because the paste overwrites this page, while its id is still needed and its name
    // appears in the last status.
    const SoundPage target = document_.show().groups[*board].pages[std::size_t(onto)];
    if (refusedPastPadBound("Can’t paste onto page “" + target.name + "”",
                            document_.show().padCount() - target.buttons.size() + pageClipboard_->buttons.size()))
        return;
    if (!confirm(prompter_, "Paste onto page “" + target.name + "”?",
                 "This replaces every pad on “" + target.name + "” with a copy of “" + pageClipboard_->name + "”.",
                 "Paste"))
        return;
    document_.registerUndo("Paste page “" + target.name + "”");
    SoundPage pasted = rules::remintedPage(*pageClipboard_);
    // Only the id is put back. The name and grid come from the copied page, so the target takes on
    // its size as well.
    pasted.id = target.id;
    document_.editShow([&](ShowSet& s) { s.groups[*board].pages[std::size_t(onto)] = std::move(pasted); });
    if (onto == document_.show().groups[*board].selectedPageIndex) {
        announcePageReplaced();
    }
    document_.markShowChanged();
    status_.set("Pasted onto page “" + target.name + "”");
}

void ShowEditing::clearPage(std::int64_t index) {
    const auto board = shownBoard();
    if (!board || !validIndex(index, document_.show().groups[*board].pages.size())) return;
    const SoundPage& current = document_.show().groups[*board].pages[std::size_t(index)];
    // current refers into the show and changes with the edit below. The name is copied for the
    // texts that follow.
    const std::string name = current.name;
    SoundPage cleared = current;
    // Only the pads are dropped from the copy; the page's id, name, size and playlist flag remain.
    // Building it first gives the exact pad count for the check.
    cleared.buttons.clear();
    cleared.ensureCapacity(); // a page short of its grid is filled: clearing may add pads
    if (refusedPastPadBound("Can’t clear page “" + name + "”",
                            document_.show().padCount() - current.buttons.size() + cleared.buttons.size()))
        return;
    if (!confirm(prompter_, "Clear page “" + name + "”?",
                 "Removes every pad on “" + name + "”. Page name and size stay.", "Clear"))
        return;
    document_.registerUndo("Clear page “" + name + "”");
    document_.editShow([&](ShowSet& s) { s.groups[*board].pages[std::size_t(index)] = std::move(cleared); });
    if (index == document_.show().groups[*board].selectedPageIndex) {
        announcePageReplaced();
    }
    document_.markShowChanged();
    status_.set("Cleared page “" + name + "”");
}

void ShowEditing::deletePage(std::int64_t index) {
    const auto board = shownBoard();
    if (!board || !validIndex(index, document_.show().groups[*board].pages.size())) return;
    // Every other page operation counts on a board having a page in front, so the last one cannot
    // be deleted.
    if (document_.show().groups[*board].pages.size() < 2) {
        prompter_.alert(StoreAlert{"Can’t delete the only page",
                                   "Each board needs at least one page. Clear it instead, or add another page first.",
                                   {"OK"}});
        return;
    }
    // Copied, because the page is gone when the final status names it.
    const std::string name = document_.show().groups[*board].pages[std::size_t(index)].name;
    if (!confirm(prompter_, "Delete page “" + name + "”?",
                 "Permanently removes this page and every pad on it. This cannot be undone after you save (Undo "
                 "works until then).",
                 "Delete"))
        return;
    document_.registerUndo("Delete page “" + name + "”");
    document_.editShow([&](ShowSet& s) {
        auto& g = s.groups[*board];
        g.pages.erase(g.pages.cbegin() + index); // positions only: no page is copied
        // The count passed here is the one after the erase, so the new selection is fitted to the
        // pages that remain.
        g.selectedPageIndex = rules::selectionAfterDelete(g.selectedPageIndex, index, std::int64_t(g.pages.size()));
    });
    emit pageInFrontChanged();
    // The pad selection is dropped whichever page went, since the selected pad may have been on
    // it.
    emit selectionMoved(std::nullopt);
    document_.markShowChanged();
    emit pagePadsChanged();
    status_.set("Deleted page “" + name + "”");
}

void ShowEditing::addPage() {
    const auto board = shownBoard();
    if (!board) return; // a show without boards has nothing to add a page to
    const ShowSet& show = document_.show();
    // The number comes from the count of pages: a board with two gets "Page 3". The size is the
    // show's current grid, not that of the neighbouring page.
    SoundPage page = SoundPage::blank("Page " + std::to_string(show.groups[*board].pages.size() + 1), show.gridColumns,
                                      show.gridRows);
    if (refusedPastPadBound("Can’t add a page", show.padCount() + page.buttons.size())) return;
    document_.registerUndo("Add page");
    document_.editShow([&](ShowSet& s) {
        auto& g = s.groups[*board];
        g.pages.push_back(std::move(page));
        // The new page comes to the front, as a new board does in addGroup.
        g.selectedPageIndex = std::int64_t(g.pages.size()) - 1;
    });
    document_.markShowChanged();
    emit pagePadsChanged();
}

void ShowEditing::renamePage(std::int64_t index, const std::string& name) {
    const auto board = shownBoard();
    if (!board || !validIndex(index, document_.show().groups[*board].pages.size())) return;
    document_.registerUndo("Rename page", "rename-page-" + std::to_string(index));
    document_.editShow([&](ShowSet& s) { s.groups[*board].pages[std::size_t(index)].name = name; });
    document_.markShowChanged();
}

void ShowEditing::togglePagePlaylist(std::int64_t index) {
    const auto board = shownBoard();
    if (!board || !validIndex(index, document_.show().groups[*board].pages.size())) return;
    document_.registerUndo("Toggle playlist");
    document_.editShow([&](ShowSet& s) {
        auto& page = s.groups[*board].pages[std::size_t(index)];
        // The flag is flipped on the page inside the edit, so it starts from the value the show
        // holds at that moment.
        page.isPlaylist = !page.isPlaylist;
    });
    document_.markShowChanged();
}

// ---- grid ------------------------------------------------------------------------------------------------

void ShowEditing::setBoardGrid(std::int64_t columns, std::int64_t rows, bool allPages) {
    // Both numbers are limited before anything uses them, so the texts, the pad check and the edit
    // all work with the same size.
    const std::int64_t c = std::clamp(columns, kPageGridLimits.minColumns, kPageGridLimits.maxColumns);
    const std::int64_t r = std::clamp(rows, kPageGridLimits.minRows, kPageGridLimits.maxRows);
    const std::string size = std::to_string(c) + "×" + std::to_string(r);
    // Unlike the page operations, this does not repair the selection. With no current board and
    // allPages off, only the show's default grid changes.
    const auto board = currentBoardIndex(document_.show());
    // Every page resized ends with exactly c × r pads (the limits keep the grid within the fill).
    const ShowSet& show = document_.show();
    std::size_t after = show.padCount();
    // Each page swaps its present pads for c × r. In a show of 48 pads, turning one page of 16
    // into 5×5 gives 48 - 16 + 25 = 57.
    const auto resized = [&](const SoundPage& page) { after = after - page.buttons.size() + std::size_t(c * r); };
    if (allPages) {
        for (const auto& g : show.groups)
            for (const auto& page : g.pages)
                resized(page);
    } else if (board) {
        resized(show.groups[*board].selectedPage());
    }
    if (refusedPastPadBound(allPages ? "Can’t make all pages " + size : "Can’t make this page " + size, after)) return;
    document_.registerUndo("Board grid " + size);
    document_.editShow([&](ShowSet& s) {
        // The show's grid is set even when one page is resized: addPage, addGroup and clearBoard
        // take the size of their blank pages from it.
        s.gridColumns = c;
        s.gridRows = r;
        auto resize = [&](SoundPage& page) {
            page.columns = c;
            page.rows = r;
            // Must follow the new columns and rows, because the page is filled up to the size they
            // give.
            page.ensureCapacity();
        };
        if (allPages) {
            for (auto& g : s.groups)
                for (auto& page : g.pages)
                    resize(page);
        } else if (board) {
            // The selected page is changed as a copy and handed back through setSelectedPage,
            // which puts it in the place it was read from.
            auto page = s.groups[*board].selectedPage();
            resize(page);
            s.groups[*board].setSelectedPage(std::move(page));
        }
    });
    status_.set(allPages ? "All pages → " + size + " pads"
                         : "This page → " + size + " pads (" + std::to_string(c * r) + " total)");
    document_.markShowChanged();
    emit pagePadsChanged();
}

} // namespace qv
