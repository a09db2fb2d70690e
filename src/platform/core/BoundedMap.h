#pragma once
// A map that holds at most a given number of entries: past it, the least lately used give way. Found, put
// and given way in constant time (a list in the order of use and a hash map into it). The program's
// bounded caches keep their entries in it (measures and wraps of text, laid-out lines, file durations,
// peaks); KeptStore (shell/theme) keeps its drawings in one within a budget of bytes as well.
//
// Threads: one at a time (its owner keeps one per thread, or locks it).
#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

namespace qv {

template <class Key, class Value, class Hash = std::hash<Key>> class BoundedMap {
public:
    explicit BoundedMap(std::size_t most) : most_(most) {}
    BoundedMap(const BoundedMap&) = delete;
    BoundedMap& operator=(const BoundedMap&) = delete;

    /// The value kept for `key`, now the most lately used; null if there is none.
    Value* find(const Key& key) {
        const auto at = index_.find(key);
        if (at == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, at->second);
        return &at->second->value;
    }

    /// The value kept for `key`, leaving the order of use as it is; null if there is none.
    Value* peek(const Key& key) {
        const auto at = index_.find(key);
        return at == index_.end() ? nullptr : &at->second->value;
    }

    /// Puts `value` for `key` in place of any kept for it, as the most lately used; the least lately used
    /// others give way until the map holds its most again. The one put stays whatever the bound: its caller
    /// uses it next. The reference holds until that entry gives way or is erased.
    Value& put(Key key, Value value) {
        erase(key);
        entries_.push_front(Entry{nullptr, std::move(value)});
        const auto at = index_.emplace(std::move(key), entries_.begin()).first;
        entries_.front().key = &at->first;
        while (entries_.size() > 1 && entries_.size() > most_)
            eraseLeastLatelyUsed();
        return entries_.front().value;
    }

    /// Whether one is kept for `key`, leaving the order of use as it is.
    bool contains(const Key& key) const { return index_.count(key) != 0; }

    void erase(const Key& key) {
        const auto at = index_.find(key);
        if (at != index_.end()) eraseEntry(at->second);
    }

    /// Empties the map; its order of use starts afresh.
    void clear() {
        index_.clear();
        entries_.clear();
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    /// The least lately used value; the map must not be empty.
    const Value& leastLatelyUsed() const { return entries_.back().value; }
    /// Lets the least lately used entry go; the map must not be empty.
    void eraseLeastLatelyUsed() { eraseEntry(std::prev(entries_.end())); }

private:
    struct Entry {
        const Key* key; // the index's own, which stays where it is while the entry lives
        Value value;
    };
    using Entries = std::list<Entry>;

    void eraseEntry(typename Entries::iterator e) {
        index_.erase(index_.find(*e->key));
        entries_.erase(e);
    }

    std::size_t most_;
    Entries entries_; // the most lately used first
    std::unordered_map<Key, typename Entries::iterator, Hash> index_;
};

} // namespace qv
