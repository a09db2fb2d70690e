/*
 * Keeps a map of animated values in step with a list of rows. Each refresh builds a new map,
 * carries known rows' values across, creates the missing ones and deletes what is left in the old
 * map.
 */
#include "shell/theme/KeyedMotion.h"

#include "shell/theme/MotionValue.h"

namespace qv {

KeyedMotion::KeyedMotion(QObject* parent, std::function<void()> changed)
    : QObject(parent), changed_(std::move(changed)) {}

void KeyedMotion::follow(const std::vector<std::pair<Uuid, double>>& targets, const MotionCurve& curve) {
    std::map<Uuid, MotionValue*> next;
    for (const auto& [key, target] : targets) {
        auto it = rows_.find(key);
        MotionValue* v = nullptr;
        if (it == rows_.end()) {
            v = new MotionValue(target, this, changed_);
        } else {
            v = it->second;
            // Taking the entry out of the old map leaves there just the rows that are no longer
            // listed, which the loop after this one deletes.
            rows_.erase(it);
            v->animateTo(target, curve);
        }
        next.emplace(key, v);
    }
    for (auto& [key, v] : rows_)
        delete v;
    rows_ = std::move(next);
}

double KeyedMotion::value(const Uuid& key, double fallback) const {
    auto it = rows_.find(key);
    return it == rows_.end() ? fallback : it->second->value();
}

MotionValue* KeyedMotion::motion(const Uuid& key) const {
    auto it = rows_.find(key);
    return it == rows_.end() ? nullptr : it->second;
}

} // namespace qv
