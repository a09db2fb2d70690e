// The view preferences group: built with the store, gone with it.
#include "store/view/ViewPrefs.h"

namespace qv {

ViewPrefs::ViewPrefs(AppStore& store, Settings& settings) : StoreGroup(store, settings) {}
ViewPrefs::~ViewPrefs() = default;

} // namespace qv
