#pragma once
// What the project sheet and the store exchange: why the sheet is up, the choices it is filled with, and
// the operator's answer. The sheet edits a copy of the options and hands them back whole; the store never
// reads a half-edited sheet. Pure values; the main thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

enum class SaveProjectPurpose { save, saveAs, newShow };

/// Contained copies outside media into the project's "Media" folder; linked keeps the paths as they are.
enum class ProjectMediaMode { contained, linked };

/// Every mode in the order the sheet offers them.
inline constexpr ProjectMediaMode kProjectMediaModes[] = {ProjectMediaMode::contained, ProjectMediaMode::linked};
/// The chip's text ("Contained", "Linked library").
std::string_view projectMediaModeLabel(ProjectMediaMode mode);
/// The line under the chips saying what the mode does with the show's audio.
std::string_view projectMediaModeDescription(ProjectMediaMode mode);

struct SaveProjectOptions {
    std::string projectName;
    std::filesystem::path parentDirectory;
    bool createProjectFolder = true;
    ProjectMediaMode mediaMode = ProjectMediaMode::contained;
    bool showOnNewBlank = true;

    /// parent/N/N.quorvale with a project folder, else parent/N.quorvale; N is the project name made
    /// safe as one file name, so no name leads the document out of the parent folder.
    std::filesystem::path projectURL() const;
    /// What a save makes, relative to the parent: "N/  ·  N.quorvale + Media/ + Backups/" with a project
    /// folder and contained media; without the folder the "N/  ·  " goes, linked media drops " + Media/".
    std::string outcomeLine() const;

    friend bool operator==(const SaveProjectOptions&, const SaveProjectOptions&) = default;
};

/// The open sheet's content, as the store filled it.
struct SaveProjectModel {
    SaveProjectOptions options;
    SaveProjectPurpose purpose = SaveProjectPurpose::saveAs;
    /// Lines about the show's media for the sheet; empty for a new show.
    std::string mediaSummary;
    /// The file a plain save writes over; none for Save As and a new show.
    std::optional<std::filesystem::path> linkedPath;

    /// A plain save over the show's own file: the sheet shows that file instead of a folder to choose.
    bool isLinkedSave() const { return purpose == SaveProjectPurpose::save && linkedPath.has_value(); }

    friend bool operator==(const SaveProjectModel&, const SaveProjectModel&) = default;
};

/// The sheet's answer, given once: saved with the chosen options, skipped (a new show stays unsaved),
/// or cancelled.
struct SaveProjectSheetResult {
    enum class Kind { saved, skipped, cancelled };
    Kind kind = Kind::cancelled;
    SaveProjectOptions options; // meaningful for `saved` only

    static SaveProjectSheetResult saved(SaveProjectOptions o) { return {Kind::saved, std::move(o)}; }
    static SaveProjectSheetResult skipped() { return {Kind::skipped, {}}; }
    static SaveProjectSheetResult cancelled() { return {Kind::cancelled, {}}; }
};

} // namespace qv
