// The application's key presses as the shell's key monitor hands them over, before the focused control
// and the menus see them. The show keyboard plugs in as the handler.
#include "store/AppStore.h"

namespace qv {

bool AppStore::handleShellKey(const ShellKeyPress& press) { return shellKeyHandler_ ? shellKeyHandler_(press) : false; }

void AppStore::setShellKeyHandler(std::function<bool(const ShellKeyPress&)> handler) {
    shellKeyHandler_ = std::move(handler);
}

} // namespace qv
