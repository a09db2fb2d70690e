#pragma once
// The library's file-system half: walking the roots for audio files (their tracks and fingerprints),
// the cheap fingerprint walk the folder poll compares, and carrying track ids and durations over from
// the index a scan replaces. Pure functions of their arguments; the walks may run on any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/core/PlaybackServices.h"

namespace qv::library {

/// A file's length in seconds (0 when it cannot be read), from the regular file of `size` bytes at `path`
/// that the scan has open for reading as `fd` (read it with pread only; the scan closes it). Called off
/// the main thread, from several threads at once.
using DurationReader = std::function<double(const std::string& path, int fd, std::int64_t size)>;

/// What the poll compares of a file: its modification time and size.
struct FileStamp {
    double modified = 0; // seconds since 1970
    std::int64_t size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// File path to its stamp at the last scan. Only ever looked up, so a hash map: the scan fills it on one
/// thread while the pool reads, and a sorted map cost it milliseconds.
using Fingerprints = std::unordered_map<std::string, FileStamp>;

/// Moved on by a walk at every entry it lists and every file it reads: how a watcher tells a walk that is
/// slow from one blocked in the file system.
using WalkProgress = std::atomic<std::uint64_t>;

struct ScanResult {
    std::vector<LibraryTrack> tracks; // in root order, each root's files in natural path order
    Fingerprints fingerprints;
    std::vector<std::string> unreadableRoots; // names of roots that could not be read (gone, no rights)
    std::vector<Uuid> unreadableRootIds;      // and their ids, in the same order
};

/// Walks every root (hidden names skipped, folder links not followed) and lists its audio files as new
/// tracks with fresh ids, reading each file's duration with `duration` (on threads of the detached pool
/// beside the walk).
ScanResult scanRoots(const std::vector<LibraryRoot>& roots, const DurationReader& duration,
                     WalkProgress* progress = nullptr);

/// Whether the audio files under `roots` differ from what the last scan saw (`seen`, which may hold files
/// of other roots too): a file added, gone, or with another time or size. Opens no file and builds no
/// map: the folder poll's question.
bool fingerprintsDiffer(const std::vector<LibraryRoot>& roots, const Fingerprints& seen,
                        WalkProgress* progress = nullptr);

/// The file's path below its root ("Live/Intro.wav"), compared component by component; the file name
/// when the file does not lie below the root.
std::string relativePathBelow(const std::filesystem::path& file, const std::filesystem::path& root);
/// The name of the folder holding the file; empty when that folder is the root itself.
std::string folderName(const std::filesystem::path& file, const std::filesystem::path& root);

/// Gives each fresh track the id of the earlier track at its path (of the same root when there is one),
/// and the earlier duration when the fresh one is unknown.
void carryOver(std::vector<LibraryTrack>& fresh, const std::vector<LibraryTrack>& earlier);

} // namespace qv::library
