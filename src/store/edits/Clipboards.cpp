// The pad, board and page clipboards.
#include "store/edits/ShowEditing.h"

namespace qv {

// Each setter moves the new value, or nullopt for none, into assign with its own field and change
// signal, so the three clipboards change independently.
void ShowEditing::setClipboard(std::optional<SoundButton> pad) {
    assign(clipboard_, std::move(pad), &ShowEditing::clipboardChanged);
}
void ShowEditing::setBoardClipboard(std::optional<SoundGroup> board) {
    assign(boardClipboard_, std::move(board), &ShowEditing::boardClipboardChanged);
}
void ShowEditing::setPageClipboard(std::optional<SoundPage> page) {
    assign(pageClipboard_, std::move(page), &ShowEditing::pageClipboardChanged);
}

} // namespace qv
