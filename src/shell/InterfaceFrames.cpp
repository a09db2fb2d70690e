#include "shell/InterfaceFrames.h"

#include "store/core/ViewServices.h"

namespace qv {

InterfaceFrames& InterfaceFrames::of(ViewServices& services) {
    // One timer per store: a child of the store object, found there again and gone with it.
    auto* owner = dynamic_cast<QObject*>(&services);
    Q_ASSERT(owner);
    if (auto* existing = owner->findChild<InterfaceFrames*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new InterfaceFrames(services, owner);
}

InterfaceFrames::InterfaceFrames(ViewServices& services, QObject* owner) : QObject(owner) {
    timer_ = services.every(kInterval, [this] { emit frame(); });
}

} // namespace qv
