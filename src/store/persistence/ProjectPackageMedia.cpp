/*
 * Brings the media a show's pads point to into the project's Media folder, and lists that media
 * with its state for display. A collection runs in two passes: the first resolves the pads' paths
 * and sorts them into missing, refused, already in Media, or waiting to be copied, grouped by
 * source file. The second copies each waiting source at most once and points its pads at the
 * result. Names given out along the way gather in one lower-cased set, so two sources never get
 * the same new name. The show is changed in memory only, with absolute paths; the listing pass
 * changes nothing.
 */
#include "model/CueKind.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/persistence/PackagePaths.h"
#include "store/persistence/PersistenceFiles.h"
#include "store/persistence/ProjectPackage.h"

#include <map>
#include <set>

namespace qv {

namespace fs = std::filesystem;
using namespace persistence;

namespace {

// Every visible item below "Media" as a lower-cased path below it: the names a copy must not take.
std::set<std::string> usedNames(const fs::path& media) {
    std::set<std::string> used;
    std::error_code ec;
    fs::recursive_directory_iterator it(media, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Hidden items are left out, and a hidden folder is not entered, so a name held only by
        // one is met later, when the copy finds its place taken.
        if (it->path().filename().string().starts_with('.')) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        // Folders are listed as well as files, since a copy cannot take a folder's name either.
        if (const auto below = pathBelow(it->path(), media)) used.insert(lowered(*below));
    }
    return used;
}

// `wanted` (a path below "Media") when its lower-cased form is free, else stem + "_n" + extension
// in the same sub-folder for the first free n from 2; the name taken joins `used`.
std::string uniqueName(const std::string& wanted, std::set<std::string>& used) {
    // With "Drums/kick.wav" and "drums/kick_2.wav" in `used`, n = 2 is taken and n = 3 gives
    // "Drums/kick_3.wav". Only the last dot starts the extension; a name without one gets the
    // number at its end.
    std::string name = wanted;
    const fs::path rel(wanted);
    const std::string file = rel.filename().string();
    const auto dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
    for (int n = 2; used.count(lowered(name)); ++n)
        name = (rel.parent_path() / (stem + "_" + std::to_string(n) + ext)).string();
    used.insert(lowered(name));
    return name;
}

} // namespace

ProjectPackage::CollectResult ProjectPackage::collectMedia(const fs::path& document, ShowSet& show,
                                                           const MediaResolver& search, const TaskControl& control) {
    CollectResult out;
    ensureProjectScaffold(document);
    const fs::path media = mediaFolder(document);
    // What a collection cut short by a kill or a crash left behind goes before this one writes there.
    removeLeftoverTemporaries(document);
    const fs::path stock = QuorvalePaths::applicationSupportRoot() / stockFolderName;
    std::set<std::string> used = usedNames(media);

    // What each file needs first, so that the copies can tell how far they are in bytes of the whole. The
    // counts are of files: pads that share one file share its one copy.
    struct Copy {
        // Pointers into `show`: they hold because nothing in this call adds or removes pads.
        std::vector<SoundButton*> pads;
        fs::path source;
        std::int64_t size;
    };
    std::vector<Copy> copies;
    // Holds an index into `copies`, not a pointer, because the vector moves its elements as it
    // grows.
    std::map<fs::path, std::size_t> copyOf;
    std::map<fs::path, int> inProjectUses;
    // A set of stored texts: ten pads with the same lost path count as one missing file.
    std::set<std::string> missingPaths;
    std::int64_t total = 0;
    for (auto& g : show.groups)
        for (auto& p : g.pages)
            for (auto& b : p.buttons) {
                if (!carriesMedia(b.kind) || !b.filePath || b.filePath->empty()) continue;
                const auto r = resolve(b.filePath, document, search);
                if (!r) {
                    if (r.refused) {
                        out.refused.push_back(*b.filePath + ": leads outside the project folder");
                    } else {
                        missingPaths.insert(*b.filePath);
                    }
                    continue;
                }
                // Normalized so that two spellings of one path meet under the same key below and
                // share a copy.
                const fs::path source = normalized(*r.path);
                if (isInside(source, media)) {
                    // Even a file already in place has its pad rewritten, from "Media/kick.wav" to
                    // the full path; relativizePathsForSave brings back the short form.
                    b.filePath = source.string();
                    ++inProjectUses[source];
                    continue;
                }
                // The name and the real file behind a link are both checked: "song.wav" linking to
                // "notes.txt" is refused.
                if (!isCollectableMedia(source)) {
                    out.refused.push_back(source.filename().string() + ": not an audio or video file");
                    continue;
                }
                if (const auto known = copyOf.find(source); known != copyOf.end()) {
                    copies[known->second].pads.push_back(&b);
                    continue;
                }
                std::error_code ec;
                const auto size = fs::file_size(source, ec);
                copyOf.emplace(source, copies.size());
                // An unreadable size counts as 0. It only weighs in the progress total, and the
                // copy is still tried.
                copies.push_back({{&b}, source, ec ? 0 : std::int64_t(size)});
                total += copies.back().size;
            }
    out.missing = int(missingPaths.size());
    out.alreadyInProject = int(inProjectUses.size());
    for (const auto& [file, uses] : inProjectUses)
        if (uses > 1) ++out.shared;

    const auto pointAt = [&out](const Copy& copy, const fs::path& dest) {
        for (SoundButton* pad : copy.pads)
            pad->filePath = dest.string();
        if (copy.pads.size() > 1) ++out.shared;
    };
    // Counts pads, not files: with copies serving 3, 1 and 2 pads, stopping at the second gives 3.
    const auto padsFrom = [&copies](std::size_t first) {
        int pads = 0;
        for (std::size_t i = first; i < copies.size(); ++i)
            pads += int(copies[i].pads.size());
        return pads;
    };
    std::int64_t done = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const fs::path& source = copies[i].source;
        const std::string name = source.filename().string();
        // Stopping here keeps what was done: files copied so far stay, and their pads already
        // point to them.
        if (control.cancelled()) {
            out.cancelled = true;
            out.notDone = padsFrom(i);
            break;
        }
        control.report(done, total, name);
        // Turns one file's progress into that of the whole: with 300 bytes done before it and 50
        // copied of this file, 350 is reported. The cancel flag is the same one, so a long copy
        // can be stopped midway.
        const TaskControl fileControl{control.cancel, [&](std::int64_t bytes, std::int64_t, const std::string&) {
                                          control.report(done + bytes, total, name);
                                      }};
        // Stock files keep their place below "Demo Sounds", so every project shares their layout; a file
        // already in "Media" under its own name with the same bytes is used as it is.
        const auto underStock = pathBelow(source, stock);
        // A stock path skips uniqueName, so its place may already be held; the loop below then
        // either reuses the file there or moves to a new name.
        std::string target = underStock ? std::string(stockFolderName) + "/" + *underStock
                             : existsAt(media / name) && sameContent(source, media / name) ? name
                                                                                           : uniqueName(name, used);
        // Needed for the two choices that did not go through uniqueName. Were the target not in
        // `used`, a retry after `taken` would get the same name back and the loop would never end.
        used.insert(lowered(target));
        // Only a taken name goes round again, each time with a name not tried before; reuse,
        // success and failure all leave the loop.
        for (;;) {
            const fs::path dest = media / target;
            std::error_code ec;
            fs::create_directories(dest.parent_path(), ec);
            // Finds a stock file brought in by an earlier collection, or a source whose bytes
            // equal one just copied under the same name. Nothing is written, and it counts as
            // already in the project.
            if (existsAt(dest) && sameContent(source, dest)) {
                pointAt(copies[i], dest);
                ++out.alreadyInProject;
                break;
            }
            std::string error;
            const auto placed = copyIntoPlace(source, dest, &error, fileControl);
            if (placed == PlaceResult::taken) {
                // Another file under that name (a hidden one, or a stock copy since changed):
                // never replaced, the copy takes the next free name.
                target = uniqueName(target, used);
                continue;
            }
            if (placed == PlaceResult::failed) {
                // A copy stopped by the user also comes back as failed, so the flag is asked first
                // to keep it out of the errors. This file's pads keep their old paths and count as
                // not done.
                if (control.cancelled()) {
                    out.cancelled = true;
                    out.notDone = padsFrom(i);
                } else {
                    out.errors.push_back(name + ": " + error);
                }
                break;
            }
            const auto size = fs::file_size(dest, ec);
            if (!ec) out.bytesCopied += std::int64_t(size);
            pointAt(copies[i], dest);
            ++out.copied;
            break;
        }
        // The breaks above leave only the inner loop; this one ends the collection.
        if (out.cancelled) break;
        // Reused and failed files count too, so the progress still reaches the total when some
        // could not be copied.
        done += copies[i].size;
    }
    control.report(done, total);
    return out;
}

std::string_view ProjectPackage::statusText(MediaStatus status) {
    switch (status) {
    case MediaStatus::inProject: return "In Project";
    case MediaStatus::external: return "External";
    case MediaStatus::missing: break;
    }
    // Outside the switch, so that a value matching no case still returns a text.
    return "Missing";
}

std::vector<ProjectPackage::MediaStatus> ProjectPackage::allStatuses() {
    return {MediaStatus::inProject, MediaStatus::external, MediaStatus::missing};
}

// Gives one row per pad, not per file: two pads sharing a file appear twice, unlike in the counts
// of a collection.
std::vector<ProjectPackage::MediaEntry> ProjectPackage::inventory(const ShowSet& show,
                                                                  const std::optional<fs::path>& document,
                                                                  const MediaResolver& search,
                                                                  const MediaResolver& whyUnplayable) {
    std::vector<MediaEntry> rows;
    for (const auto& g : show.groups)
        for (const auto& p : g.pages)
            for (const auto& b : p.buttons) {
                if (!carriesMedia(b.kind)) continue;
                MediaEntry e;
                e.id = b.id;
                e.kind = b.kind;
                e.pageLabel = g.letter + " / " + p.name;
                if (b.filePath && !b.filePath->empty()) {
                    e.storedPath = *b.filePath;
                    e.title = b.title.empty() ? fs::path(*b.filePath).filename().string() : b.title;
                    const auto r = resolve(b.filePath, document, search);
                    e.refused = r.refused;
                    if (r) {
                        e.resolvedPath = r.path;
                        // Without a document there is no Media folder to lie in, so a file that is
                        // found is external.
                        e.status = document && isInside(*r.path, mediaFolder(*document)) ? MediaStatus::inProject
                                                                                         : MediaStatus::external;
                        std::error_code ec;
                        const auto size = fs::file_size(*r.path, ec);
                        e.fileSize = ec ? 0 : std::int64_t(size);
                        if (whyUnplayable) e.unplayable = whyUnplayable(*r.path);
                    }
                } else if (cueKind(b.kind).media == CueMedia::video && !b.title.empty()) {
                    e.title = b.title;
                    e.storedPath = "(no path)";
                } else {
                    continue;
                }
                rows.push_back(std::move(e));
            }
    return rows;
}

} // namespace qv
