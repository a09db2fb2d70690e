/*
 * Derives the document's path and the sheet's preview line from the same cleaned name, so both
 * show one file name, and words the media modes.
 */
#include "store/files/SaveProject.h"

#include "store/persistence/ProjectPackage.h"
#include "store/persistence/ShowDocumentFormat.h"

namespace qv {

// Cleaned before joining, because operator/ drops the parent folder when its right side is an
// absolute path.
std::filesystem::path SaveProjectOptions::projectURL() const {
    const std::string name = ProjectPackage::sanitizedName(projectName);
    const std::filesystem::path folder = createProjectFolder ? parentDirectory / name : parentDirectory;
    return folder / ShowDocumentFormat::filename(name);
}

// Text only; linked media without a project folder gives "Tour.quorvale + Backups/" for "Tour".
std::string SaveProjectOptions::outcomeLine() const {
    const std::string name = ProjectPackage::sanitizedName(projectName);
    std::string line = createProjectFolder ? name + "/  \u00b7  " : std::string();
    line += ShowDocumentFormat::filename(name);
    if (mediaMode == ProjectMediaMode::contained) line += " + Media/";
    return line + " + Backups/";
}

// Anything but contained reads as linked, here and in the description, so a third mode needs its
// own branch in both.
std::string_view projectMediaModeLabel(ProjectMediaMode mode) {
    return mode == ProjectMediaMode::contained ? "Contained" : "Linked library";
}

std::string_view projectMediaModeDescription(ProjectMediaMode mode) {
    return mode == ProjectMediaMode::contained
               ? "Copy audio into this project\u2019s Media/ (Demo Sounds stay organized). Portable folder."
               : "Leave files where they are (app Demo Sounds or your drive). Project stores paths only.";
}

} // namespace qv
