#pragma once
// A project on disk: the show document with, in the document's folder, "Media", "Backups" and
// "Audio Editor". Every operation takes the path of the show document itself; the project folder is
// that path without its last component.
//
// Threads: every operation may run on any thread and never throws.
#include <filesystem>
#include <string_view>

namespace qv {

class ProjectPackage {
public:
    static constexpr std::string_view mediaFolderName = "Media";
    static constexpr std::string_view backupsFolderName = "Backups";
    static constexpr std::string_view audioEditorFolderName = "Audio Editor";

    static std::filesystem::path projectFolder(const std::filesystem::path& document);
    static std::filesystem::path mediaFolder(const std::filesystem::path& document);
    static std::filesystem::path backupsFolder(const std::filesystem::path& document);
    static std::filesystem::path audioEditorFolder(const std::filesystem::path& document);

    /// Creates "Media", "Backups" and "Audio Editor" beside the document (with missing parents).
    /// False when one of them is not a folder afterwards.
    static bool ensureProjectScaffold(const std::filesystem::path& document);
};

} // namespace qv
