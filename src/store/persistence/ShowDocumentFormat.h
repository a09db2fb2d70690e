#pragma once
// How a show document is named on disk and which files the open dialog offers: the ".quorvale"
// document, the legacy product's set files and plain JSON, all read as show JSON. Pure; any thread.
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ShowDocumentFormat {
public:
    static constexpr std::string_view documentExtension = "quorvale";
    static constexpr std::string_view untitledShowName = "Untitled Show";
    /// The shared-MIME-info type the desktop entry declares for ".quorvale" files.
    static constexpr std::string_view mimeType = "application/x-quorvales-show";

    /// The show name cleaned as one file name (ProjectPackage::sanitizedName: trimmed, "/" and the
    /// other characters file systems refuse replaced, "Untitled Show" when nothing is left) +
    /// ".quorvale".
    static std::string filename(std::string_view showName);

    /// The legacy product's set-file extension, assembled once from its stored bytes.
    static const std::string& privateImportExtension();

    /// The extensions the open dialog accepts, in order: "quorvale", the legacy extension, "json".
    static std::vector<std::string> openExtensions();
    /// The same as name filters for QFileDialog::setNameFilters: all accepted files first, then one
    /// filter per type.
    static QStringList openNameFilters();
    /// Whether a file's extension (any letter case) is one the open dialog accepts; a file given on
    /// the command line is checked the same way.
    static bool isOpenableName(std::string_view fileName);
};

} // namespace qv
