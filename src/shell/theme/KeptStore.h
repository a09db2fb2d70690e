#pragma once
// Things made lately and kept to be used again (drawings, cards), found by a key, within a budget of bytes
// and of entries: past either, the least lately used give way. Found, kept and given way in constant time
// (the entries are a BoundedMap's, platform/core/BoundedMap.h, with their sizes). With its switch, so that
// a comparison can make every one of them afresh, and a count of the times one was used again.
//
// Threads: one (each user keeps its own, per thread where it is drawn on more than one).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "platform/core/BoundedMap.h"

namespace qv {

template <class Key, class Value, class Hash = std::hash<Key>> class KeptStore {
public:
    explicit KeptStore(std::int64_t budgetBytes, std::size_t mostKept = std::numeric_limits<std::size_t>::max())
        : budget_(budgetBytes), most_(mostKept) {}
    KeptStore(const KeptStore&) = delete;
    KeptStore& operator=(const KeptStore&) = delete;

    /// Off, the users make everything afresh; the store itself answers as ever.
    bool enabled() const { return on_; }
    void setEnabled(bool on) { on_ = on; }

    /// The value kept for `key`, now the most lately used; null if there is none.
    Value* find(const Key& key) {
        Kept* kept = entries_.find(key);
        return kept ? &kept->value : nullptr;
    }

    /// Keeps `value` of `bytes` for `key` in place of any kept for it, as the most lately used; the least
    /// lately used others give way until the store is within its budgets again. The one kept now stays
    /// whatever its size: its caller uses it next.
    Value& keep(const Key& key, Value value, std::int64_t bytes) {
        erase(key);
        Kept& kept = entries_.put(key, Kept{std::move(value), bytes});
        bytes_ += bytes;
        while (entries_.size() > 1 && (bytes_ > budget_ || entries_.size() > most_)) {
            bytes_ -= entries_.leastLatelyUsed().bytes;
            entries_.eraseLeastLatelyUsed();
        }
        return kept.value;
    }

    /// Whether one is kept for `key`, leaving the order of use as it is.
    bool contains(const Key& key) const { return entries_.contains(key); }

    void erase(const Key& key) {
        if (const Kept* kept = entries_.peek(key)) {
            bytes_ -= kept->bytes;
            entries_.erase(key);
        }
    }

    /// Lets every kept one go.
    void clear() {
        entries_.clear();
        bytes_ = 0;
    }

    /// For the users to count the times a kept one served in place of making it again.
    void countReuse() { ++reuses_; }
    std::size_t reuses() const { return reuses_; }

    std::size_t size() const { return entries_.size(); }
    std::int64_t bytes() const { return bytes_; }
    std::int64_t budget() const { return budget_; }

private:
    struct Kept {
        Value value;
        std::int64_t bytes;
    };

    std::int64_t budget_;
    std::size_t most_;
    std::int64_t bytes_ = 0;
    std::size_t reuses_ = 0;
    bool on_ = true;
    // Bounded by the budgets above, not by its own count.
    BoundedMap<Key, Kept, Hash> entries_{std::numeric_limits<std::size_t>::max()};
};

} // namespace qv
