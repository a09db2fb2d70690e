// The view preferences group: built with the store, gone with it.
#include "store/view/ViewPrefs.h"

namespace qv {

ViewPrefs::ViewPrefs(const GroupBasics& basics, ShowDocument& document, ShellState& shell)
    : StoreGroup(basics), readouts_(basics.readouts), prompter_(basics.prompter), document_(document), shell_(shell),
      status_(basics.status) {}
ViewPrefs::~ViewPrefs() = default;

} // namespace qv
