// The show editing group: built with the store, gone with it.
#include "store/edits/ShowEditing.h"

namespace qv {

ShowEditing::ShowEditing(AppStore& store, Settings& settings) : StoreGroup(store, settings) {}
ShowEditing::~ShowEditing() = default;

} // namespace qv
