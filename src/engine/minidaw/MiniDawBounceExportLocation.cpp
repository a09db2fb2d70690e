/*
 * Picks, remembers and labels the folder that bounces are written to. A stored folder is used only
 * while it is still a directory; otherwise the default is made and stored in its place, so the
 * next lookup starts from that one. The labels compare whole normalised paths and never touch the
 * disk.
 */
#include "engine/minidaw/MiniDawBounceExportLocation.h"

#include <cstdlib>

#include "platform/settings/Settings.h"

namespace qv {

std::filesystem::path MiniDawBounceExportLocation::homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    return "/";
}

std::filesystem::path MiniDawBounceExportLocation::rememberedDirectory(Settings& settings) {
    if (auto stored = settings.find(directoryKey); stored && !stored->empty()) {
        std::error_code ec;
        // With the error code a path that cannot be examined counts as no folder instead of
        // throwing.
        if (std::filesystem::is_directory(*stored, ec)) return *stored;
    }
    return seedDefaultDirectory(settings);
}

std::filesystem::path MiniDawBounceExportLocation::seedDefaultDirectory(Settings& settings) {
    const auto folder = homeFolder() / "Music" / "Quorvales Bounces";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    settings.set(directoryKey, folder.string());
    return folder;
}

void MiniDawBounceExportLocation::remember(Settings& settings, const std::filesystem::path& file) {
    const auto folder = file.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    settings.set(directoryKey, folder.string());
}

// With home "/home/al", "/home/al/Music/Mix" becomes "~/Music/Mix" and "/mnt/Audio" becomes
// "Audio".
std::string MiniDawBounceExportLocation::shortLabel(const std::filesystem::path& folder,
                                                    const std::filesystem::path& home) {
    const auto f = folder.lexically_normal();
    const auto h = home.lexically_normal();
    // Component by component, so "/home/al" is not taken for the start of "/home/alice".
    auto fi = f.begin();
    // An empty home has no components to differ in and would match every folder.
    bool inside = !h.empty();
    for (auto hi = h.begin(); inside && hi != h.end(); ++hi) {
        if (hi->empty()) continue; // the empty last component of a path ending in "/"
        if (fi == f.end() || *fi != *hi) inside = false;
        else ++fi;
    }
    if (inside) {
        std::string rest;
        for (; fi != f.end(); ++fi)
            if (!fi->empty()) rest += "/" + fi->string();
        return "~" + (rest.empty() ? std::string("/") : rest);
    }
    auto name = f.filename();
    // A path ending in "/" has an empty filename, so "/mnt/Audio/" takes its name from the parent
    // path.
    if (name.empty()) name = f.parent_path().filename();
    return name.empty() ? f.string() : name.string();
}

std::string MiniDawBounceExportLocation::shortLabel(const std::filesystem::path& folder) {
    return shortLabel(folder, homeFolder());
}

} // namespace qv
