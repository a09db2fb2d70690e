/*
 * Answers are stored under the trimmed path, and every look-up, store and removal builds its key
 * the same way, so spellings that differ only in outer whitespace share one entry.
 */
#include "engine/decode/FireLookupMemo.h"

#include "model/TextTrim.h"

namespace qv {

namespace {

std::string key(const std::optional<std::string>& stored) {
    return stored ? trimmingWhitespace(*stored) : std::string();
}

} // namespace

const FireLookupMemo::FireLookup* FireLookupMemo::find(const std::optional<std::string>& stored) const {
    const auto it = known_.find(key(stored));
    return it == known_.end() ? nullptr : &it->second;
}

void FireLookupMemo::remember(const std::optional<std::string>& stored, FireLookup found) {
    std::string k = key(stored);
    // A missing path and a blank one both give the empty key, which is never stored, so find
    // returns null for them.
    if (k.empty()) return;
    found.answered = true;
    // Only a new key evicts; the entry dropped is whichever the hash map yields first, not the
    // oldest.
    if (known_.size() >= kCapacity && !known_.count(k)) known_.erase(known_.begin());
    known_.insert_or_assign(std::move(k), std::move(found));
}

void FireLookupMemo::rememberRead(const std::string& path, const FileIdentity& identity) {
    FireLookup found;
    found.path = trimmingWhitespace(path);
    found.identity = identity;
    remember(path, std::move(found));
}

void FireLookupMemo::forget(const std::optional<std::string>& stored) { known_.erase(key(stored)); }

} // namespace qv
