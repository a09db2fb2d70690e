#pragma once
// Where a process makes its temporary files, kept on disk, so that the next start sweeps what a kill or a
// crash left there wherever the write went: a project on a stick, the operator's bounce folder, a folder of
// recordings. Each process keeps a ledger of its own in the ledger folder: "<tag>.json", the folders and the
// targets whose temporary files it made in each (rewritten atomically as new ones come), beside
// "<tag>.lock", which the process holds locked for as long as it lives.
//
// A start sweeps the ledgers that no live process holds: in each folder a ledger names, the temporary files
// of the targets it names there that nobody holds (sweepTemporaries), never another file. Each folder is
// swept on the threads of its own share, so a share that does not answer holds up only its own sweep; a
// ledger goes once all of its folders were swept (one that did not answer is swept again by a later start).
//
// Threads: any. A ledger writes on a queue of its own: noting asks nothing of the disk on the caller's thread.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace qv {

class SerialQueue;

class PartialFileLedger {
public:
    /// A ledger of its own in `folder` (made when missing), held while it lives. Tests make several, each
    /// standing for a process.
    explicit PartialFileLedger(const std::filesystem::path& folder);
    /// Writes what was noted, then lets go of the hold: the ledger stays, as a process's end leaves it.
    ~PartialFileLedger();
    PartialFileLedger(const PartialFileLedger&) = delete;
    PartialFileLedger& operator=(const PartialFileLedger&) = delete;

    /// False when the folder cannot hold a ledger: nothing is then noted.
    bool kept() const { return lock_ >= 0; }
    /// A temporary file for `target` was made in `folder`: recorded, and written soon after, unless it was
    /// already. The ledger's own folder is never noted.
    void note(const std::filesystem::path& folder, std::string_view target);
    /// Blocks until the ledger file holds everything noted so far (tests).
    void waitUntilWritten();

    /// This process's ledger, in `folder`, from now on: once per process (a later call keeps the first).
    /// False when the folder cannot hold it.
    static bool keepProcessLedgerIn(const std::filesystem::path& folder);
    /// This process's ledger; none before one is kept.
    static PartialFileLedger* processLedger();
    /// note() on this process's ledger; nothing before one is kept. Any thread.
    static void noteTemporary(const std::filesystem::path& folder, std::string_view target);
    /// Sweeps the folders of the ledgers in `ledgerFolder` that no live process holds, then removes those
    /// ledgers. Blocking I/O on the ledger folder; the folders themselves are swept on their shares'
    /// threads. `done`, when given, runs once every sweep has ended, with the number of files removed.
    static void sweepEnded(const std::filesystem::path& ledgerFolder, std::function<void(int removed)> done = {});

private:
    void write();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    int lock_ = -1;
    std::mutex mutex_;
    std::map<std::string, std::set<std::string>> targets_; // folder to the targets of its temporaries
    std::unique_ptr<SerialQueue> writer_;
};

} // namespace qv
