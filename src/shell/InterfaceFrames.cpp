#include "shell/InterfaceFrames.h"

#include "engine/AudioEngine.h"
#include "store/AppStore.h"

namespace qv {

InterfaceFrames& InterfaceFrames::of(AppStore& store) {
    if (auto* existing = store.findChild<InterfaceFrames*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new InterfaceFrames(store);
}

InterfaceFrames::InterfaceFrames(AppStore& store) : QObject(&store) {
    timer_ = store.clock().every(kInterval, [this] { emit frame(); });
}

} // namespace qv
