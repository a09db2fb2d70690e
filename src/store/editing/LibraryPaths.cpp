// The library path rule and the library copy.
#include "store/editing/LibraryPaths.h"

#include <fstream>
#include <system_error>

#include "platform/core/Uuid.h"
#include "store/media/MediaFiles.h"

namespace fs = std::filesystem;

namespace qv::editing {

namespace {

// Canonical as far as the path exists, then lexically normal; never throws.
fs::path canonicalish(const fs::path& p) {
    // The error_code overloads report failure through ec instead of throwing. When links cannot be
    // resolved, the absolute path is normalised by its text alone.
    std::error_code ec;
    fs::path out = fs::weakly_canonical(p, ec);
    if (ec) out = fs::absolute(p, ec).lexically_normal();
    return out.lexically_normal();
}

} // namespace

// Both sides go through the same normalisation, so a folder written with ".." or reached through a
// link compares by where it leads. An empty path on either side counts as outside.
bool isInsideFolder(const fs::path& path, const fs::path& folder) {
    if (path.empty() || folder.empty()) return false;
    return isPathInside(canonicalish(path), canonicalish(folder));
}

bool LibraryIndex::holds(const fs::path& file) const {
    // The exact path string is looked up first because that needs no disk access. A track spelled
    // differently is still held if it lies under one of the roots.
    if (trackPaths.count(file.string())) return true;
    for (const auto& root : roots)
        if (isInsideFolder(file, root)) return true;
    return false;
}

// Sizes are compared first, then the bytes in 64 KiB pieces. A file that cannot be opened or
// measured counts as different, so copyIntoLibrary makes a new copy instead of reusing one it
// could not check.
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
        if (fa.gcount() != fb.gcount()) return false;
        if (ba.compare(0, std::size_t(fa.gcount()), bb, 0, std::size_t(fb.gcount())) != 0) return false;
    }
    // The loop also stops on a read error, so only the end of both files means equal. Two equal
    // files of 65536 bytes need a second pass: it reads 0 bytes and sets eof on both.
    return fa.eof() && fb.eof();
}

LibraryCopy copyIntoLibrary(const fs::path& file, const fs::path& folder) {
    LibraryCopy result;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        result.error = "the file cannot be read";
        return result;
    }
    fs::create_directories(folder, ec);
    const fs::path name = file.filename();
    fs::path dest = folder / name;
    // Looks for a free name or an identical file, whichever comes first: for song.wav it tries
    // "song.wav", "song 2.wav", "song 3.wav". Importing the same file again therefore adds no
    // second copy.
    for (int n = 2; fs::exists(dest, ec); ++n) {
        if (sameFileContent(file, dest)) {
            result.outcome = LibraryCopy::Outcome::reusedIdentical;
            result.path = dest;
            return result;
        }
        dest = folder / (name.stem().string() + " " + std::to_string(n) + name.extension().string());
    }
    // The copy is made under a hidden name in the target folder, so the final rename stays within
    // one folder and a half-written file never carries the library name. The random id keeps two
    // copies of equal name apart.
    const fs::path temp = folder / ("." + name.string() + "." + Uuid::random().string() + ".part");
    if (!fs::copy_file(file, temp, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(temp, ec);
        result.error = ec ? ec.message() : "the copy failed";
        return result;
    }
    fs::rename(temp, dest, ec);
    if (ec) {
        result.error = ec.message();
        std::error_code ignore;
        fs::remove(temp, ignore);
        return result;
    }
    result.outcome = LibraryCopy::Outcome::copied;
    result.path = dest;
    return result;
}

} // namespace qv::editing
