#include "platform/core/PartialFileLedger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/BoundedJson.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ShareWork.h"
#include "platform/core/StalePartialFiles.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLedgerExtension = ".json";
constexpr std::string_view kLockExtension = ".lock";
constexpr std::size_t kLedgerTagDigits = 16;
constexpr int kWrite = 1;
// A lock without its ledger is a process that never made a temporary file, or one that has just started
// and is about to lock it: only an old one is taken for a process that ended.
constexpr auto kLoneLockAge = std::chrono::minutes(1);

std::atomic<PartialFileLedger*> gProcessLedger{nullptr};

std::string randomTag() {
    std::random_device seed;
    std::mt19937_64 gen{(std::uint64_t(seed()) << 32) ^ seed()};
    char tag[kLedgerTagDigits + 1];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(gen()));
    return tag;
}

bool isTag(std::string_view s) {
    return s.size() == kLedgerTagDigits && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A file name is any bytes but "/" and NUL; a JSON text holds UTF-8 only. The bytes a name may hold that are
// not printable ASCII (and "%" itself) go as "%xx".
std::string encoded(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const auto digit = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
        const char hi = text[i + 1], lo = text[i + 2];
        if (!std::isxdigit(static_cast<unsigned char>(hi)) || !std::isxdigit(static_cast<unsigned char>(lo)))
            return std::nullopt;
        out += char(digit(char(std::tolower(hi))) * 16 + digit(char(std::tolower(lo))));
        i += 2;
    }
    return out;
}

constexpr int kLive = -1;
constexpr int kNoLock = -2;

// The lock of an ended process's ledger, taken so that no other start sweeps it at the same time; kLive while
// its process lives, kNoLock when the ledger has none (its process ended). A lone lock is taken only when old.
int takeEndedLock(const fs::path& lock, bool ledgerThere) {
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return ledgerThere && errno == ENOENT ? kNoLock : kLive;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !openFileIsAt(fd, lock)) {
        ::close(fd);
        return kLive;
    }
    struct stat st {};
    if (!ledgerThere &&
        (::fstat(fd, &st) != 0 ||
         std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime) < kLoneLockAge)) {
        ::close(fd);
        return kLive;
    }
    return fd;
}

using Targets = std::map<std::string, std::set<std::string>>;

Targets readLedger(const fs::path& file) {
    Targets out;
    std::string bytes;
    if (!readWholeFile(file, bytes)) return out;
    const auto j = parseBoundedJson(bytes);
    if (!j || !j->is_object() || !j->contains("folders") || !j->at("folders").is_object()) return out;
    for (const auto& [folderText, names] : j->at("folders").items()) {
        const auto folder = decoded(folderText);
        if (!folder || folder->empty() || (*folder)[0] != '/' || !names.is_array()) continue;
        for (const auto& name : names)
            if (name.is_string())
                if (const auto target = decoded(name.get<std::string>()); target && !target->empty())
                    out[*folder].insert(*target);
    }
    return out;
}

/// One ended process's ledger while its folders are swept: removed, with its lock, after the last.
struct EndedLedger {
    fs::path file;
    fs::path lock;
    int lockFd = -1;
    ~EndedLedger() {
        std::error_code ec;
        fs::remove(file, ec);
        fs::remove(lock, ec);
        if (lockFd >= 0) ::close(lockFd);
    }
};

/// Every sweep of one start, and whoever waits for their end.
struct Sweeps {
    std::atomic<int> removed{0};
    std::function<void(int)> done;
    ~Sweeps() {
        if (done) done(removed.load());
    }
};

} // namespace

PartialFileLedger::PartialFileLedger(const fs::path& folder) : folder_(folder.lexically_normal()) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    for (int attempt = 0; attempt < 8 && lock_ < 0; ++attempt) {
        const std::string tag = randomTag();
        const fs::path lock = folder_ / (tag + std::string(kLockExtension));
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        // Verified after locking: a sweep that took the file for an ended process's in between removed it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && openFileIsAt(fd, lock)) {
            lock_ = fd;
            file_ = folder_ / (tag + std::string(kLedgerExtension));
        } else {
            ::close(fd);
        }
    }
    if (lock_ >= 0) writer_ = std::make_unique<SerialQueue>("quorvales.ledger", SerialQueue::kUnbounded);
}

PartialFileLedger::~PartialFileLedger() {
    writer_.reset();
    if (lock_ >= 0) ::close(lock_);
}

void PartialFileLedger::note(const fs::path& folder, std::string_view target) {
    if (!kept() || target.empty()) return;
    const fs::path at = folder.lexically_normal();
    // Its own writes: a ledger that noted them would write again for every write.
    if (at == folder_ || !at.is_absolute()) return;
    {
        std::lock_guard lock(mutex_);
        if (!targets_[at.string()].emplace(target).second) return;
    }
    writer_->postReplacing(kWrite, [this] { write(); });
}

void PartialFileLedger::write() {
    nlohmann::json folders = nlohmann::json::object();
    {
        std::lock_guard lock(mutex_);
        for (const auto& [folder, names] : targets_) {
            auto& list = folders[encoded(folder)] = nlohmann::json::array();
            for (const auto& name : names)
                list.push_back(encoded(name));
        }
    }
    // A failure leaves the ledger as it was: what it misses is what a start cannot sweep, nothing more.
    writeFileAtomically(file_, nlohmann::json{{"folders", std::move(folders)}}.dump());
}

void PartialFileLedger::waitUntilWritten() {
    if (writer_) writer_->waitUntilIdle();
}

bool PartialFileLedger::keepProcessLedgerIn(const fs::path& folder) {
    if (gProcessLedger.load()) return true;
    // Never destroyed: workers let go at quitting still note their temporary files while the process ends.
    auto* ledger = new PartialFileLedger(folder);
    if (!ledger->kept()) {
        delete ledger;
        return false;
    }
    PartialFileLedger* none = nullptr;
    if (!gProcessLedger.compare_exchange_strong(none, ledger)) delete ledger;
    return true;
}

PartialFileLedger* PartialFileLedger::processLedger() { return gProcessLedger.load(std::memory_order_acquire); }

void PartialFileLedger::noteTemporary(const fs::path& folder, std::string_view target) {
    if (auto* ledger = gProcessLedger.load(std::memory_order_acquire)) ledger->note(folder, target);
}

void PartialFileLedger::sweepEnded(const fs::path& ledgerFolder, std::function<void(int removed)> done) {
    auto sweeps = std::make_shared<Sweeps>();
    sweeps->done = std::move(done);
    // What writes of the ledgers themselves left.
    sweepTemporaries(ledgerFolder);
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(ledgerFolder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    for (const auto& entry : entries) {
        const std::string name = entry.filename().string();
        const bool isLedger = name.ends_with(kLedgerExtension);
        const bool isLock = name.ends_with(kLockExtension);
        if (!isLedger && !isLock) continue;
        const std::string tag = name.substr(0, name.size() - (isLedger ? kLedgerExtension : kLockExtension).size());
        if (!isTag(tag)) continue;
        const fs::path file = ledgerFolder / (tag + std::string(kLedgerExtension));
        const fs::path lock = ledgerFolder / (tag + std::string(kLockExtension));
        const bool ledgerThere = fs::exists(fs::symlink_status(file, ec));
        if (isLock && ledgerThere) continue; // taken with its ledger
        const int fd = takeEndedLock(lock, ledgerThere);
        if (fd == kLive) continue;
        // Held by the sweeps of its folders: the last to end removes it.
        auto ended = std::make_shared<EndedLedger>();
        ended->file = file;
        ended->lock = lock;
        ended->lockFd = fd == kNoLock ? -1 : fd;
        const Targets targets = ledgerThere ? readLedger(file) : Targets{};
        for (const auto& [folder, names] : targets)
            ShareWork::post(folder, [sweeps, ended, folder, names] {
                TemporarySweep how;
                how.target = [&names](const std::string& target) { return names.count(target) > 0; };
                sweeps->removed += sweepTemporaries(folder, how);
            });
    }
}

} // namespace qv
