#pragma once
// Things made lately and kept to be used again (drawings, cards), found by a key, within a budget of bytes
// and of entries: past either, the least lately used give way. Found, kept and given way in constant time
// (a list in the order of use and a hash map into it). With its switch, so that a comparison can make every
// one of them afresh, and a count of the times one was used again.
//
// Threads: one (each user keeps its own, per thread where it is drawn on more than one).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <unordered_map>
#include <utility>

namespace qv {

template <class Key, class Value, class Hash = std::hash<Key>>
class KeptStore {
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
        const auto at = index_.find(key);
        if (at == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, at->second);
        return &at->second->value;
    }

    /// Keeps `value` of `bytes` for `key` in place of any kept for it, as the most lately used; the least
    /// lately used others give way until the store is within its budgets again. The one kept now stays
    /// whatever its size: its caller uses it next.
    Value& keep(const Key& key, Value value, std::int64_t bytes) {
        erase(key);
        entries_.push_front(Entry{nullptr, std::move(value), bytes});
        const auto at = index_.emplace(key, entries_.begin()).first;
        entries_.front().key = &at->first;
        bytes_ += bytes;
        while (entries_.size() > 1 && (bytes_ > budget_ || entries_.size() > most_))
            eraseEntry(std::prev(entries_.end()));
        return entries_.front().value;
    }

    /// Whether one is kept for `key`, leaving the order of use as it is.
    bool contains(const Key& key) const { return index_.count(key) != 0; }

    void erase(const Key& key) {
        const auto at = index_.find(key);
        if (at != index_.end()) eraseEntry(at->second);
    }

    /// For the users to count the times a kept one served in place of making it again.
    void countReuse() { ++reuses_; }
    std::size_t reuses() const { return reuses_; }

    std::size_t size() const { return entries_.size(); }
    std::int64_t bytes() const { return bytes_; }
    std::int64_t budget() const { return budget_; }

private:
    struct Entry {
        const Key* key; // the map's own, which stays where it is while the entry lives
        Value value;
        std::int64_t bytes;
    };
    using Entries = std::list<Entry>;

    void eraseEntry(typename Entries::iterator e) {
        bytes_ -= e->bytes;
        index_.erase(index_.find(*e->key));
        entries_.erase(e);
    }

    std::int64_t budget_;
    std::size_t most_;
    std::int64_t bytes_ = 0;
    std::size_t reuses_ = 0;
    bool on_ = true;
    Entries entries_; // the most lately used first
    std::unordered_map<Key, typename Entries::iterator, Hash> index_;
};

} // namespace qv
