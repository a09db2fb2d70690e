#pragma once
// Internal to ProjectPackage's files: the pieces of path resolution that pad and clip paths share.
#include "store/persistence/ProjectPackage.h"

#include <filesystem>
#include <optional>
#include <string>

namespace qv::persistence {

/// The last component of a stored path, or nothing for "", "." or "..": a name to look for in a folder.
std::optional<std::string> lookupName(const std::string& text);
/// folder / lookupName(text) when something is there.
std::optional<std::filesystem::path> existingIn(const std::filesystem::path& folder, const std::string& text);
/// The item a relative path names inside the project folder; nothing, with `refused` set, when it
/// would lead outside (by ".." or through a link).
std::optional<std::filesystem::path> insideProject(const std::filesystem::path& folder, const std::string& relative,
                                                   bool& refused);

/// A stored path trimmed of white space, and whether it is absolute or home-relative ("/…", "~…").
struct StoredPath {
    std::string text;
    bool absolute = false;
};
std::optional<StoredPath> storedPath(const std::optional<std::string>& stored);
/// The media search's answer when it is an existing absolute path.
std::optional<std::string> searchFor(const StoredPath& s, const ProjectPackage::MediaResolver& search);

/// Lower case for name clashes, which ignore letter case.
std::string lowered(const std::string& s);

/// Whether a file may be copied into a project that may be shared, whatever a received document
/// names: only a regular audio or video file, judged also by what a link really points at.
bool isCollectableMedia(const std::filesystem::path& source);

void add(ProjectPackage::PathReport& into, const ProjectPackage::PathReport& more);

} // namespace qv::persistence
