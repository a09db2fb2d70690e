#pragma once
// MediaLibraryService: the media library's one live object. It keeps the library folders (roots) and the
// index of their audio files (tracks) in "media-library.json", scans the roots off the main thread, hears
// of changes under the watched roots from the kernel (FolderWatch) and answers relinking and the browser's
// queries. A change heard is looked at as the poll looks (directory entries, sizes and times against the
// last scan) once the folder has been quiet a moment, and a scan follows when they differ. A watched root
// the kernel cannot watch (a network share, or past the watch limit) is polled that way, slowly. The store
// reaches the service through PlaybackLibrary; views are given the service itself and redraw from its
// change signals.
//
// A root whose walk makes no progress for the answer bound (a network mount that stopped answering) is
// marked not answering: the scan or poll goes on with the other roots, its tracks leave the index, and
// later scans pass it over until its blocked walk has come back.
//
// Threads: main thread only. Walks and duration reads run on the detached pool (RootWalks), one root
// each, on copies of the roots, and hand their results back through queued calls; a result that comes
// back after the service is gone is dropped, and nothing waits for a walk that does not come back. The
// snapshot file is written on a worker of its own (SnapshotFile).
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "library/FolderAccess.h"
#include "library/FolderWatch.h"
#include "library/LibraryQueries.h"
#include "library/LibraryScan.h"
#include "library/RootWalks.h"
#include "library/SnapshotFile.h"
#include "platform/core/Date.h"
#include "store/core/PlaybackServices.h"

namespace qv::library {

struct MediaLibraryOptions {
    /// Reads a file's length; the program gives the engine's container-only reader.
    DurationReader duration;
    /// Bookmarks and scoped access; the plain (Linux) layer when not given.
    std::shared_ptr<FolderAccess> access;
    /// Where the snapshot lives; "media-library.json" in the application-support folder when empty.
    std::filesystem::path snapshotFile;
    /// The period of the poll of watched roots the kernel cannot watch; 0: the service neither polls nor
    /// watches on its own (a test then polls by hand with `pollIfNeeded`).
    int pollIntervalMs = 60000;
    /// How long a watched folder must stay quiet after a change before it is looked at; a burst of changes
    /// (a folder copied in) is looked at every `quietMaxMs` at the most while it goes on.
    int quietMs = 750;
    int quietMaxMs = 5000;
    /// Scan every root once the event loop runs after construction.
    bool startupScan = true;
    /// How long a root's walk may go without listing an entry or reading a file before the root is
    /// counted as not answering.
    int answerBoundMs = 10000;
};

class MediaLibraryService final : public QObject, public PlaybackLibrary {
    Q_OBJECT
public:
    explicit MediaLibraryService(MediaLibraryOptions options = {}, QObject* parent = nullptr);
    ~MediaLibraryService() override;

    // ---- PlaybackLibrary
    LibraryRoot addRoot(const std::filesystem::path& folder, bool watch) override;
    void scanAll(const std::string& reason, std::function<void()> done = {}) override;
    std::vector<std::filesystem::path> roots() const override;
    std::vector<LibraryTrack> tracks() const override { return *tracks_; }
    int relink(ShowSet& show, const FileThere& isThere) override;
    std::vector<LibraryRoot> rootRecords() const override { return roots_; }
    void removeRoot(const Uuid& id) override;
    void setWatch(const Uuid& id, bool on) override;
    std::string status() const override { return status_; }
    bool isScanning() const override { return scanning_; }

    const std::vector<LibraryTrack>& trackList() const { return *tracks_; }
    /// False for a root whose last walk did not answer within the bound.
    bool isAnswering(const Uuid& root) const { return !notAnswering_.count(root); }
    /// False for a root the last scan could not open (gone, or no rights to it).
    bool isReadable(const Uuid& root) const { return !unreadable_.count(root); }
    std::optional<Date> lastScan() const { return lastScan_; }
    const std::filesystem::path& snapshotFile() const;
    /// Blocks until the snapshot file holds the library as it now stands (tests, and quit).
    void waitForWrites();

    /// The browser's search text.
    const std::string& searchQuery() const { return searchQuery_; }
    void setSearchQuery(const std::string& query);
    /// The tracks matching the search text, sorted; computed on every call.
    std::vector<LibraryTrack> filteredTracks() const { return filterTracks(*tracks_, searchQuery_); }
    std::vector<FolderGroup> folderGroups() const { return groupByFolder(filteredTracks()); }

    /// One poll of the watched roots: when their audio files differ from what the last scan saw, a scan
    /// with the reason "folder change" follows. `done` runs on the main thread when the poll (and that
    /// scan) are over. Tests call it by hand.
    void pollIfNeeded(std::function<void()> done = {});
    /// Whether the kernel watches `root` for changes (else the slow poll looks at it, when it is watched).
    bool isKernelWatched(const Uuid& root) const;

signals:
    void rootsChanged();
    void tracksChanged();
    void statusChanged();
    void scanningChanged();
    void searchQueryChanged();

private:
    void load();
    void persist();
    void setStatus(std::string text);
    void startAccess(const LibraryRoot& root);
    // What a scan hands the main thread: tracks with their ids carried over, and the poll's fingerprints,
    // made on the scan's thread and shared, so that publishing copies nothing.
    using SharedTracks = std::shared_ptr<const std::vector<LibraryTrack>>;
    struct ScanOutcome {
        SharedTracks tracks;
        std::shared_ptr<const Fingerprints> fingerprints;
        std::vector<std::string> unreadableRoots;
        std::vector<Uuid> unreadableRootIds;
        std::vector<Uuid> roots; // the roots scanned
    };
    void publishScan(const std::string& reason, ScanOutcome outcome, std::vector<Uuid> notAnswering);
    /// Polls these roots (watched, not blocked) as pollIfNeeded polls all watched ones.
    void pollRoots(std::vector<LibraryRoot> roots, std::function<void()> done);
    /// The kernel watches the watched roots, and no others.
    void updateWatches();
    /// A change heard under `root`: looked at once its folders are quiet.
    void heardChange(const Uuid& root);
    void lookAtHeardChanges();
    void finishWaiters();
    /// Roots whose given-up walk is still blocked are passed over; one that came back is walked again.
    bool stillBlocked(const Uuid& root);
    /// Marks the roots; true when the marks changed.
    bool markNotAnswering(std::unordered_set<Uuid> roots);
    /// " · not answering: NAS, Archive", or nothing.
    std::string notAnsweringNote() const;

    MediaLibraryOptions options_;
    std::unique_ptr<SnapshotFile> snapshot_;
    std::vector<LibraryRoot> roots_;
    SharedTracks tracks_ = std::make_shared<const std::vector<LibraryTrack>>();
    std::optional<Date> lastScan_;
    bool scanning_ = false;
    bool polling_ = false;
    std::string status_ = "No library folders yet";
    std::string searchQuery_;
    std::unordered_map<Uuid, std::filesystem::path> access_;
    QTimer pollTimer_;
    std::unique_ptr<FolderWatch> folderWatch_;
    std::unordered_set<Uuid> heard_; // roots changes were heard under, not looked at yet
    QTimer quietTimer_;
    std::int64_t firstHeardMs_ = 0;
    std::shared_ptr<const Fingerprints> lastFingerprint_ = std::make_shared<const Fingerprints>();
    std::vector<std::function<void()>> scanWaiters_;
    std::vector<LibraryRoot> scanningRoots_;    // the roots the running scan walks
    std::optional<std::string> followUpReason_; // a scan asked for after the roots changed under a running one
    std::vector<std::function<void()>> followUpWaiters_;
    /// Where an unreadable snapshot file went: added to the status until a scan has reported with it.
    std::string asideNotice_;
    std::unordered_set<Uuid> notAnswering_;
    std::unordered_set<Uuid> unreadable_;
    /// The walks given up, still blocked in the file system when last looked at.
    std::unordered_map<Uuid, std::shared_ptr<const RootWalks::Walk>> blocked_;
};

} // namespace qv::library
