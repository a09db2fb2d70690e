// The library path rule and the library copy.
#include "store/media/LibraryPaths.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/core/RegularFile.h"
#include "platform/core/StalePartialFiles.h"
#include "store/core/MediaFiles.h"
#include "store/persistence/PersistenceFiles.h"

namespace fs = std::filesystem;

namespace qv::media {

namespace {

// Canonical as far as the path exists, then lexically normal; never throws.
fs::path canonicalish(const fs::path& p) {
    std::error_code ec;
    // Resolves links where the path exists and keeps the rest as text, so a file not yet there can
    // still be compared. On an error only the text is made absolute and normal.
    fs::path out = fs::weakly_canonical(p, ec);
    if (ec) out = fs::absolute(p, ec).lexically_normal();
    return out.lexically_normal();
}

} // namespace

bool isInsideFolder(const fs::path& path, const fs::path& folder) {
    // An empty root must match nothing, rather than be resolved to some real folder.
    if (path.empty() || folder.empty()) return false;
    return isPathInside(canonicalish(path), canonicalish(folder));
}

bool LibraryIndex::holds(const fs::path& file) const {
    // The exact text is tried first as it needs no disk access; each root check resolves both
    // paths on disk.
    if (trackPaths.count(file.string())) return true;
    for (const auto& root : roots)
        if (isInsideFolder(file, root)) return true;
    return false;
}

// Compares the sizes first, then the bytes in step, 65536 at a time. Two files of 100000 bytes
// take two reads, the second of 34464 bytes, which sets eof and ends the loop.
bool sameFileContent(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto sa = fs::file_size(a, ec);
    if (ec) return false;
    const auto sb = fs::file_size(b, ec);
    if (ec || sa != sb) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    constexpr std::size_t kChunk = 1 << 16;
    std::string ba(kChunk, '\0'), bb(kChunk, '\0');
    while (fa && fb) {
        fa.read(ba.data(), std::streamsize(kChunk));
        fb.read(bb.data(), std::streamsize(kChunk));
        // The counts can still differ after equal sizes, if a file changes while it is read.
        if (fa.gcount() != fb.gcount()) return false;
        if (ba.compare(0, std::size_t(fa.gcount()), bb, 0, std::size_t(fb.gcount())) != 0) return false;
    }
    // A read error also ends the loop, but without eof, so it counts as not the same.
    return fa.eof() && fb.eof();
}

LibraryCopy copyIntoLibrary(const fs::path& file, const fs::path& folder, const TaskControl& control) {
    LibraryCopy result;
    int code = 0;
    // Opened once and used for each comparison and copy below, so all candidate names are judged
    // against the same open file.
    const auto source = RegularFile::open(file, &code);
    if (!source) {
        result.error =
            code == ENODEV ? "it is not a regular file" : "the file cannot be read (" + describeOpenError(code) + ")";
        return result;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path name = file.filename();
    fs::path dest = folder / name;
    // Tries "Kick.wav", then "Kick 2.wav", "Kick 3.wav" and so on, until one holds the same bytes,
    // a copy is placed, or the copy fails or is cancelled.
    for (int n = 2;; ++n) {
        if (persistence::existsAt(dest)) {
            if (persistence::sameContent(*source, dest, control)) {
                result.outcome = LibraryCopy::Outcome::reusedIdentical;
                result.path = dest;
                return result;
            }
        } else {
            std::string error;
            const auto placed = persistence::copyIntoPlace(*source, dest, &error, control);
            if (placed == persistence::PlaceResult::placed) {
                result.outcome = LibraryCopy::Outcome::copied;
                result.path = dest;
                return result;
            }
            if (placed == persistence::PlaceResult::failed) {
                result.error = error;
                return result;
            }
            // Taken between the look and the rename: the next name.
        }
        // Checked before moving on, so that a comparison cut short by the cancel does not lead to
        // trying another name.
        if (control.cancelled()) {
            result.error = "cancelled copying " + file.string();
            return result;
        }
        // Built from the original name and not from the last try, so the numbers do not pile up as
        // in "Kick 2 3.wav".
        dest = folder / (name.stem().string() + " " + std::to_string(n) + name.extension().string());
    }
}

void sweepLibraryFolder(const fs::path& folder) {
    // Only this program copies there, and the sweep runs at start-up before any copy: no age to wait for.
    // Earlier copies named their partial files ".name.<id>.part".
    persistence::removePartialCopies(folder);
    removeStalePartialFiles(
        folder, [](const std::string& name) { return name.starts_with('.') && name.ends_with(".part"); },
        std::chrono::minutes(0));
}

} // namespace qv::media
