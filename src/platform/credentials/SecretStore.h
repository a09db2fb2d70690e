#pragma once
// SecretStore: the desktop's protected credential storage (the keyring), one secret text per key. The
// keyring answers asynchronously, so every operation ends in a callback; a store that has no keyring to
// talk to says so in its answers (`unavailable`), and the caller keeps its secret for the process only.
// Backends: `keychain` (the Secret Service through QtKeychain) and `memory` (tests, headless runs).
//
// Threads: main thread; callbacks arrive on the main thread, possibly before the call returns (memory).
#include <functional>
#include <memory>
#include <string>

namespace qv {

class SecretStore {
public:
    enum class Status {
        ok,          ///< the keyring answered (a read found the secret; a write stored it)
        missing,     ///< a read found no secret under the key
        unavailable, ///< no keyring, or it refused: nothing was read or stored
    };
    struct Result {
        Status status = Status::unavailable;
        /// The secret read (reads with status ok only).
        std::string value;
        /// The keyring's own words when it failed, for the log.
        std::string error;
    };
    using Done = std::function<void(const Result&)>;

    virtual ~SecretStore() = default;

    /// Reads the secret under `key`.
    virtual void read(const std::string& key, Done done) = 0;
    /// Stores `value` under `key`, replacing any earlier one.
    virtual void write(const std::string& key, const std::string& value, Done done) = 0;
};

/// The desktop keyring through QtKeychain, under the service name "Quorvales".
std::shared_ptr<SecretStore> createKeychainSecretStore();

} // namespace qv
