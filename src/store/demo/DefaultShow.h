#pragma once
// The installed copy of the demo show: "Game Day.quorvale" in the application-support folder
// "DefaultShow" with "pack-version.txt" naming the stock pack it was built from, and a visible copy in the
// documents folder. The start-up opens it while it is current and rebuilds it when the stock pack changed.
// Threads: the main thread; blocking file I/O (small reads when the installed copy is current; building
// the show when it is not, see DemoFactory).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "model/ShowSet.h"
#include "store/demo/DemoFactory.h"

namespace qv {

class DefaultShow {
public:
    static constexpr const char* kFolder = "DefaultShow";
    static constexpr const char* kVersionFile = "pack-version.txt";
    /// The show document's extension and the earlier product's one.
    static constexpr const char* kDocumentExtension = "quorvale";
    static constexpr const char* kLegacyDocumentExtension = "halvornset";

    /// Records a written document as a recent project (the store passes its recent-projects list).
    using RememberRecent = std::function<void(const std::filesystem::path&)>;

    DefaultShow(DemoFactory& factory, RememberRecent rememberRecent)
        : factory_(factory), rememberRecent_(std::move(rememberRecent)) {}

    static std::filesystem::path folder();
    /// "Game Day.quorvale" in "DefaultShow".
    static std::filesystem::path documentPath();
    /// "Game Day.quorvale" in the documents root.
    static std::filesystem::path documentsCopyPath();

    /// The trimmed text of "pack-version.txt", or nothing when it cannot be read.
    static std::optional<std::string> installedPackVersion();
    /// True when the marker names the current stock pack and the installed document exists.
    static bool packIsCurrent();

    /// Installs the demo when it is not current; returns the installed document, or the documents copy
    /// when the installed one is missing (which may be missing too: the caller's read reports it).
    std::filesystem::path ensureInstalled();
    /// Always rebuilds and reinstalls; the new show and the installed document.
    std::pair<ShowSet, std::filesystem::path> rebuildFromPack();
    /// Writes `show` as the installed document and (unless told not to) the documents copy, then the
    /// marker (only after the installed document was written). False when the show cannot be encoded
    /// (nothing is written).
    static bool install(const ShowSet& show, bool documentsCopy = true);
    /// Deletes demo documents of earlier versions (the earlier demo name, the earlier extension) from both
    /// folders; the current document is never touched.
    static void removeLegacyDemoFiles();

private:
    void remember();

    DemoFactory& factory_;
    RememberRecent rememberRecent_;
};

} // namespace qv
