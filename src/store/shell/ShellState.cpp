// The shell's state group: built with the store, gone with it.
#include "store/shell/ShellState.h"

namespace qv {

ShellState::ShellState(const GroupBasics& basics, ShowDocument& document, ViewPrefs& view, Playback& playback)
    : StoreGroup(basics), document_(document), view_(view), playback_(playback) {}
ShellState::~ShellState() = default;

} // namespace qv
