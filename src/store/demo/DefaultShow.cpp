/*
 * Decides from a small marker file whether the demo show on disk still matches the stock pack, and
 * builds and writes it again when it does not. The start-up path runs the check, the clean-up of
 * older files, the build, the writes and the recent-projects callback in that order; the forced
 * rebuild skips the check and deletes document and marker first. What is installed is known only
 * from the disk, so each question reads it afresh.
 */
#include "store/demo/DefaultShow.h"

#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/core/MediaFiles.h"

namespace qv {

namespace fs = std::filesystem;

namespace {
std::string documentName(const std::string& showName, const char* extension) { return showName + "." + extension; }
} // namespace

fs::path DefaultShow::folder() { return QuorvalePaths::appSupport({kFolder}); }

fs::path DefaultShow::documentPath() { return folder() / documentName(DemoFactory::kDemoShowName, kDocumentExtension); }

fs::path DefaultShow::documentsCopyPath() {
    return QuorvalePaths::documentsRoot() / documentName(DemoFactory::kDemoShowName, kDocumentExtension);
}

std::optional<std::string> DefaultShow::installedPackVersion() {
    std::string text;
    if (!readWholeFile(folder() / kVersionFile, text)) return std::nullopt;
    return asciiTrimmed(text);
}

bool DefaultShow::packIsCurrent() {
    const auto version = installedPackVersion();
    // A missing or unreadable marker counts as out of date, the same as one that names another
    // pack.
    if (!version || *version != DemoFactory::stockPackVersion) return false;
    std::error_code ec;
    return fs::exists(documentPath(), ec);
}

bool DefaultShow::install(const ShowSet& show, bool documentsCopy) {
    const auto encoded = json::encodePretty(show);
    if (!encoded) return false;
    const bool installed = writeFileAtomically(documentPath(), *encoded.text);
    if (documentsCopy) writeFileAtomically(documentsCopyPath(), *encoded.text);
    // When the document could not be written the marker stays as it was, so the next start-up does
    // not take the new pack for installed.
    if (installed) writeFileAtomically(folder() / kVersionFile, std::string(DemoFactory::stockPackVersion));
    return true;
}

void DefaultShow::removeLegacyDemoFiles() {
    for (const std::string& name : {DemoFactory::privateImportShowName(), std::string(DemoFactory::kDemoShowName)})
        for (const char* ext : {kLegacyDocumentExtension, kDocumentExtension}) {
            // The loops pair both names with both extensions; this one pair of the four is the
            // current document.
            if (name == DemoFactory::kDemoShowName && std::string_view(ext) == kDocumentExtension) continue;
            std::error_code ec;
            fs::remove(folder() / documentName(name, ext), ec);
            fs::remove(QuorvalePaths::documentsRoot() / documentName(name, ext), ec);
        }
}

void DefaultShow::remember() {
    if (!rememberRecent_) return;
    rememberRecent_(documentPath());
    rememberRecent_(documentsCopyPath());
}

fs::path DefaultShow::ensureInstalled() {
    if (!packIsCurrent()) {
        removeLegacyDemoFiles();
        install(factory_.buildDemoShow());
        remember();
    }
    std::error_code ec;
    return fs::exists(documentPath(), ec) ? documentPath() : documentsCopyPath();
}

std::pair<ShowSet, fs::path> DefaultShow::rebuildFromPack() {
    std::error_code ec;
    // Without the old document and marker, a failed install cannot pass for a current one.
    fs::remove(documentPath(), ec);
    fs::remove(folder() / kVersionFile, ec);
    removeLegacyDemoFiles();
    ShowSet show = factory_.buildDemoShow();
    install(show);
    remember();
    return {std::move(show), documentPath()};
}

} // namespace qv
