// The show document group: built with the store, gone with it.
#include "store/document/ShowDocument.h"

namespace qv {

ShowDocument::ShowDocument(const GroupBasics& basics)
    : StoreGroup(basics), clock_(basics.clock), status_(basics.status) {}
ShowDocument::~ShowDocument() = default;

} // namespace qv
