/*
 * Answers secret reads and writes from a map, counting each call even when it fails. Both build a
 * result and pass it to one shared step that delivers it.
 */
#include "platform/credentials/MemorySecretStore.h"

#include <QCoreApplication>
#include <QTimer>

namespace qv {

void MemorySecretStore::read(const std::string& key, Done done) {
    ++reads;
    Result result;
    if (!available) {
        // The status keeps its default, unavailable.
        result.error = "no keyring";
    } else if (auto it = secrets.find(key); it != secrets.end()) {
        result.status = Status::ok;
        result.value = it->second;
    } else {
        result.status = Status::missing;
    }
    answer(std::move(done), std::move(result));
}

void MemorySecretStore::write(const std::string& key, const std::string& value, Done done) {
    ++writes;
    Result result;
    if (available) {
        secrets[key] = value;
        result.status = Status::ok;
    } else {
        result.error = "no keyring";
    }
    answer(std::move(done), std::move(result));
}

void MemorySecretStore::answer(Done done, Result result) {
    if (!done) return;
    if (!deferred) {
        done(result);
        return;
    }
    // The callback and result move into the timer's closure, which holds nothing of the store, so
    // the answer can outlive it.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [done = std::move(done), result = std::move(result)] { done(result); });
}

} // namespace qv
