#pragma once
// The one place that names the program's per-user folders: "Quorvale" under the application-support
// base and under the documents base. Before first use it takes over the folders the legacy product
// ("Halvorn") left in the same places. Nothing here reports an error: a folder that cannot be made is
// still returned, and the code that writes in it reports its own failure.
#include <filesystem>
#include <initializer_list>
#include <string>

namespace qv {

class QuorvalePaths {
public:
    static constexpr const char* productFolder = "Quorvale";
    static constexpr const char* privateImportFolder = "Halvorn";

    /// Base folders the roots live in. Defaults: $QV_APP_SUPPORT_BASE, else $XDG_DATA_HOME, else
    /// ~/.local/share; and $QV_DOCUMENTS_BASE, else ~/Documents. The application sets them from the
    /// desktop's standard locations at start-up; tests point them at temporary folders.
    static void setBaseFolders(std::filesystem::path appSupportBase, std::filesystem::path documentsBase);
    static std::filesystem::path appSupportBase();
    static std::filesystem::path documentsBase();

    /// Runs the once-per-process application-support migration, then returns "<base>/Quorvale", created.
    /// The migration takes each legacy entry over once: the names taken over are recorded in the
    /// current folder, so an entry the operator deleted there is not copied back at a later launch.
    static std::filesystem::path applicationSupportRoot();
    /// Runs the documents migration (every access), then returns "<documents>/Quorvale", created.
    static std::filesystem::path documentsRoot();
    /// applicationSupportRoot() with the components appended as folders, created.
    static std::filesystem::path appSupport(std::initializer_list<std::string> components);
    /// The same path named only: nothing is migrated, made or asked of the disk (the migration ran at
    /// start-up). For what runs while the show does and must not touch a data folder that may stall.
    static std::filesystem::path appSupportPath(std::initializer_list<std::string> components);

    /// Tests only: forget that the migration ran in this process.
    static void resetMigrationForTesting();
};

} // namespace qv
