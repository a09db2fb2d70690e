#pragma once
// Work on one file, run on threads of the share (mount point) the file lies on, so a share that stopped
// answering holds up only the work on its own files. Each share has its own threads, made as work comes
// and ended when none is left: at most kThreadsPerShare at once, of which at most kBackgroundThreads run
// work below kUrgent (read-ahead, peaks, probes). Urgent work (what an operator waits for: a fire's read)
// always finds a thread unless the share's every thread is taken. A share that hangs so keeps at most
// kThreadsPerShare threads stuck in the kernel, whatever is asked of it; the rest waits in its line.
//
// Quitting never waits for the threads: they are let go, and end with their job or with the process.
// A job holds copies of what it reads (or shared pointers), never the object that posted it.
//
// Threads: post from any thread; jobs run on the share's threads.
#include <functional>
#include <string>

namespace qv {

class ShareWork {
public:
    static constexpr int kThreadsPerShare = 6;
    static constexpr int kBackgroundThreads = 2;
    /// Work at or above this priority is urgent.
    static constexpr int kUrgent = 100;

    /// Runs `job` on a thread of `path`'s share, the higher priority first and in posting order within
    /// one. A job that throws ends quietly.
    static void post(const std::string& path, std::function<void()> job, int priority = 0);
    /// The same on the share `shareFor` named (no look at the mount table).
    static void postOnShare(const std::string& share, std::function<void()> job, int priority = 0);
    /// The share `post` puts `path`'s work on (tests).
    static std::string shareFor(const std::string& path);
    /// Threads the share has now, running or about to (tests).
    static int threadsOf(const std::string& share);
    /// Threads of every share now: 0 once all posted work has run (tests).
    static int allThreads();
};

} // namespace qv
