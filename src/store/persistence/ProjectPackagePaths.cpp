#include "model/TextTrim.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/StalePartialFiles.h"
#include "store/persistence/PackagePaths.h"
#include "store/persistence/PersistenceFiles.h"
#include "store/persistence/ShowDocumentFormat.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <unordered_set>

namespace qv {

namespace fs = std::filesystem;
using namespace persistence;

namespace {
constexpr std::string_view kUntitled = "Untitled Show";
constexpr std::size_t kMaxNameBytes = 200; // leaves room for an extension within a file name's 255

fs::path home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    return {};
}

// "~" and "~/…" against the home folder, "~user/…" against that user's; nothing when unknown.
std::optional<fs::path> expandTilde(const std::string& text) {
    if (text.empty() || text[0] != '~') return fs::path(text);
    const auto slash = text.find('/');
    const std::string user = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string rest = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    fs::path base;
    if (user.empty()) {
        base = home();
    } else {
        passwd pw{}, *found = nullptr;
        std::array<char, 4096> buf{};
        if (::getpwnam_r(user.c_str(), &pw, buf.data(), buf.size(), &found) == 0 && found) base = found->pw_dir;
    }
    if (base.empty()) return std::nullopt;
    return rest.empty() ? base : base / rest;
}

bool hasParentStep(const std::string& relative) {
    for (const auto& part : fs::path(relative))
        if (part == "..") return true;
    return false;
}
} // namespace

namespace persistence {

std::optional<std::string> lookupName(const std::string& text) {
    std::string name = fs::path(text).filename().string();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

std::optional<fs::path> existingIn(const fs::path& folder, const std::string& text) {
    const auto name = lookupName(text);
    if (!name || !existsAt(folder / *name)) return std::nullopt;
    return folder / *name;
}

// A received project could carry a link to a private file: the real item must be inside too.
std::optional<fs::path> insideProject(const fs::path& folder, const std::string& relative, bool& refused) {
    const fs::path candidate = normalized(folder / relative);
    if (!isInside(candidate, folder)) {
        refused = true;
        return std::nullopt;
    }
    std::error_code e1, e2;
    const fs::path real = fs::weakly_canonical(candidate, e1), realFolder = fs::weakly_canonical(folder, e2);
    if (!e1 && !e2 && !isInside(real, realFolder)) {
        refused = true;
        return std::nullopt;
    }
    return candidate;
}

std::optional<StoredPath> storedPath(const std::optional<std::string>& stored) {
    if (!stored) return std::nullopt;
    StoredPath s{trimmingWhitespace(*stored)};
    if (s.text.empty()) return std::nullopt;
    s.absolute = s.text[0] == '/' || s.text[0] == '~';
    return s;
}

// Never asked about a relative path that steps up: it would look relative to the working folder.
std::optional<std::string> searchFor(const StoredPath& s, const ProjectPackage::MediaResolver& search) {
    if (!search || (!s.absolute && hasParentStep(s.text))) return std::nullopt;
    auto hit = search(s.text);
    if (!hit || !fs::path(*hit).is_absolute() || !existsAt(*hit)) return std::nullopt;
    return hit;
}

std::string lowered(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

bool isCollectableMedia(const fs::path& source) {
    std::error_code ec;
    const fs::path real = fs::canonical(source, ec);
    return !ec && fs::is_regular_file(real, ec) && ProjectPackage::isMediaFileName(source.filename().string()) &&
           ProjectPackage::isMediaFileName(real.filename().string());
}

void add(ProjectPackage::PathReport& into, const ProjectPackage::PathReport& more) {
    into.rewritten += more.rewritten;
    into.relinked += more.relinked;
    into.missing += more.missing;
    into.refused.insert(into.refused.end(), more.refused.begin(), more.refused.end());
}

} // namespace persistence

// ---- layout and names ------------------------------------------------------------------------------

fs::path ProjectPackage::projectFolder(const fs::path& document) { return document.parent_path(); }

fs::path ProjectPackage::absoluteMediaPath(const std::string& stored, const fs::path& document) {
    const fs::path p(stored);
    return (p.is_relative() ? projectFolder(document) / p : p).lexically_normal();
}
fs::path ProjectPackage::mediaFolder(const fs::path& document) { return projectFolder(document) / mediaFolderName; }
fs::path ProjectPackage::backupsFolder(const fs::path& document) { return projectFolder(document) / backupsFolderName; }
fs::path ProjectPackage::audioEditorFolder(const fs::path& document) {
    return projectFolder(document) / audioEditorFolderName;
}
fs::path ProjectPackage::sidecarPath(const fs::path& document) { return audioEditorFolder(document) / sidecarFileName; }

bool ProjectPackage::ensureProjectScaffold(const fs::path& document) {
    bool ok = true;
    for (const fs::path& folder : {mediaFolder(document), backupsFolder(document), audioEditorFolder(document)}) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        ok = fs::is_directory(folder, ec) && ok;
    }
    return ok;
}

int ProjectPackage::removeLeftoverTemporaries(const fs::path& document) {
    // Documents beside the show and in Backups (show files, snapshots), the sidecar in Audio Editor.
    // The show's folder may be one of the operator's own, holding other programs' files: only the
    // temporaries of documents go there.
    const auto document_ = [](const std::string& target) { return ShowDocumentFormat::isOpenableName(target); };
    const auto earlierDocument = [](const std::string& name) {
        const auto target = atomicWriteTarget(name);
        return target && ShowDocumentFormat::isOpenableName(*target);
    };
    const auto earlierSidecar = [](const std::string& name) { return atomicWriteTarget(name) == sidecarFileName; };
    // And the partial copies of a collection into Media (and the folders below it).
    return sweepTemporaries(projectFolder(document), {.target = document_, .earlierForm = earlierDocument}) +
           sweepTemporaries(backupsFolder(document), {.earlierForm = earlierDocument}) +
           sweepTemporaries(audioEditorFolder(document), {.earlierForm = earlierSidecar}) +
           persistence::removePartialCopies(mediaFolder(document), true, kStalePartialAge);
}

std::string ProjectPackage::sanitizedName(std::string_view name) {
    static constexpr std::string_view removed = "/:\\?%*|\"<>";
    const std::string trimmed = trimmingWhitespace(name);
    std::string joined, piece;
    auto endPiece = [&] {
        if (piece.empty()) return;
        if (!joined.empty()) joined += ' ';
        joined += piece;
        piece.clear();
    };
    for (const char c : trimmed) {
        const auto u = static_cast<unsigned char>(c);
        if (removed.find(c) != std::string_view::npos || u < 0x20 || u == 0x7f) {
            endPiece();
        } else {
            piece += c;
        }
    }
    endPiece();
    if (joined.size() > kMaxNameBytes) {
        std::size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(joined[cut]) & 0xC0) == 0x80)
            --cut;
        joined.resize(cut);
    }
    // "." and ".." name the folder itself and its parent: never a project of their own.
    if (trimmingWhitespace(joined).empty() || joined == "." || joined == "..") return std::string(kUntitled);
    return joined;
}

bool ProjectPackage::isMediaFileName(std::string_view name) {
    static constexpr std::array<std::string_view, 19> extensions{
        "wav", "mp3", "aiff", "aif", "m4a", "caf",  "flac", "ogg", "aac", "wma", "opus", // audio
        "mp4", "mov", "m4v",  "avi", "mkv", "webm", "mpg",  "mpeg"};                     // video
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

// ---- resolving -------------------------------------------------------------------------------------

ProjectPackage::Resolution ProjectPackage::resolve(const std::optional<std::string>& stored,
                                                   const std::optional<fs::path>& document,
                                                   const MediaResolver& search) {
    Resolution r;
    const auto s = storedPath(stored);
    if (!s) return r;
    auto found = [&r](const fs::path& p, FoundBy by) {
        r.path = p.string();
        r.foundBy = by;
        return r;
    };
    if (s->absolute) {
        if (const auto expanded = expandTilde(s->text); expanded && existsAt(*expanded))
            return found(*expanded, FoundBy::storedPath);
    } else if (document) {
        const auto inside = insideProject(projectFolder(*document), s->text, r.refused);
        if (r.refused) return r;
        if (existsAt(*inside)) return found(*inside, FoundBy::storedPath);
        if (const auto byName = existingIn(mediaFolder(*document), s->text))
            return found(*byName, FoundBy::nameInProject);
    } else if (hasParentStep(s->text)) {
        // Relative to no project at all, a step up leads anywhere.
        r.refused = true;
        return r;
    }
    if (const auto hit = searchFor(*s, search)) return found(*hit, FoundBy::search);
    if (s->absolute && document)
        if (const auto byName = existingIn(mediaFolder(*document), s->text))
            return found(*byName, FoundBy::nameInProject);
    return r;
}

std::optional<std::string> ProjectPackage::resolvePath(const std::optional<std::string>& stored,
                                                       const std::optional<fs::path>& document,
                                                       const MediaResolver& search) {
    return resolve(stored, document, search).path;
}

std::string ProjectPackage::relativeMediaPath(const fs::path& file, const fs::path& document) {
    if (const auto below = pathBelow(file, mediaFolder(document))) return std::string(mediaFolderName) + "/" + *below;
    return std::string(mediaFolderName) + "/" + file.filename().string();
}

// ---- the two forms of a show's paths ---------------------------------------------------------------

namespace {
template <class Visit> void eachPad(ShowSet& show, Visit&& visit) {
    for (auto& g : show.groups)
        for (auto& p : g.pages)
            for (auto& b : p.buttons)
                if (b.filePath && !b.filePath->empty()) visit(b);
}

void noteUnresolved(const ProjectPackage::Resolution& r, const std::string& stored,
                    ProjectPackage::PathReport& report) {
    if (r.refused) {
        report.refused.push_back(stored);
    } else {
        ++report.missing;
    }
}
} // namespace

namespace {
// The form a save writes one pad's stored path in: the "Media/" form when its file lies in the project's
// Media folder; nothing (as stored) otherwise, with what was met counted into `report`.
std::optional<std::string> savedForm(const std::string& stored, const fs::path& document, const fs::path& media,
                                     const ProjectPackage::MediaResolver& search, ProjectPackage::PathReport& report) {
    const auto r = ProjectPackage::resolve(stored, document, search);
    if (!r) {
        noteUnresolved(r, stored, report);
        return std::nullopt;
    }
    if (!isInside(*r.path, media)) return std::nullopt;
    auto rel = ProjectPackage::relativeMediaPath(*r.path, document);
    if (rel == stored) return std::nullopt;
    ++report.rewritten;
    return rel;
}

// A set of names asked with a piece of a path, without making a string of it.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

// Every name in a folder, or nothing when it cannot be listed whole.
std::optional<NameSet> namesIn(const fs::path& folder) {
    NameSet names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    if (ec) return std::nullopt;
    return names;
}

// Whether an absolute path is in its lexically normal form as it is written, with nothing to trim: no empty,
// "." or ".." step, no separator at its end, a plain character last.
bool isPlainAbsolute(std::string_view p) {
    if (p.size() < 2 || p[0] != '/') return false;
    const auto last = static_cast<unsigned char>(p.back());
    if (last <= ' ' || last >= 0x80 || last == '/') return false;
    for (std::size_t at = 1; at <= p.size();) {
        const std::size_t end = std::min(p.find('/', at), p.size());
        const std::string_view step = p.substr(at, end - at);
        if (step.empty() || step == "." || step == "..") return false;
        at = end + 1;
    }
    return true;
}
} // namespace

ProjectPackage::PathReport ProjectPackage::relativizePathsForSave(ShowSet& show, const fs::path& document,
                                                                  const MediaResolver& search) {
    PathReport report;
    const fs::path media = mediaFolder(document);
    eachPad(show, [&](SoundButton& b) {
        if (auto rel = savedForm(*b.filePath, document, media, search, report)) b.filePath = std::move(*rel);
    });
    if (show.miniDawSession) relativizeMiniDawPaths(*show.miniDawSession, document, search);
    return report;
}

json::PathForm ProjectPackage::padPathFormForSave(const fs::path& document) {
    // Only a file in the Media folder changes form. An absolute path outside that folder whose name the
    // folder does not hold stays as stored whether its file is there or not (a missing one would be looked
    // for there by name): the folder is listed once instead of asking the disk about each such pad.
    // Most pads are such paths, written in normal form: those are told from the text itself, without making
    // paths of it (about two microseconds a pad otherwise: 20 ms for a show of 10,000).
    auto names = std::make_shared<const std::optional<NameSet>>(namesIn(mediaFolder(document)));
    const fs::path media = mediaFolder(document);
    std::string mediaPrefix = normalized(media).string();
    if (mediaPrefix.empty() || mediaPrefix.back() != '/') mediaPrefix += '/';
    return [document, media, mediaPrefix, names](const std::string& stored) -> std::optional<std::string> {
        if (*names && isPlainAbsolute(stored) && !std::string_view(stored).starts_with(mediaPrefix) &&
            !(*names)->contains(std::string_view(stored).substr(stored.rfind('/') + 1)))
            return std::nullopt;
        if (const auto s = storedPath(stored); *names && s && s->text[0] == '/' && !isInside(s->text, media)) {
            const auto name = lookupName(s->text);
            if (!name || !(*names)->contains(*name)) return std::nullopt;
        }
        PathReport unused;
        return savedForm(stored, document, media, {}, unused);
    };
}

ShowSet ProjectPackage::relativizedForSave(const ShowSet& show, const fs::path& document, const MediaResolver& search) {
    ShowSet copy = show;
    relativizePathsForSave(copy, document, search);
    return copy;
}

ProjectPackage::PathReport ProjectPackage::absolutizePathsAfterLoad(ShowSet& show, const fs::path& document,
                                                                    const MediaResolver& search) {
    PathReport report;
    eachPad(show, [&](SoundButton& b) {
        if ((*b.filePath)[0] == '/' && existsAt(*b.filePath)) return;
        const auto r = resolve(b.filePath, document, search);
        if (!r) return noteUnresolved(r, *b.filePath, report);
        if (*r.path == *b.filePath) return;
        b.filePath = *r.path;
        ++report.rewritten;
        if (r.relinked()) ++report.relinked;
    });
    if (show.miniDawSession) add(report, absolutizeMiniDawPaths(*show.miniDawSession, document, search));
    return report;
}

} // namespace qv
