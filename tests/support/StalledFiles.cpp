/*
 * Holds up file calls on chosen folders, so a test can play a disk that stopped answering or one
 * slow to write. C library entry points are defined again here: each looks up the next definition
 * with dlsym, passes its path or descriptor through a gate, then makes the real call with the same
 * arguments. One process-wide Stall carries folders, flags and counts; arm fills it, gateLive
 * reads it under its mutex and liftStall lets the waiting calls go. StalledFiles holds calls until
 * lifted, SlowFiles delays flushes by a pace. Both use that one state, so their lifetimes must not
 * overlap.
 */
#include "StalledFiles.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// How long a StalledFiles may hold calls before its guard thread lifts the stall, so a test that
// never lifts it cannot hang on them.
constexpr auto kHangGuard = std::chrono::seconds(30);

// The mutex covers the fields except the guard thread handle, which only the StalledFiles
// constructor and destructor touch. Waiters with different conditions share the one condition
// variable, hence notify_all: a single wake-up could reach one whose condition still fails.
struct Stall {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> folders;
    bool opensOnly = false;
    // A disk slow to write: only flushes wait, each this long (or until lifted), instead of every call until
    // lifted.
    std::chrono::milliseconds pace{0};
    // Distinct from gActive: after a lift this is false while gActive stays true until the object
    // is destroyed, so calls still enter gateLive but pass straight through.
    bool stalled = false;
    bool guardLifted = false;
    std::thread::id mainThread;
    std::vector<std::string> mainPaths;
    // Grows until the next arm, while the waiting count falls again as calls go on: three held
    // calls, once released, leave 3 here and 0 there.
    int stalledCalls = 0;
    int waiting = 0;
    std::thread guard;
};

// The sanitizers' own start-up calls some of these entry points (mkdir, for the folders of a report
// path) before their shadow memory exists, so nothing a call runs until a stall is live is instrumented.
#define QV_UNCHECKED __attribute__((no_sanitize("address", "undefined")))

// Read without the lock on every file call of the process: only a live StalledFiles makes it true.
// A plain flag under the compiler's atomics, which inline: std::atomic's members are instrumented calls.
bool gActive = false;

// The acquire pairs with the release in setActive, so a thread that sees true also sees the state
// arm wrote before it.
QV_UNCHECKED inline bool active() { return __atomic_load_n(&gActive, __ATOMIC_ACQUIRE); }
void setActive(bool on) { __atomic_store_n(&gActive, on, __ATOMIC_RELEASE); }

Stall& stall() {
    static Stall* const s = new Stall; // never destroyed: a call may come while the process ends
    return *s;
}

// Compares text, but only at a folder boundary: with the folder /tmp/a, the paths /tmp/a and
// /tmp/a/x match and /tmp/ab does not. The caller holds the mutex.
bool inside(const Stall& s, const char* path) {
    for (const auto& folder : s.folders)
        if (std::strncmp(path, folder.c_str(), folder.size()) == 0 &&
            (path[folder.size()] == '\0' || path[folder.size()] == '/'))
            return true;
    return false;
}

// Waits while the path lies in a stalled folder (other threads), or records it (the main thread).
void gateLive(const char* path, bool opening, bool flushing = false) {
    // Folders are matched as absolute text, so a relative path passes ungated.
    if (!path || path[0] != '/') return;
    Stall& s = stall();
    std::unique_lock lock(s.mutex);
    const bool slowed = s.pace.count() > 0;
    // The flush test makes the two modes exclusive: with a pace of zero flushes pass and other
    // calls are held, with a pace above zero it is the reverse.
    if (!s.stalled || flushing != slowed || (s.opensOnly && !opening) || !inside(s, path)) return;
    // The main thread must not wait here, since it is the one that goes on to lift the stall; its
    // path is noted instead and is not counted as a stalled call.
    if (std::this_thread::get_id() == s.mainThread) {
        s.mainPaths.emplace_back(path);
        return;
    }
    ++s.stalledCalls;
    if (slowed) {
        // Waits out the pace or ends early on a lift. The wait releases the mutex, so several
        // flushes can be slowed at the same time.
        s.changed.wait_for(lock, s.pace, [&] { return !s.stalled; });
        return;
    }
    ++s.waiting;
    // Wakes waitForStalledCalls, which watches the count just raised.
    s.changed.notify_all();
    s.changed.wait(lock, [&] { return !s.stalled; });
    --s.waiting;
    // Tells the StalledFiles destructor, which waits for the count to reach zero.
    s.changed.notify_all();
}

QV_UNCHECKED inline void gate(const char* path, bool opening = false) {
    if (active()) gateLive(path, opening);
}

QV_UNCHECKED inline void gateAt(int dirfd, const char* path, bool opening = false) {
    // A path relative to an open directory passes, as its folder is not known from the text. An
    // absolute path is gated whatever the descriptor, which the system ignores in that case.
    if (active() && path && (path[0] == '/' || dirfd == AT_FDCWD)) gateLive(path, opening);
}

template <class F> QV_UNCHECKED F next(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

// The lookup runs once per function, at its first call, and takes its type from the declaration.
// RTLD_NEXT skips the definition in this object, which would otherwise call itself.
#define QV_REAL(name) static const auto real = next<decltype(&::name)>(#name)

// A flush of an open file, gated by the path the descriptor names.
QV_UNCHECKED inline void gateFlush(int fd) {
    if (!active()) return;
    // The real readlink, so that this lookup does not pass through the gate itself.
    static const auto realReadlink = next<decltype(&::readlink)>("readlink");
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = realReadlink(link, path, sizeof path - 1);
    // A descriptor without a file path, such as a pipe, gives text that does not begin with a
    // slash, and gateLive lets it pass.
    if (n <= 0) return;
    path[n] = '\0';
    gateLive(path, false, true);
}

QV_UNCHECKED mode_t modeOf(int flags, va_list args) {
    // The mode argument exists only when the flags can create a file; reading it otherwise is
    // undefined. O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared:
    // O_DIRECTORY alone yields 0. The argument is read as int because of variadic promotion.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

// The checked forms that glibc's fortified headers call in place of open and openat. They take no
// mode, and are declared here so QV_REAL can name their type.
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dirfd, const char* path, int flags);
int __openat64_2(int dirfd, const char* path, int flags);

QV_UNCHECKED int stat(const char* path, struct stat* buf) noexcept {
    QV_REAL(stat);
    gate(path);
    return real(path, buf);
}
QV_UNCHECKED int stat64(const char* path, struct stat64* buf) noexcept {
    QV_REAL(stat64);
    gate(path);
    return real(path, buf);
}
QV_UNCHECKED int lstat(const char* path, struct stat* buf) noexcept {
    QV_REAL(lstat);
    gate(path);
    return real(path, buf);
}
QV_UNCHECKED int lstat64(const char* path, struct stat64* buf) noexcept {
    QV_REAL(lstat64);
    gate(path);
    return real(path, buf);
}
QV_UNCHECKED int fstatat(int dirfd, const char* path, struct stat* buf, int flags) noexcept {
    QV_REAL(fstatat);
    gateAt(dirfd, path);
    return real(dirfd, path, buf, flags);
}
QV_UNCHECKED int fstatat64(int dirfd, const char* path, struct stat64* buf, int flags) noexcept {
    QV_REAL(fstatat64);
    gateAt(dirfd, path);
    return real(dirfd, path, buf, flags);
}
QV_UNCHECKED int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buf) noexcept {
    QV_REAL(statx);
    gateAt(dirfd, path);
    return real(dirfd, path, flags, mask, buf);
}
QV_UNCHECKED int open(const char* path, int flags, ...) {
    QV_REAL(open);
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    gate(path, true);
    return real(path, flags, mode);
}
QV_UNCHECKED int open64(const char* path, int flags, ...) {
    QV_REAL(open64);
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    gate(path, true);
    return real(path, flags, mode);
}
QV_UNCHECKED int __open_2(const char* path, int flags) {
    QV_REAL(__open_2);
    gate(path, true);
    return real(path, flags);
}
QV_UNCHECKED int __open64_2(const char* path, int flags) {
    QV_REAL(__open64_2);
    gate(path, true);
    return real(path, flags);
}
QV_UNCHECKED int openat(int dirfd, const char* path, int flags, ...) {
    QV_REAL(openat);
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    gateAt(dirfd, path, true);
    return real(dirfd, path, flags, mode);
}
QV_UNCHECKED int openat64(int dirfd, const char* path, int flags, ...) {
    QV_REAL(openat64);
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    gateAt(dirfd, path, true);
    return real(dirfd, path, flags, mode);
}
QV_UNCHECKED int __openat_2(int dirfd, const char* path, int flags) {
    QV_REAL(__openat_2);
    gateAt(dirfd, path, true);
    return real(dirfd, path, flags);
}
QV_UNCHECKED int __openat64_2(int dirfd, const char* path, int flags) {
    QV_REAL(__openat64_2);
    gateAt(dirfd, path, true);
    return real(dirfd, path, flags);
}
QV_UNCHECKED FILE* fopen(const char* path, const char* mode) {
    QV_REAL(fopen);
    gate(path, true);
    return real(path, mode);
}
QV_UNCHECKED FILE* fopen64(const char* path, const char* mode) {
    QV_REAL(fopen64);
    gate(path, true);
    return real(path, mode);
}
QV_UNCHECKED DIR* opendir(const char* path) {
    QV_REAL(opendir);
    gate(path, true);
    return real(path);
}
QV_UNCHECKED int access(const char* path, int mode) noexcept {
    QV_REAL(access);
    gate(path);
    return real(path, mode);
}
QV_UNCHECKED int faccessat(int dirfd, const char* path, int mode, int flags) noexcept {
    QV_REAL(faccessat);
    gateAt(dirfd, path);
    return real(dirfd, path, mode, flags);
}
QV_UNCHECKED int mkdir(const char* path, mode_t mode) noexcept {
    QV_REAL(mkdir);
    gate(path);
    return real(path, mode);
}
QV_UNCHECKED char* realpath(const char* path, char* resolved) noexcept {
    QV_REAL(realpath);
    gate(path);
    return real(path, resolved);
}
QV_UNCHECKED ssize_t readlink(const char* path, char* buf, size_t size) noexcept {
    QV_REAL(readlink);
    gate(path);
    return real(path, buf, size);
}
QV_UNCHECKED int rename(const char* from, const char* to) noexcept {
    QV_REAL(rename);
    // Either end in a stalled folder holds the rename. Off the main thread it counts once, since
    // the second gate finds the stall lifted; on the main thread both paths are recorded.
    gate(from);
    gate(to);
    return real(from, to);
}
QV_UNCHECKED int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags) noexcept {
    QV_REAL(renameat2);
    gateAt(fromfd, from);
    gateAt(tofd, to);
    return real(fromfd, from, tofd, to, flags);
}
QV_UNCHECKED int unlink(const char* path) noexcept {
    QV_REAL(unlink);
    gate(path);
    return real(path);
}
QV_UNCHECKED int fsync(int fd) {
    QV_REAL(fsync);
    gateFlush(fd);
    return real(fd);
}
QV_UNCHECKED int fdatasync(int fd) {
    QV_REAL(fdatasync);
    gateFlush(fd);
    return real(fd);
}

} // extern "C"

#undef QV_REAL
#undef QV_UNCHECKED

namespace qv::test {

namespace {
// The folders held up from now on, as `opensOnly` and `pace` say; the main thread's calls are only recorded.
Stall& arm(const std::vector<std::filesystem::path>& folders, bool opensOnly, std::chrono::milliseconds pace) {
    Stall& s = stall();
    {
        std::lock_guard lock(s.mutex);
        s.opensOnly = opensOnly;
        s.pace = pace;
        s.folders.clear();
        // Normalising removes dot segments but keeps a trailing slash, and inside expects a folder
        // without one.
        for (const auto& f : folders)
            s.folders.push_back(f.lexically_normal().string());
        s.stalled = true;
        s.guardLifted = false;
        // Whichever thread arms the stall is treated as the main thread.
        s.mainThread = std::this_thread::get_id();
        s.mainPaths.clear();
        s.stalledCalls = 0;
    }
    // Comes last, so no call enters the gate before the state is complete.
    setActive(true);
    return s;
}

// The waiting calls go on, and none waits from now on.
void liftStall() {
    Stall& s = stall();
    std::lock_guard lock(s.mutex);
    s.stalled = false;
    s.changed.notify_all();
}

int stalledCount() {
    std::lock_guard lock(stall().mutex);
    return stall().stalledCalls;
}
} // namespace

StalledFiles::StalledFiles(std::vector<std::filesystem::path> folders, Calls calls) {
    Stall& s = arm(folders, calls == Calls::opens, {});
    s.guard = std::thread([&s] {
        std::unique_lock lock(s.mutex);
        // True means the stall was lifted in time. Otherwise the guard lifts it and records that,
        // so the test can tell a timeout from its own lift.
        if (s.changed.wait_for(lock, kHangGuard, [&] { return !s.stalled; })) return;
        s.guardLifted = true;
        s.stalled = false;
        s.changed.notify_all();
    });
}

StalledFiles::~StalledFiles() {
    lift();
    Stall& s = stall();
    {
        std::unique_lock lock(s.mutex);
        // Held calls must have left the gate before the state can be armed again, or a new stall
        // could catch them once more.
        s.changed.wait(lock, [&] { return s.waiting == 0; });
    }
    // The lift has already woken the guard, so this returns soon. It must be joined before the
    // next StalledFiles assigns a new thread to the same handle.
    s.guard.join();
    setActive(false);
}

void StalledFiles::lift() { liftStall(); }

std::vector<std::string> StalledFiles::mainThreadPaths() const {
    std::lock_guard lock(stall().mutex);
    return stall().mainPaths;
}

int StalledFiles::stalledCalls() const { return stalledCount(); }

bool StalledFiles::waitForStalledCalls(int n, std::chrono::milliseconds within) const {
    Stall& s = stall();
    std::unique_lock lock(s.mutex);
    // Counts calls held since arming, not those waiting now, so it can still succeed after a lift.
    // False when the time runs out first.
    return s.changed.wait_for(lock, within, [&] { return s.stalledCalls >= n; });
}

bool StalledFiles::guardLifted() const {
    std::lock_guard lock(stall().mutex);
    return stall().guardLifted;
}

SlowFiles::SlowFiles(std::vector<std::filesystem::path> folders, std::chrono::milliseconds pace) {
    // At least one millisecond, because a pace of zero would select the full stall, and here no
    // guard thread would end it.
    arm(folders, false, std::max(pace, std::chrono::milliseconds(1)));
}

SlowFiles::~SlowFiles() {
    lift();
    setActive(false);
}

void SlowFiles::lift() { liftStall(); }

int SlowFiles::slowedFlushes() const { return stalledCount(); }

} // namespace qv::test
