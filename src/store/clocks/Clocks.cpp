// The clocks group: built with the store, gone with it.
#include "store/clocks/Clocks.h"

namespace qv {

Clocks::Clocks(AppStore& store, Settings& settings) : StoreGroup(store, settings) {}
Clocks::~Clocks() = default;

} // namespace qv
