#pragma once
// A keyed cache that keeps at most `limit` entries and evicts the least recently used first. Not
// thread-safe: the owner guards it with its own lock.
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace qv {

template <typename Value> class LruCache {
public:
    explicit LruCache(std::size_t limit) : limit_(limit) {}

    /// A hit becomes the most recently used entry.
    std::optional<Value> get(const std::string& key) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return std::nullopt;
        order_.splice(order_.end(), order_, it->second.position);
        return it->second.value;
    }

    /// Stores (or replaces) the entry as the most recently used one, then evicts down to the limit.
    void put(const std::string& key, Value value) {
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            it->second.value = std::move(value);
            order_.splice(order_.end(), order_, it->second.position);
        } else {
            order_.push_back(key);
            entries_.emplace(key, Entry{std::move(value), std::prev(order_.end())});
        }
        while (entries_.size() > limit_ && !order_.empty()) {
            entries_.erase(order_.front());
            order_.pop_front();
        }
    }

    /// Drops every entry and the recency order.
    void clear() {
        entries_.clear();
        order_.clear();
    }

    bool contains(const std::string& key) const { return entries_.count(key) != 0; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Value value;
        std::list<std::string>::iterator position;
    };
    std::size_t limit_;
    std::list<std::string> order_; // least recently used first
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace qv
