#include "store/files/SaveProject.h"

#include "store/persistence/ProjectPackage.h"
#include "store/persistence/ShowDocumentFormat.h"

namespace qv {

std::filesystem::path SaveProjectOptions::projectURL() const {
    const std::string name = ProjectPackage::sanitizedName(projectName);
    const std::filesystem::path folder = createProjectFolder ? parentDirectory / name : parentDirectory;
    return folder / ShowDocumentFormat::filename(name);
}

} // namespace qv
