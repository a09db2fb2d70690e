// The shell's state group: built with the store, gone with it.
#include "store/shell/ShellState.h"

namespace qv {

ShellState::ShellState(const GroupBasics& basics, ShowDocument& document) : StoreGroup(basics), document_(document) {}
ShellState::~ShellState() = default;

} // namespace qv
