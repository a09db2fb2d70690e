/*
 * Keeps typed settings in memory behind the SettingsStore interface and holds the process-wide
 * store. The typed reads go through the virtual value(), so a store only supplies raw variants and
 * the type check happens here. Two kinds of lock are in play: one per memory store for its map,
 * and one for the slot that standard() reads and installStandard() replaces.
 */
#include "platform/settings/SettingsStore.h"

#include <map>
#include <mutex>

namespace qv {

namespace {
class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<SettingsValue> value(std::string_view key) const override {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        // A copy leaves the lock, so a later set() or remove() cannot change what the caller
        // holds.
        return it->second;
    }
    void set(std::string_view key, SettingsValue value) override {
        std::lock_guard lock(mutex_);
        values_.insert_or_assign(std::string(key), std::move(value));
    }
    void remove(std::string_view key) override {
        std::lock_guard lock(mutex_);
        if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    }
    std::vector<std::string> keys() const override {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        // The map iterates in key order, which gives the sorted list the interface promises.
        for (auto& [k, v] : values_) out.push_back(k);
        return out;
    }

private:
    mutable std::mutex mutex_;
    // std::less<> lets find() compare a string_view directly, without building a std::string per
    // lookup.
    std::map<std::string, SettingsValue, std::less<>> values_;
};

std::mutex& standardMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<SettingsStore>& standardSlot() {
    static std::shared_ptr<SettingsStore> s = makeMemorySettingsStore();
    return s;
}

template <class T>
std::optional<T> typed(const SettingsStore& s, std::string_view key) {
    auto v = s.value(key);
    if (!v) return std::nullopt;
    if (auto* p = std::get_if<T>(&*v)) return *p;
    return std::nullopt;
}
} // namespace

std::shared_ptr<SettingsStore> makeMemorySettingsStore() { return std::make_shared<MemorySettingsStore>(); }

SettingsStore& SettingsStore::standard() {
    std::lock_guard lock(standardMutex());
    return *standardSlot();
}

void SettingsStore::installStandard(std::shared_ptr<SettingsStore> store) {
    std::lock_guard lock(standardMutex());
    // A null store puts back a fresh, empty memory store, so standard() has something to
    // dereference.
    standardSlot() = store ? std::move(store) : makeMemorySettingsStore();
}

std::optional<bool> SettingsStore::boolValue(std::string_view key) const { return typed<bool>(*this, key); }
std::optional<std::int64_t> SettingsStore::intValue(std::string_view key) const {
    return typed<std::int64_t>(*this, key);
}
// Only this read converts: a stored integer 3 comes back as 3.0, whereas intValue() on a stored
// 3.0 gives nothing.
std::optional<double> SettingsStore::doubleValue(std::string_view key) const {
    auto v = value(key);
    if (!v) return std::nullopt;
    if (auto* d = std::get_if<double>(&*v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return static_cast<double>(*i);
    return std::nullopt;
}
std::optional<std::string> SettingsStore::stringValue(std::string_view key) const {
    return typed<std::string>(*this, key);
}
std::optional<std::string> SettingsStore::dataValue(std::string_view key) const {
    auto d = typed<SettingsData>(*this, key);
    if (!d) return std::nullopt;
    return std::move(d->bytes);
}

} // namespace qv
