// Folder walks for the folder import and the cue-stack drop.
#include "store/media/AudioFolderScan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

#include "store/core/MediaFiles.h"

namespace fs = std::filesystem;

namespace qv::media {

namespace {

// The cast matters: std::tolower is undefined for a negative char, which bytes above 127 are where
// char is signed.
char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool hiddenName(const fs::path& p) {
    const std::string name = p.filename().string();
    return !name.empty() && name.front() == '.';
}

} // namespace

// Walks both names together, taking a digit run on both sides as one number and anything else byte
// by byte without ASCII case.
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie]))
                ++ie;
            while (je < b.size() && isDigit(b[je]))
                ++je;
            // Compare the runs by value: skip leading zeros, then length, then digits.
            std::size_t is = i, js = j;
            // Stops before the last digit, so that "000" still compares as a single zero.
            while (is + 1 < ie && a[is] == '0')
                ++is;
            while (js + 1 < je && b[js] == '0')
                ++js;
            // Without leading zeros the longer run is the larger number, and no conversion means
            // that long runs cannot overflow: "2" against "10" is decided by 1 < 2.
            if (ie - is != je - js) return ie - is < je - js;
            const int c = a.compare(is, ie - is, b, js, je - js);
            if (c != 0) return c < 0;
            i = ie;
            j = je;
            continue;
        }
        const char x = lower(a[i]), y = lower(b[j]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return a.size() - i < b.size() - j;
    // Reached when the names differ at most in case or leading zeros: "Track 01" and "Track 1" tie
    // above, and plain text puts "Track 01" first.
    return a < b;
}

FolderScanResult collectAudioFiles(const fs::path& folder, const std::atomic<bool>* cancel) {
    FolderScanResult result;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        result.error = "not a folder";
        return result;
    }
    // The folder itself must open; below it, folders without read rights are passed over.
    { fs::directory_iterator probe(folder, ec); }
    // A default-constructed iterator equals the end iterator.
    fs::recursive_directory_iterator it;
    // This option would turn an unreadable top folder into an empty result without an error, which
    // is why the plain iterator above tries it first.
    if (!ec) it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        result.error = ec == std::errc::permission_denied ? "no permission to read it" : ec.message();
        return result;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        // Looked at once per entry. Relaxed order is enough, as the flag guards no other data; a
        // partial list is thrown away rather than returned.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            result.files.clear();
            return result;
        }
        if (ec) {
            // An entry that vanished or cannot be stated: go on with the rest.
            ec.clear();
            continue;
        }
        const fs::directory_entry& entry = *it;
        if (hiddenName(entry.path())) {
            // Must come before the increment, which would otherwise descend into the hidden
            // folder.
            if (entry.is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (entry.is_regular_file(ec) && isAudioFileName(entry.path())) result.files.push_back(entry.path());
    }
    // Whole paths are compared, so folder names order the files before file names do.
    std::stable_sort(result.files.begin(), result.files.end(),
                     [](const fs::path& x, const fs::path& y) { return naturalLess(x.string(), y.string()); });
    return result;
}

} // namespace qv::media
