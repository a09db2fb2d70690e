// The shell's state group: built with the store, gone with it.
#include "store/shell/ShellState.h"

namespace qv {

ShellState::ShellState(AppStore& store, Settings& settings) : StoreGroup(store, settings) {}
ShellState::~ShellState() = default;

} // namespace qv
