#pragma once
// What is known of the pads' media files (there and playable, or not) without the main thread asking the
// disk: the look-ups run on the detached pool, one job per share (the mount a file lies on), and the
// main thread keeps the answers as they came. A share whose look-up has not come back within kDeadline
// (a network mount or a disk that stopped answering) is counted as not answering: its files keep their
// last known state, it is not asked again until its late answer comes, and asking about it returns at
// once. A show of thousands of pads on a share that hangs costs the main thread nothing.
//
// Threads: main thread; the probes run on pool threads.
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/ShowSet.h"
#include "model/SoundButton.h"
#include "platform/core/FileIdentity.h"
#include "store/core/EngineFwd.h"

namespace qv {

/// MediaIntegrity::PlayableLookup, named here without its header.
using MediaIntegrityPlayable = std::function<std::optional<bool>(const std::string& storedPath)>;

class MediaChecks {
public:
    /// How long a share may take to answer before it counts as not answering.
    static constexpr std::chrono::milliseconds kDeadline{2000};

    /// What a look-up found at a path.
    struct FileState {
        bool regular = false;                  // a regular file is there (links followed)
        std::optional<std::string> unplayable; // why it cannot be played; nothing when it looks playable
        /// It cannot be played, but a playable file of its name is where the program keeps media (the stock
        /// pack, the library copies: MediaIntegrity::resolvedPath), so the pad is not counted as missing.
        bool playsElsewhere = false;
        /// Of the regular file found: a new one at the same path (re-rendered, replaced) differs.
        std::optional<FileIdentity> identity;
        friend bool operator==(const FileState&, const FileState&) = default;
    };
    /// Asks the disk about one path; runs on a pool thread. A new one is made for each look-up job.
    using Probe = std::function<FileState(const std::string& path)>;
    using ProbeMaker = std::function<Probe()>;

    /// `owner` receives the answers (none once it is gone); `clock` times the deadline; `probe` makes what
    /// each look-up job asks (none: a media file's state, see FileState).
    MediaChecks(QObject* owner, engine::EngineClock& clock, ProbeMaker probe = {});
    ~MediaChecks();
    MediaChecks(const MediaChecks&) = delete;
    MediaChecks& operator=(const MediaChecks&) = delete;

    /// The last answer about `path`, or nothing when it was never asked about or has not answered yet.
    std::optional<FileState> known(const std::string& path) const;
    /// The board's warning for a sound or video pad with a path, from the last answer about its file: it
    /// is missing or cannot be played. Never asked, or not answered yet: no warning.
    bool missing(const SoundButton& pad) const;
    /// A sound or video pad whose file is not known yet because its disk has not answered: a path the
    /// open could not ask about (awaitAnswers), or one on a share counted as not answering, with no answer.
    bool notKnown(const SoundButton& pad) const;
    /// Paths whose disk did not answer elsewhere (an open): not known until their answer comes, and asked.
    void awaitAnswers(const std::vector<std::string>& paths);

    /// Asks about `paths` off the main thread. `then` runs on the main thread once every share asked has
    /// answered, or when kDeadline has passed: with what is known then. Paths on a share counted as not
    /// answering are not asked again (they are once its late answer is in); `then` does not wait for them.
    void check(const std::vector<std::string>& paths, std::function<void()> then = {});
    /// The sound and video pads' paths of one page, each once.
    static std::vector<std::string> padPaths(const std::vector<SoundButton>& pads);
    /// The same for every pad of a show, read in place.
    static std::vector<std::string> padPaths(const ShowSet& show);

    /// What MediaIntegrity::missingItems needs to list the missing pads from these answers: whether a
    /// stored path's file plays (here or where the program keeps media); nothing when not known.
    MediaIntegrityPlayable playable() const;

    /// The shares that did not answer within the deadline, each as the folder of the file it was asked
    /// about ("/mnt/nas/Show/Sounds"), until their answer comes.
    std::vector<std::string> notAnswering() const;
    /// The text the status line says for them: "Media in /mnt/nas/Show not answering" and, for several,
    /// the first with a count. Empty when every share answers.
    std::string notAnsweringText() const;

    /// Called on the main thread when answers came in (`checked`) and when the set of shares not
    /// answering changed.
    std::function<void()> onChecked;
    std::function<void()> onNotAnsweringChanged;
    /// Called on the main thread for a path whose file was found before and is another file now.
    std::function<void(const std::string& path)> onFileChanged;

    /// The mount point a path lies on (the longest one that holds it), from the kernel's mount table.
    static std::string shareOf(const std::string& path);
    /// Tests: what every look-up asks (by default: regular, and why it cannot be played).
    void setProbeForTesting(Probe probe) {
        probe_ = [probe = std::move(probe)] { return probe; };
    }
    /// Blocks until every look-up asked for has come back and its answer is in (tests, benchmarks); a
    /// share counted as not answering is not waited for.
    void waitForChecks();
    /// The same, waiting for the late answers of shares counted as not answering too (tests, once the disk
    /// answers again).
    void waitForLateAnswers();

private:
    void waitWhileRunning(bool lateToo);
    struct Job;
    struct Request;
    struct Share {
        std::shared_ptr<Job> running;
        std::uint64_t serial = 0;     // of the job running or last run
        std::unordered_set<std::string> queued; // asked while one ran: the next job's paths
        engine::WorkItemPtr deadline;
        bool notAnswering = false;
    };
    void start(const std::string& share);
    void finished(const std::string& share, const std::shared_ptr<Job>& job);
    void late(const std::string& share, const std::shared_ptr<Job>& job);
    /// Takes the job's new answers in; the paths whose file changed are added to `changed`.
    void take(Job& job, std::vector<std::string>& changed);
    void sayChanged(const std::vector<std::string>& changed);
    void settleRequests();

    QObject* owner_;
    engine::EngineClock& clock_;
    ProbeMaker probe_;
    std::unordered_map<std::string, FileState> known_;
    std::unordered_set<std::string> awaited_;
    std::map<std::string, Share> shares_;
    std::vector<std::shared_ptr<Request>> requests_;
};

} // namespace qv
