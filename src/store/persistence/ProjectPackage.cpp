/*
 * Derives a project's folders from the path of its show document and creates them on request. The
 * path methods only join names and touch no disk.
 */
#include "store/persistence/ProjectPackage.h"

namespace qv {

namespace fs = std::filesystem;

fs::path ProjectPackage::projectFolder(const fs::path& document) { return document.parent_path(); }
fs::path ProjectPackage::mediaFolder(const fs::path& document) { return projectFolder(document) / mediaFolderName; }
fs::path ProjectPackage::backupsFolder(const fs::path& document) { return projectFolder(document) / backupsFolderName; }
fs::path ProjectPackage::audioEditorFolder(const fs::path& document) {
    return projectFolder(document) / audioEditorFolderName;
}

bool ProjectPackage::ensureProjectScaffold(const fs::path& document) {
    bool ok = true;
    for (const fs::path& folder : {mediaFolder(document), backupsFolder(document), audioEditorFolder(document)}) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Tests what is there afterwards, so a folder that already existed counts as success. A
        // failure does not stop the loop from trying the rest.
        ok = ok && fs::is_directory(folder, ec);
    }
    return ok;
}

} // namespace qv
