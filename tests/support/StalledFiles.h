#pragma once
// A disk that stops answering, played at the file layer as a stalling FUSE mount would: while a
// StalledFiles lives, every file call (stat, open, opendir, access, mkdir, rename …) of a path inside
// one of its folders waits until the stall is lifted, on every thread but the main one. The main
// thread's calls there go through unstalled and are recorded, so a test checks that the main thread
// asked nothing of the disk that stopped answering without hanging when it did. The test executable
// interposes the C library's file calls (StalledFiles.cpp), so calls made inside shared libraries (the
// C++ runtime's filesystem, Qt, libsndfile, FFmpeg) wait as well as our own.
//
// A hang guard lifts the stall after 30 s, so a test whose main thread waits on a stalled worker (a lock
// it holds, a join) fails on what it did not see in time instead of hanging.
//
// Threads: construct, lift and destroy on the main thread; one at a time.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

class StalledFiles {
public:
    /// What waits: every call, or only the opening of files and folders (a disk whose reads stall while its
    /// metadata is cached).
    enum class Calls { all, opens };
    explicit StalledFiles(std::vector<std::filesystem::path> folders, Calls calls = Calls::all);
    /// Lifts the stall and waits until no call waits on it any more.
    ~StalledFiles();
    StalledFiles(const StalledFiles&) = delete;
    StalledFiles& operator=(const StalledFiles&) = delete;

    /// The disk answers again: the waiting calls go on.
    void lift();
    /// The paths the main thread asked about inside the folders while they were stalled, in order.
    std::vector<std::string> mainThreadPaths() const;
    /// Calls of other threads that reached the stalled folders (waiting now or let go since).
    int stalledCalls() const;
    /// Blocks until at least `n` calls of other threads have reached the stall, at most `within`.
    bool waitForStalledCalls(int n, std::chrono::milliseconds within = std::chrono::seconds(20)) const;
    /// True when the hang guard had to lift the stall.
    bool guardLifted() const;
};

/// A disk slow to write, played the same way: while a SlowFiles lives, every flush (fsync, fdatasync) of a
/// file inside its folders by a thread other than the main one waits `pace`, or until the disk is lifted,
/// then goes on. A copy of many files, or a long write, is then still under way for as long as a test needs,
/// whatever the machine, holding its partial file. One StalledFiles or SlowFiles at a time.
class SlowFiles {
public:
    SlowFiles(std::vector<std::filesystem::path> folders, std::chrono::milliseconds pace);
    ~SlowFiles();
    SlowFiles(const SlowFiles&) = delete;
    SlowFiles& operator=(const SlowFiles&) = delete;
    /// The flushes that were slowed so far.
    int slowedFlushes() const;
    /// The disk writes at full speed again: the flushes waiting go on at once.
    void lift();
};

} // namespace qv::test
