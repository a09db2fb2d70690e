/*
 * Finds out which media files are there and playable without blocking the main thread. Paths are
 * grouped by the share they lie on, and each share has at most one job running, so a share that
 * hangs holds up only its own files. check queues paths and start hands them to a pool thread;
 * finished takes the answers, or late takes those in so far once the deadline passes. Both then
 * let settleRequests call back whoever has nothing left to wait for. Only the Job, under its
 * mutex, is shared between the threads.
 */
#include "store/media/MediaChecks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "engine/core/EngineClock.h"
#include "model/CueKind.h"
#include "platform/core/MountTable.h"
#include "platform/core/OffMainThread.h"
#include "store/core/MediaFiles.h"
#include "store/media/MediaIntegrity.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

MediaChecks::Probe probeMediaFiles() {
    // One search of the program's media folders for the whole job: a page of missing files walks them once.
    return [find = MediaIntegrity::resolverForOnePass()](const std::string& path) {
        MediaChecks::FileState state{isRegularFile(path), MediaIntegrity::unplayableReason(path)};
        if (state.regular) state.identity = fileIdentity(path);
        // Only an unplayable file is searched for elsewhere, and the file found must itself be
        // playable to count.
        if (state.unplayable)
            if (const auto found = find(path); found && *found != path)
                state.playsElsewhere = !MediaIntegrity::unplayableReason(*found);
        return state;
    };
}

} // namespace

/// One share's look-ups, shared with the pool thread that makes them.
struct MediaChecks::Job {
    // Filled before the pool thread starts and only read after that, so it needs no lock; at and
    // answers change during the job and do.
    std::vector<std::string> paths;
    std::mutex mutex;
    std::string at; // the path being asked about now
    std::vector<std::pair<std::string, FileState>> answers;
    // Lets a job be taken from twice: if 3 of 10 answers are in at the deadline, late takes those
    // and finished takes the other 7.
    std::size_t taken = 0; // answers the main thread has taken
};

/// One caller of check waiting for its shares.
struct MediaChecks::Request {
    // The serial tells the running job of a share from the one that will follow it.
    std::set<std::pair<std::string, std::uint64_t>> waiting; // share and the serial of the job it waits for
    std::function<void()> then;
    engine::WorkItemPtr deadline;
};

MediaChecks::MediaChecks(QObject* owner, engine::EngineClock& clock, ProbeMaker probe)
    : owner_(owner), clock_(clock), probe_(probe ? std::move(probe) : ProbeMaker(probeMediaFiles)) {}

MediaChecks::~MediaChecks() = default;

std::optional<MediaChecks::FileState> MediaChecks::known(const std::string& path) const {
    const auto it = known_.find(path);
    if (it == known_.end()) return std::nullopt;
    return it->second;
}

// A file not yet asked about is not missing: only an answer that says unplayable counts.
bool MediaChecks::missing(const SoundButton& pad) const {
    if (!carriesMedia(pad.kind) || !pad.filePath || pad.filePath->empty()) return false;
    const auto state = known(*pad.filePath);
    return state && state->unplayable.has_value();
}

// True while an awaited path has no answer, or when its share is not answering. An earlier answer
// settles it, even if the share has since stopped answering.
bool MediaChecks::notKnown(const SoundButton& pad) const {
    if (!carriesMedia(pad.kind) || !pad.filePath || pad.filePath->empty() || known_.count(*pad.filePath)) return false;
    if (awaited_.count(*pad.filePath)) return true;
    const bool anyNotAnswering =
        std::any_of(shares_.begin(), shares_.end(), [](const auto& s) { return s.second.notAnswering; });
    // Spares the mount table look-up below, which shareOf makes on each call, in the usual case.
    if (!anyNotAnswering) return false;
    const auto it = shares_.find(shareOf(*pad.filePath));
    return it != shares_.end() && it->second.notAnswering;
}

void MediaChecks::awaitAnswers(const std::vector<std::string>& paths) {
    // Marked before the check; take() removes each path as its answer comes in.
    awaited_.insert(paths.begin(), paths.end());
    check(paths);
}

namespace {
// Keeps the first of each path, so the list follows the order of the pads without repeats.
void addPath(const SoundButton& pad, std::vector<std::string>& out, std::unordered_set<std::string>& seen) {
    if (carriesMedia(pad.kind) && pad.filePath && !pad.filePath->empty() && seen.insert(*pad.filePath).second)
        out.push_back(*pad.filePath);
}
} // namespace

std::vector<std::string> MediaChecks::padPaths(const std::vector<SoundButton>& pads) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const auto& pad : pads)
        addPath(pad, out, seen);
    return out;
}

std::vector<std::string> MediaChecks::padPaths(const ShowSet& show) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    show.forEachListedButton(
        [&](const std::string&, const std::string&, const SoundButton& b) { addPath(b, out, seen); });
    return out;
}

// The returned function holds this, so it must not be called after the MediaChecks is gone. It
// gives nothing for a path without an answer, which differs from false.
MediaIntegrityPlayable MediaChecks::playable() const {
    return [this](const std::string& stored) -> std::optional<bool> {
        const auto state = known(stored);
        if (!state) return std::nullopt;
        return !state->unplayable || state->playsElsewhere;
    };
}

std::string MediaChecks::shareOf(const std::string& path) { return shareIn(path, mountPoints()); }

void MediaChecks::check(const std::vector<std::string>& paths, std::function<void()> then) {
    auto request = std::make_shared<Request>();
    request->then = std::move(then);
    const auto mounts = mountPoints();
    // The files of one folder lie on one share, and a show lists a folder's files together: a path in the
    // folder of the one before is not looked up again.
    std::map<std::string, std::vector<std::string>> byShare;
    std::string_view lastFolder;
    std::vector<std::string>* lastGroup = nullptr;
    for (const auto& p : paths) {
        // For "/a/b/x.wav" this is "/a/b". Without a slash rfind gives npos, and min turns that
        // into the whole path. The view points into paths, which outlives the loop.
        const std::string_view folder = std::string_view(p).substr(0, std::min(p.rfind('/'), p.size()));
        if (!lastGroup || folder != lastFolder) {
            // The pointer stays good while other shares are added, because a std::map does not
            // move its elements.
            lastGroup = &byShare[shareIn(p, mounts)];
            lastFolder = folder;
        }
        lastGroup->push_back(p);
    }
    for (auto& [name, group] : byShare) {
        Share& share = shares_[name];
        // The queue is a set, so a path asked for several times before the next job starts is
        // probed once in it.
        if (share.queued.empty()) {
            share.queued = std::unordered_set<std::string>(std::make_move_iterator(group.begin()),
                                                           std::make_move_iterator(group.end()));
        } else {
            for (auto& p : group)
                share.queued.insert(std::move(p));
        }
        if (share.notAnswering) continue; // asked again once its late answer is in; nobody waits for it
        if (share.running) {
            // The running job's paths are already fixed, so these go into the next one. With
            // serial 4 running, the request waits for 5, the number that start() gives when
            // finished() calls it.
            request->waiting.emplace(name, share.serial + 1);
            continue;
        }
        start(name);
        // Read after start(), which has just raised the serial to that of the new job.
        request->waiting.emplace(name, share.serial);
    }
    if (!request->then) return;
    // The request owns its timer, so a shared pointer held in the timer's callback would keep both
    // alive in a circle.
    std::weak_ptr<Request> weak = request;
    request->deadline = clock_.after(double(kDeadline.count()) / 1000.0, [this, weak] {
        // At the deadline the request stops waiting for its shares, and settleRequests then calls
        // it back with what is known.
        if (const auto r = weak.lock()) r->waiting.clear();
        settleRequests();
    });
    requests_.push_back(std::move(request));
    // Nothing to wait for (every share counted as not answering): the answer is what is known, next turn.
    QMetaObject::invokeMethod(
        owner_, [this] { settleRequests(); }, Qt::QueuedConnection);
}

// Callers make sure that no job is running for the share. Takes the whole queue, leaving it empty
// for paths that come in meanwhile.
void MediaChecks::start(const std::string& name) {
    Share& share = shares_[name];
    auto job = std::make_shared<Job>();
    job->paths.reserve(share.queued.size());
    // Set elements are const, so extract is what allows the string to be moved out instead of
    // copied.
    while (!share.queued.empty())
        job->paths.push_back(std::move(share.queued.extract(share.queued.begin()).value()));
    share.running = job;
    ++share.serial;
    // The job goes along so that late() can tell whether it is still the one running.
    share.deadline = clock_.after(double(kDeadline.count()) / 1000.0, [this, name, job] { late(name, job); });
    offMainThread(
        owner_,
        [job, make = probe_] {
            // Made on the pool thread and once per job, so whatever the maker sets up is shared by
            // all of the job's paths.
            const Probe probe = make();
            for (const auto& path : job->paths) {
                {
                    std::lock_guard lock(job->mutex);
                    job->at = path;
                }
                // Called without the lock: the probe may hang on a dead share, and the main thread
                // must still be able to read at and take the answers given so far.
                FileState state = probe(path);
                std::lock_guard lock(job->mutex);
                job->answers.emplace_back(path, std::move(state));
            }
        },
        [this, name, job] { finished(name, job); });
}

void MediaChecks::take(Job& job, std::vector<std::string>& changed) {
    std::lock_guard lock(job.mutex);
    for (; job.taken < job.answers.size(); ++job.taken) {
        const auto& [path, state] = job.answers[job.taken];
        awaited_.erase(path);
        auto [it, added] = known_.try_emplace(path, state);
        if (added) continue;
        // A change is reported only when both the old and the new identity are known and differ. A
        // first answer, or a file that could not be identified, reports none.
        if (it->second.identity && state.identity && !(*it->second.identity == *state.identity))
            changed.push_back(path);
        it->second = state;
    }
}

void MediaChecks::sayChanged(const std::vector<std::string>& changed) {
    if (onFileChanged)
        for (const auto& path : changed)
            onFileChanged(path);
}

void MediaChecks::finished(const std::string& name, const std::shared_ptr<Job>& job) {
    Share& share = shares_[name];
    // Ignores a job that is no longer the share's current one.
    if (share.running != job) return;
    std::vector<std::string> changed;
    take(*job, changed);
    // Kept now, because start() below raises the share's serial for the next job.
    const std::uint64_t serial = share.serial;
    share.running.reset();
    share.deadline.reset();
    const bool wasNotAnswering = share.notAnswering;
    // Cleared before the next start, as late() does nothing for a share already marked.
    share.notAnswering = false;
    for (const auto& r : requests_)
        r->waiting.erase({name, serial});
    // Also picks up the paths queued while the share was not answering, which check() left without
    // a job.
    if (!share.queued.empty()) start(name);
    if (wasNotAnswering && onNotAnsweringChanged) onNotAnsweringChanged();
    sayChanged(changed);
    if (onChecked) onChecked();
    settleRequests();
}

// Runs at the deadline of a job still going. The job stays in running, so no second one is started
// on a share that hangs; its finished() brings the remaining answers and clears the mark.
void MediaChecks::late(const std::string& name, const std::shared_ptr<Job>& job) {
    Share& share = shares_[name];
    if (share.running != job || share.notAnswering) return;
    std::vector<std::string> changed;
    take(*job, changed);
    share.notAnswering = true;
    // Nobody waits for it any more: those who asked take what is known.
    for (const auto& r : requests_)
        for (auto it = r->waiting.begin(); it != r->waiting.end();)
            it = it->first == name ? r->waiting.erase(it) : std::next(it);
    if (onNotAnsweringChanged) onNotAnsweringChanged();
    sayChanged(changed);
    if (onChecked) onChecked();
    settleRequests();
}

void MediaChecks::settleRequests() {
    // A `then` may ask again: the ready ones are taken out first.
    std::vector<std::shared_ptr<Request>> ready;
    // Requests are taken off the list before any callback runs, because a callback that calls
    // check() adds to requests_ and would upset the loop.
    std::erase_if(requests_, [&](const std::shared_ptr<Request>& r) {
        if (!r->waiting.empty()) return false;
        ready.push_back(r);
        return true;
    });
    for (const auto& r : ready) {
        // Drops the timer first, since the request is now settled.
        r->deadline.reset();
        if (r->then) r->then();
    }
}

std::vector<std::string> MediaChecks::notAnswering() const {
    std::vector<std::string> out;
    for (const auto& [name, share] : shares_) {
        if (!share.notAnswering || !share.running) continue;
        std::lock_guard lock(share.running->mutex);
        // at is empty until the pool thread reaches the first path; the share's name stands in for
        // it then.
        const fs::path at(share.running->at.empty() ? name : share.running->at);
        out.push_back(at.has_parent_path() ? at.parent_path().string() : at.string());
    }
    return out;
}

std::string MediaChecks::notAnsweringText() const {
    const auto folders = notAnswering();
    if (folders.empty()) return {};
    std::string text = "Media in " + folders.front();
    // With three places the text names the first and adds "and 2 other place(s)".
    if (folders.size() > 1) text += " and " + std::to_string(folders.size() - 1) + " other place(s)";
    return text + " not answering";
}

void MediaChecks::waitForChecks() { waitWhileRunning(false); }

void MediaChecks::waitForLateAnswers() { waitWhileRunning(true); }

void MediaChecks::waitWhileRunning(bool lateToo) {
    const QDeadlineTimer guard(20000); // a hang guard: a probe that never returns must not hang a test
    // Without lateToo, a share already marked as not answering does not count as busy, so
    // waitForChecks returns although its job still runs.
    const auto busy = [this, lateToo] {
        return std::any_of(shares_.begin(), shares_.end(), [lateToo](const auto& s) {
            return s.second.running && (lateToo || !s.second.notAnswering);
        });
    };
    while (busy() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents(); // the requests settled by the last answer
}

} // namespace qv
