/*
 * Turns the process arguments into the settings of a snapshot run and can tell why one of its
 * output files could not be written. fromArguments takes the option values through argValue, so
 * each follows the same first-occurrence rule. surfaceKind rests on the case-blind test in
 * surfaceIs, and unwritableOutput puts its paths to whyNotWritable one by one.
 */
#include "app/proof/ProofOptions.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qv::app {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which the
// bytes of non-ASCII text can be.
std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Whether a file could be put at `path`: its folder exists (or can be made) and takes new files.
std::optional<std::string> whyNotWritable(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    // Made absolute first: a bare name such as "a.png" has an empty parent path, which could be
    // neither created nor tested.
    const fs::path file = fs::absolute(path);
    std::error_code ec;
    if (fs::is_directory(file, ec)) return "it is a folder";
    const fs::path folder = file.parent_path();
    // Made now when missing, as the atomic write would make it.
    fs::create_directories(folder, ec);
    if (ec) return "its folder cannot be made: " + ec.message();
    if (!fs::is_directory(folder, ec)) return "its folder is not a folder";
    if (::access(folder.c_str(), W_OK) != 0) return "its folder " + folder.string() + ": " + std::strerror(errno);
    return std::nullopt;
}

} // namespace

std::optional<std::string> ProofOptions::argValue(const std::string& key, const std::vector<std::string>& args) {
    const auto it = std::find(args.begin(), args.end(), key);
    if (it == args.end() || std::next(it) == args.end()) return std::nullopt;
    return *std::next(it);
}

std::optional<ProofOptions> ProofOptions::fromArguments(const std::vector<std::string>& args) {
    if (std::find(args.begin(), args.end(), "--snapshot") == args.end()) return std::nullopt;
    ProofOptions o;
    o.picture = argValue("--snapshot", args).value_or(kDefaultPicture);
    // Without "--report" the text lands beside the picture: "shots/a.png" gives "shots/a.txt".
    if (const auto report = argValue("--report", args))
        o.report = *report;
    else
        o.report = std::filesystem::path(o.picture).replace_extension("txt");
    o.surface = argValue("--snapshot-surface", args).value_or("");
    o.quitWhenDone = std::find(args.begin(), args.end(), "--snapshot-quit") != args.end();
    return o;
}

bool ProofOptions::surfaceIs(const std::string& name) const { return lowered(surface) == lowered(name); }

std::string ProofOptions::surfaceKind() const {
    if (surfaceIs("settings")) return "settings";
    if (surfaceIs("patch") || surfaceIs("audio-patch")) return "patch";
    return {};
}

std::optional<std::string> ProofOptions::unwritableOutput() const {
    // The check can leave folders behind: whyNotWritable creates missing ones, even when a later
    // path then fails.
    for (const auto& path : {picture, report, marker()})
        if (const auto why = whyNotWritable(path)) return path.string() + ": " + *why;
    return std::nullopt;
}

} // namespace qv::app
