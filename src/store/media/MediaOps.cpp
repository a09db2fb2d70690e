// The media group: built with the store; its import worker and folder relink go with it.
#include "store/media/MediaOps.h"

#include "store/core/BackgroundTask.h"
#include "store/editing/ImportWorker.h"

namespace qv {

MediaOps::MediaOps(AppStore& store, Settings& settings) : StoreGroup(store, settings) {}
MediaOps::~MediaOps() = default;

} // namespace qv
