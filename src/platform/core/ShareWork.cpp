/*
 * Runs jobs on detached threads grouped by share name, with one waiting line for each share. A
 * post starts a thread when the share's limits allow and otherwise puts the job in the line; a
 * thread that ends a job takes the first waiting one, or ends when there is none it may start. One
 * mutex guards the lines and counts of all shares, and it is not held while a job runs.
 */
#include "platform/core/ShareWork.h"

#include <pthread.h>

#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/core/MountTable.h"

namespace qv {

namespace {

struct Job {
    std::function<void()> run;
    int priority = 0;
};

struct Share {
    std::deque<Job> jobs; // highest priority first
    int threads = 0;
    // Also counted in threads: two background jobs and one urgent give threads 3, background 2.
    int background = 0; // threads running work below kUrgent
};

struct Lines {
    std::mutex mutex;
    std::unordered_map<std::string, Share> shares;
};

// Never destroyed: threads let go at quitting still take their next job from here.
Lines& lines() {
    static Lines* const l = new Lines;
    return *l;
}

bool urgent(const Job& job) { return job.priority >= ShareWork::kUrgent; }

bool mayStart(const Share& share, const Job& job) {
    return share.threads < ShareWork::kThreadsPerShare &&
           (urgent(job) || share.background < ShareWork::kBackgroundThreads);
}

void claim(Share& share, const Job& job) {
    ++share.threads;
    if (!urgent(job)) ++share.background;
}

void release(Share& share, const Job& job) {
    --share.threads;
    if (!urgent(job)) --share.background;
}

void work(std::string name, Job job) {
    Lines& l = lines();
    for (;;) {
        // An exception that left the thread's function would end the whole process.
        try {
            job.run();
        } catch (...) {
        }
        job.run = nullptr; // what the job holds goes before the next begins
        std::lock_guard lock(l.mutex);
        // The entry is still there: this thread stays counted until release, and an entry is
        // erased only at zero threads.
        Share& share = l.shares[name];
        release(share, job);
        // The line is in priority order: when its first cannot start here, nothing behind it can.
        if (share.jobs.empty() || !mayStart(share, share.jobs.front())) {
            if (share.threads == 0 && share.jobs.empty()) l.shares.erase(name);
            return;
        }
        job = std::move(share.jobs.front());
        share.jobs.pop_front();
        claim(share, job);
    }
}

} // namespace

std::string ShareWork::shareFor(const std::string& path) { return shareOf(path); }

void ShareWork::post(const std::string& path, std::function<void()> run, int priority) {
    postOnShare(shareFor(path), std::move(run), priority);
}

void ShareWork::postOnShare(const std::string& name, std::function<void()> run, int priority) {
    Lines& l = lines();
    Job job{std::move(run), priority};
    std::lock_guard lock(l.mutex);
    Share& share = l.shares[name];
    // A new job can start past a waiting one only if it is urgent and the line's first is not,
    // held back by the background limit.
    if (!mayStart(share, job)) {
        auto at = share.jobs.end();
        while (at != share.jobs.begin() && std::prev(at)->priority < priority)
            --at;
        share.jobs.insert(at, std::move(job));
        return;
    }
    claim(share, job);
    std::thread thread(work, name, std::move(job));
    // Named before detach, after which the handle is no longer valid.
    pthread_setname_np(thread.native_handle(), "qv.share");
    thread.detach();
}

int ShareWork::threadsOf(const std::string& share) {
    Lines& l = lines();
    std::lock_guard lock(l.mutex);
    const auto it = l.shares.find(share);
    return it == l.shares.end() ? 0 : it->second.threads;
}

int ShareWork::allThreads() {
    Lines& l = lines();
    std::lock_guard lock(l.mutex);
    int threads = 0;
    for (const auto& [name, share] : l.shares)
        threads += share.threads;
    return threads;
}

} // namespace qv
