/*
 * Keeps a linear list of registrations, at most one per description, and makes stages from the
 * stored factories. Public calls lock the mutex around the look-up and copy out what they need, so
 * no entry pointer leaves the lock.
 */
#include "engine/meters/EffectRegistry.h"

namespace qv {

EffectRegistry& EffectRegistry::shared() {
    static EffectRegistry registry;
    return registry;
}

// The pointer is good only while the mutex stays held, since a later push_back may move the
// entries.
const EffectRegistry::Entry* EffectRegistry::find(const EffectComponentDescription& description) const {
    for (const Entry& e : entries_)
        if (e.registration.description.names(description)) return &e;
    return nullptr;
}

bool EffectRegistry::registerEffect(const EffectComponentDescription& description, std::string name,
                                    std::uint32_t version, Factory factory) {
    if (!factory) return false;
    std::lock_guard lock(mutex_);
    // Checked under the same lock as the insertion, so two threads cannot both register one
    // description.
    if (find(description)) return false;
    entries_.push_back({{description, std::move(name), version}, std::move(factory)});
    return true;
}

bool EffectRegistry::isRegistered(const EffectComponentDescription& description) const {
    std::lock_guard lock(mutex_);
    return find(description) != nullptr;
}

std::optional<EffectRegistry::Registration>
EffectRegistry::registration(const EffectComponentDescription& description) const {
    std::lock_guard lock(mutex_);
    if (const Entry* e = find(description)) return e->registration;
    return std::nullopt;
}

std::shared_ptr<audio::EffectProcessor>
EffectRegistry::instantiate(const EffectComponentDescription& description) const {
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        const Entry* e = find(description);
        if (!e) return nullptr;
        // A copy, because the entry may move once the lock is released.
        factory = e->factory;
    }
    // Outside the lock: a factory may itself consult the registry.
    return factory();
}

// Takes no lock itself: instantiate locks the mutex, which is not recursive.
std::shared_ptr<audio::EffectNode> EffectRegistry::makeNode(const EffectComponentDescription& description) const {
    auto stage = instantiate(description);
    if (!stage) return nullptr;
    return std::make_shared<audio::EffectNode>(std::move(stage));
}

} // namespace qv
