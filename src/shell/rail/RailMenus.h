#pragma once
// The left rail's context menus and the rename question, as functions so that tests can read and
// trigger their items without opening them. The store does the work (its confirmations, history steps
// and status lines); the menus only choose the operation and the row it acts on.
#include <QString>

#include <cstdint>
#include <optional>

class QMenu;
class QWidget;

namespace qv {

class ShowDocument;
class ShowEditing;
class ViewServices;
struct ShowSet;

namespace rail {

/// The board the rail shows: the selected one when the index names a board, else the first; nothing
/// in a show without boards.
std::optional<std::size_t> shownBoardIndex(const ShowSet& show);

/// "Copy Board", "Paste Board", a separator, "Clear Board…", acting on the board at `index`.
QMenu* boardMenu(ShowEditing& editing, std::int64_t index, QWidget* parent);
/// "Copy Page", "Paste Page", a separator, the playlist toggle, "Rename…", a separator, "Clear Page…",
/// "Delete Page…", acting on the page at `index` of the shown board.
QMenu* pageMenu(const ShowDocument& document, ShowEditing& editing, ViewServices& services, std::int64_t index,
                QWidget* parent);
/// Asks for the page's new name (the current one filled in) and renames it with the text as typed.
void renamePage(ShowEditing& editing, ViewServices& services, std::int64_t index, const QString& current);

} // namespace rail
} // namespace qv
