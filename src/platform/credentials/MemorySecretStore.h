#pragma once
// MemorySecretStore: secrets kept in this process. Tests use it in place of the keyring, with switches for
// a computer without one (`available`) and for answers that come on a later turn of the event loop
// (`deferred`), as the real keyring's do.
//
// Threads: main thread.
#include <map>
#include <string>

#include "platform/credentials/SecretStore.h"

namespace qv {

class MemorySecretStore final : public SecretStore {
public:
    void read(const std::string& key, Done done) override;
    void write(const std::string& key, const std::string& value, Done done) override;

    /// Stored secrets by key.
    std::map<std::string, std::string> secrets;
    /// False: every operation answers `unavailable` and nothing is stored.
    bool available = true;
    /// True: answers are posted to the event loop instead of given before the call returns.
    bool deferred = false;
    int reads = 0;
    int writes = 0;

private:
    void answer(Done done, Result result);
};

} // namespace qv
