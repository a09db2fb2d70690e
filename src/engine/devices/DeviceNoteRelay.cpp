/*
 * Posts a callback to the target's thread until the relay is cut; one mutex covers both, so a post
 * either finishes queuing before the cut or sees a null target.
 */
#include "engine/devices/DeviceNoteRelay.h"

#include <QMetaObject>
#include <QObject>

namespace qv::engine {

DeviceNoteRelay::DeviceNoteRelay(QObject* target, std::function<void()> onMain)
    : target_(target), onMain_(std::move(onMain)) {}

void DeviceNoteRelay::post() {
    // Held while posting: the target cannot begin to go away between the check and the post.
    std::lock_guard lock(mutex_);
    if (!target_) return;
    QMetaObject::invokeMethod(target_, onMain_, Qt::QueuedConnection);
}

void DeviceNoteRelay::cut() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
}

std::shared_ptr<void> DeviceNoteRelay::link(const std::shared_ptr<DeviceNoteRelay>& relay) {
    struct Link {
        explicit Link(std::shared_ptr<DeviceNoteRelay> r) : relay(std::move(r)) {}
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;
        ~Link() { relay->cut(); }
        std::shared_ptr<DeviceNoteRelay> relay;
    };
    // The void pointer still runs Link's destructor, and Link shares ownership of the relay, so
    // the relay is alive when it is cut.
    return std::make_shared<Link>(relay);
}

} // namespace qv::engine
