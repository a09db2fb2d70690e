/*
 * Turns clip paths between the form stored in the sidecar and the absolute form used in memory,
 * and copies outside media into the project. Loading decodes the sidecar and then makes its paths
 * absolute; saving shortens the paths in a copy, so the caller's session keeps its own. Both
 * directions and the collecting go through resolveClip, so a path is judged by the same rules in
 * each. Clips with an empty path are passed over.
 */
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "store/persistence/PackagePaths.h"
#include "store/persistence/PersistenceFiles.h"
#include "store/persistence/ProjectPackage.h"

#include <map>
#include <set>

namespace qv {

namespace fs = std::filesystem;
using namespace persistence;

namespace {

ProjectPackage::Resolution resolveClip(const std::optional<std::string>& stored,
                                       const std::optional<fs::path>& document,
                                       const ProjectPackage::MediaResolver& search) {
    using P = ProjectPackage;
    P::Resolution r;
    const auto s = storedPath(stored);
    if (!s) return r;
    if (document) {
        const auto found = [&r](const fs::path& p, P::FoundBy by) {
            r.path = p.string();
            r.foundBy = by;
            return r;
        };
        // A refused relative path is returned at once, so neither the lookup by name nor the
        // search is tried for it. Reading *inside relies on insideProject giving a path whenever
        // it does not refuse.
        if (!s->absolute) {
            const auto inside = insideProject(P::projectFolder(*document), s->text, r.refused);
            if (r.refused) return r;
            // An absolute path counts here only when the file is at the stored place itself. A hit
            // of another kind is dropped, so the project's own folders are tried first.
            if (existsAt(*inside)) return found(*inside, P::FoundBy::storedPath);
        } else if (const auto direct = P::resolve(stored, std::nullopt);
                   direct && direct.foundBy == P::FoundBy::storedPath) {
            return direct;
        }
        // When both folders hold a file of that name, the audio editor's one wins.
        for (const fs::path& folder : {P::audioEditorFolder(*document), P::mediaFolder(*document)})
            if (const auto byName = existingIn(folder, s->text)) return found(*byName, P::FoundBy::nameInProject);
    }
    // Reached without a document or when nothing in the project matched; the caller's search is
    // used only here.
    return P::resolve(stored, document, search);
}

// The visitor gets the clip itself and may rewrite its path, but must not add or remove clips or
// tracks while the loops run.
template <class Visit> void eachClip(MiniDawSession& session, Visit&& visit) {
    for (auto& track : session.tracks)
        for (auto& clip : track.clips)
            if (!clip.filePath.empty()) visit(clip);
}

} // namespace

std::optional<std::string> ProjectPackage::resolveAudioEditorPath(const std::optional<std::string>& stored,
                                                                  const std::optional<fs::path>& document,
                                                                  const MediaResolver& search) {
    return resolveClip(stored, document, search).path;
}

void ProjectPackage::relativizeMiniDawPaths(MiniDawSession& session, const fs::path& document,
                                            const MediaResolver& search) {
    const fs::path editor = audioEditorFolder(document), media = mediaFolder(document);
    eachClip(session, [&](MiniDawClip& clip) {
        const auto found = resolveClip(clip.filePath, document, search);
        // An unresolved clip keeps its stored text, so saving does not lose the path of a file
        // that is missing for now.
        if (!found) return;
        // A file takes/a.wav below the editor folder is stored as that folder's name, a slash and
        // takes/a.wav. A file below neither folder keeps the text it had.
        if (const auto below = pathBelow(*found.path, editor)) {
            clip.filePath = std::string(audioEditorFolderName) + "/" + *below;
        } else if (const auto inMedia = pathBelow(*found.path, media)) {
            clip.filePath = std::string(mediaFolderName) + "/" + *inMedia;
        }
    });
}

ProjectPackage::PathReport ProjectPackage::absolutizeMiniDawPaths(MiniDawSession& session, const fs::path& document,
                                                                  const MediaResolver& search) {
    PathReport report;
    eachClip(session, [&](MiniDawClip& clip) {
        // Reading the first character relies on eachClip passing over empty paths. A clip that
        // returns here enters none of the counts.
        if (clip.filePath[0] == '/' && existsAt(clip.filePath)) return;
        const auto r = resolveClip(clip.filePath, document, search);
        if (!r) {
            // Refused paths are listed by their text and missing ones only counted; both stay in
            // the session unchanged.
            if (r.refused) {
                report.refused.push_back(clip.filePath);
            } else {
                ++report.missing;
            }
            return;
        }
        // Only a changed text counts as rewritten, and relinked is counted among those, so it
        // never exceeds rewritten.
        if (*r.path == clip.filePath) return;
        clip.filePath = *r.path;
        ++report.rewritten;
        if (r.relinked()) ++report.relinked;
    });
    return report;
}

std::optional<MiniDawSession> ProjectPackage::loadMiniDawSessionSidecar(const fs::path& document,
                                                                        const MediaResolver& search,
                                                                        std::string* error) {
    const fs::path file = sidecarPath(document);
    // An absent sidecar leaves the error text untouched, unlike a failed decode, which sets it.
    if (!existsAt(file)) return std::nullopt;
    std::string bytes;
    if (!readWholeFile(file, bytes, error)) return std::nullopt;
    auto decoded = json::decodeText<MiniDawSession>(bytes);
    if (!decoded) {
        if (error) *error = decoded.error;
        return std::nullopt;
    }
    auto& session = decoded.value;
    // Missing or refused clips do not fail the load; the session comes back with their stored
    // text.
    absolutizeMiniDawPaths(*session, document, search);
    session->ensureFourTracks();
    return session;
}

bool ProjectPackage::writeMiniDawSessionSidecar(const MiniDawSession& session, const fs::path& document,
                                                const MediaResolver& search, std::string* error) {
    ensureProjectScaffold(document);
    MiniDawSession copy = session;
    relativizeMiniDawPaths(copy, document, search);
    // Encoding comes before the write, so a session that cannot be encoded leaves the existing
    // sidecar as it was.
    const auto text = json::encodePretty(copy);
    if (!text) {
        if (error) *error = text.error;
        return false;
    }
    return writeFileAtomically(sidecarPath(document), *text.text, error);
}

ProjectPackage::ClipCollectResult ProjectPackage::collectMiniDawMedia(const fs::path& document, MiniDawSession& session,
                                                                      const MediaResolver& search) {
    ClipCollectResult out;
    ensureProjectScaffold(document);
    const fs::path editor = audioEditorFolder(document);
    std::set<std::string> names; // every name directly in the folder, hidden ones included
    std::error_code ec;
    // Names are kept in lower case, so Kick.wav and kick.wav clash. If the listing stops on an
    // error the set is short, and the "taken" result of the copy below then moves on to the next
    // name.
    for (fs::directory_iterator it(editor, ec), end; !ec && it != end; it.increment(ec))
        names.insert(lowered(it->path().filename().string()));
    std::map<std::string, std::string> used; // source -> the path its clips now use
    std::set<std::string> skipped;           // sources refused or failed, reported once

    eachClip(session, [&](MiniDawClip& clip) {
        const auto found = resolveAudioEditorPath(clip.filePath, document, search);
        if (!found) return;
        const std::string source = normalized(*found).string();
        if (skipped.count(source)) return;
        // Three clips that use one outside file lead to one copy and one count, and all three get
        // the same new path.
        if (const auto it = used.find(source); it != used.end()) {
            clip.filePath = it->second;
            return;
        }
        const fs::path src(source);
        if (isInside(src, editor)) {
            clip.filePath = used[source] = source;
            return;
        }
        const std::string name = src.filename().string();
        if (!isCollectableMedia(src)) {
            out.refused.push_back(name + ": not an audio or video file");
            skipped.insert(source);
            return;
        }
        // A file of that name is the same media only when it holds the same bytes.
        if (existsAt(editor / name) && sameContent(src, editor / name)) {
            clip.filePath = used[source] = (editor / name).string();
            return;
        }
        // The last dot splits the name: take.final.wav gives the stem take.final and the extension
        // .wav.
        const auto dot = name.rfind('.');
        const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
        // Tries take.wav, then take-2.wav, take-3.wav and so on, until a copy is placed or fails.
        // The name is reserved before the copy, so a taken one is not tried again for a later
        // source.
        for (int n = 1;; ++n) {
            const std::string candidate = n == 1 ? name : stem + "-" + std::to_string(n) + ext;
            if (names.count(lowered(candidate))) continue;
            names.insert(lowered(candidate));
            std::string error;
            const auto placed = copyIntoPlace(src, editor / candidate, &error);
            if (placed == PlaceResult::taken) continue;
            if (placed == PlaceResult::failed) {
                out.errors.push_back(name + ": " + error);
                skipped.insert(source);
                return;
            }
            clip.filePath = used[source] = (editor / candidate).string();
            ++out.copied;
            return;
        }
    });
    return out;
}

} // namespace qv
