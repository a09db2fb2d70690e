// The show document group: built with the store, gone with it.
#include "store/document/ShowDocument.h"

namespace qv {

ShowDocument::ShowDocument(AppStore& store, Settings& settings) : StoreGroup(store, settings) {}
ShowDocument::~ShowDocument() = default;

} // namespace qv
