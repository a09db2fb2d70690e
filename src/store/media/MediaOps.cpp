// The media group: built with the store; its import worker and folder relink go with it.
#include "store/media/MediaOps.h"

#include "platform/core/BackgroundTask.h"
#include "store/editing/ImportWorker.h"

namespace qv {

MediaOps::MediaOps(AppStore& store, Settings& settings) : StoreGroup(store, settings) {}
MediaOps::~MediaOps() = default;

} // namespace qv
