#pragma once
// Keeping a folder the operator chose open across runs. Systems with sandboxed folder access hand out
// bookmarks and scoped access; a Linux desktop has neither, so the plain layer makes no bookmark and
// starts no access. The library goes through this layer all the same, so a test can count its calls.
//
// Threads: main thread only.
#include <filesystem>
#include <optional>
#include <string>

namespace qv::library {

class FolderAccess {
public:
    virtual ~FolderAccess() = default;
    /// Opaque bytes that reopen `folder` in a later run; nothing when the system keeps none (then
    /// `error`, when given, stays empty) or when making one failed (then `error` says why).
    virtual std::optional<std::string> makeBookmark(const std::filesystem::path& folder, std::string* error) = 0;
    /// The folder a bookmark names; nothing when it no longer resolves.
    virtual std::optional<std::filesystem::path> resolveBookmark(const std::string& bookmark) = 0;
    /// Starts access to the folder; true when access was started (and must be stopped once).
    virtual bool startAccess(const std::filesystem::path& folder) = 0;
    virtual void stopAccess(const std::filesystem::path& folder) = 0;
};

/// The Linux desktop's layer: no bookmarks, folders are reached by their paths.
class PlainFolderAccess final : public FolderAccess {
public:
    std::optional<std::string> makeBookmark(const std::filesystem::path&, std::string*) override { return {}; }
    std::optional<std::filesystem::path> resolveBookmark(const std::string&) override { return {}; }
    bool startAccess(const std::filesystem::path&) override { return false; }
    void stopAccess(const std::filesystem::path&) override {}
};

} // namespace qv::library
