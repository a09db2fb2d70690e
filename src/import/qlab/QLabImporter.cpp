#include "import/qlab/QLabImporter.h"

#include "import/qlab/KeyedArchive.h"
#include "model/TextTrim.h"
#include "platform/core/RegularFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/persistence/PersistenceFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace qv::QLabImporter {

namespace fs = std::filesystem;
using qlab::ImportedCue;
using qlab::ImportedKind;

namespace {

// Bounds of the folder search, so that a picked home folder or a link farm cannot keep it busy.
constexpr std::size_t kMaxSearchedEntries = 100'000;
constexpr int kMaxSearchDepth = 16;
// Larger files are no workspace (100,000 cues with the fields a real workspace carries take 33 MB);
// reading them whole would only cost memory.
constexpr std::uintmax_t kMaxWorkspaceBytes = 64ull << 20;
// Room left for the hash and extension within a file-name limit of 255 bytes.
constexpr std::size_t kMaxNameBytes = 150;
// Larger folders are asked file by file.
constexpr std::size_t kMaxListedEntries = 20'000;

bool isWorkspaceExtension(const fs::path& path) {
    auto ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".qlab5" || ext == ".qlab4" || ext == ".qlab";
}

// Cuts at a character boundary.
std::string truncatedUtf8(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

// The last component of a name or path; nothing for "", "." and "..", which name no file.
std::optional<std::string> fileNameOf(const std::string& text) {
    std::string_view v = text;
    while (!v.empty() && v.back() == '/')
        v.remove_suffix(1);
    if (const auto slash = v.rfind('/'); slash != std::string_view::npos) v.remove_prefix(slash + 1);
    if (v.empty() || v == "." || v == "..") return std::nullopt;
    return std::string(v);
}

// A regular file (links followed); whether it really is one is checked again on the opened descriptor.
bool isFileAt(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(path, ec));
}

std::string hashHex(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return std::string(buf, 12);
}

// Two sources with the same file name get two cache entries: the name carries a hash of the path.
std::string cacheNameFor(const fs::path& source) {
    std::error_code ec;
    auto absolute = fs::absolute(source, ec);
    if (ec) absolute = source;
    const auto key = persistence::normalized(absolute).string();
    return truncatedUtf8(source.stem().string(), kMaxNameBytes) + "-" + hashHex(key) +
           truncatedUtf8(source.extension().string(), 32);
}

// The cached copy when it holds the source's bytes, else the source itself. `copying` hears of a copy first.
std::string cachedCopy(const RegularFile& source, const fs::path& cacheDir, const std::atomic<bool>* cancel,
                       const std::function<void(const std::string&)>& copying, std::vector<fs::path>* placed) {
    const auto target = cacheDir / cacheNameFor(source.path());
    const TaskControl control{cancel};
    const auto tell = [&] {
        if (copying) copying(source.path().filename().string());
    };
    if (persistence::existsAt(target)) {
        // A cancel stops the comparison of a large file as it stops a copy.
        if (persistence::sameContent(source, target, control)) return target.string();
        tell();
        // The source changed since it was cached: replace the copy whole, never in place.
        return persistence::replaceWithCopy(source, target, nullptr, control) ? target.string()
                                                                              : source.path().string();
    }
    tell();
    switch (persistence::copyIntoPlace(source, target, nullptr, control)) {
    case persistence::PlaceResult::placed:
        if (placed) placed->push_back(target);
        return target.string();
    case persistence::PlaceResult::taken:
        return persistence::sameContent(source, target, control) ? target.string() : source.path().string();
    case persistence::PlaceResult::failed: return source.path().string();
    }
    return source.path().string();
}

bool isOutside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    auto real = fs::canonical(file, ec);
    if (ec) real = persistence::normalized(fs::absolute(file, ec));
    auto realFolder = fs::canonical(folder, ec);
    if (ec) realFolder = persistence::normalized(fs::absolute(folder, ec));
    return !persistence::isInside(real, realFolder);
}

// `folder` / `name` as a path would join them.
std::string joined(const std::string& folder, std::string_view name) {
    std::string out;
    out.reserve(folder.size() + name.size() + 1);
    out.append(folder);
    if (!out.empty() && out.back() != '/') out += '/';
    return out.append(name);
}

// Where the file a cue names but that was not found (or was passed over as no audio or video) belongs: its
// relative path in the workspace's folder when that stays inside, else "audio" and its file name there
// (never a place outside the folder). Kept on the pad, so the show counts it missing like any other and a
// relink can find it by its name. A place that holds something (a link to a device, a pipe or a file that
// is no media) would make the pad point at it: the next place that holds nothing is taken instead, the
// cache folder last. The places are asked in turn, from the listings the media search made.
std::optional<std::string> expectedMediaPath(const ImportedCue& cue, const fs::path& workspaceDir,
                                             const fs::path& cacheDir, FolderListings& listings) {
    if (cue.fileRelative && !cue.fileRelative->empty() && cue.fileRelative->front() != '/') {
        const auto& relative = *cue.fileRelative;
        // Without "..", it cannot leave the folder: only such a path needs resolving.
        std::optional<std::string> place;
        if (relative.find("..") == std::string::npos) {
            place = workspaceDir.native() + "/" + relative;
        } else if (const auto inside = workspaceDir / relative; persistence::isInside(inside, workspaceDir)) {
            place = persistence::normalized(inside).string();
        }
        if (place && listings.namesNothing(*place)) return place;
    }
    auto name = cue.fileRelative ? fileNameOf(*cue.fileRelative) : std::nullopt;
    if (!name && cue.fileAbsolute) name = fileNameOf(*cue.fileAbsolute);
    if (!name) return std::nullopt;
    for (auto place : {joined(joined(workspaceDir.native(), "audio"), *name), joined(cacheDir.native(), *name)})
        if (listings.namesNothing(place)) return place;
    return std::nullopt;
}

// A time or rate that is not finite would reach the engine as a wait or tempo without end: it is dropped.
bool finite(const std::optional<double>& v) { return v && std::isfinite(*v); }
double nonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

double fallbackDuration(const ImportedCue& cue) {
    if (!cue.endTime) return 0;
    return nonNegative(*cue.endTime - cue.startTime.value_or(0));
}

std::string readError(const std::string& error) {
    if (error.empty()) return std::string(description(ImportError::unreadable));
    std::string out = error;
    out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
    return out + ".";
}

SoundButton padFor(const ResolvedEntry& entry) {
    const auto& cue = *entry.cue;
    SoundButton pad;
    pad.title = cue.name;
    std::string label = cue.kind == ImportedKind::midi    ? "MIDI"
                        : cue.kind == ImportedKind::video ? "Video"
                        : cue.kind == ImportedKind::light ? "Light"
                                                          : entry.list->name;
    pad.subtitle = cue.number.empty() ? label : "#" + cue.number + " · " + label;
    pad.filePath = entry.mediaPath;
    pad.duration = entry.duration;
    const bool startTaken = finite(cue.startTime) && *cue.startTime > 0.001;
    pad.markIn = startTaken ? *cue.startTime : 0;
    const double limit = startTaken ? *cue.startTime + 0.01 : 0.01;
    if (finite(cue.endTime) && *cue.endTime > limit) pad.markOut = cue.endTime;
    pad.hotkey = cue.hotkey;
    pad.kind = cue.kind == ImportedKind::midi    ? ButtonKind::midi
               : cue.kind == ImportedKind::video ? ButtonKind::video
               : cue.kind == ImportedKind::light ? ButtonKind::light
                                                 : ButtonKind::sound;
    pad.effects = CueEffects::flat();
    if (finite(cue.rate) && std::abs(*cue.rate - 1) > 0.001) {
        pad.effects.tempo = static_cast<float>(*cue.rate);
        pad.effects.tempoOn = true;
    }
    pad.loop = cue.infiniteLoop;
    pad.midi = cue.midi == MidiBinding{} ? std::nullopt : std::optional(cue.midi);
    if (cue.kind == ImportedKind::video) {
        pad.videoSurface = "Main Display";
        pad.videoFullscreen = true;
    }
    return pad;
}

StackStep stepFor(const ImportedCue& cue, const Uuid& padId) {
    StackStep step;
    step.buttonId = padId;
    step.title = cue.name;
    step.preWait = nonNegative(cue.preWait);
    step.postWait = nonNegative(cue.postWait);
    step.continueMode = cue.continueMode == 1   ? StackContinueMode::afterDelay
                        : cue.continueMode == 2 ? StackContinueMode::afterEnd
                                                : StackContinueMode::stop;
    step.armed = cue.armed;
    step.flagged = cue.flagged;
    step.fadeStopOthers = cue.fadeAndStopOthers;
    step.notes = cue.notes;
    if (auto number = trimmingWhitespace(cue.number); !number.empty()) step.cueNumber = std::move(number);
    step.hotkey = cue.hotkey;
    step.secondTrigger = StackSecondTrigger::doNothing;
    step.bpm = StackStep::kDefaultBpm;
    return step;
}

std::string summary(const fs::path& file, int audio, int midi, int video, int light, std::size_t missing) {
    return "Imported from QLab workspace “" + file.filename().string() + "”.\nAudio " + std::to_string(audio) +
           " · MIDI " + std::to_string(midi) + " · Video " + std::to_string(video) + " · Light " +
           std::to_string(light) + ". Missing media: " + std::to_string(missing) +
           ".\nCue lists → Stacks; cues → Board pads + stack steps.\nNetwork / script / OSC cues skipped (use "
           "Remote Control instead).";
}

} // namespace

std::variant<fs::path, ImportError> locateWorkspace(const fs::path& picked) {
    std::error_code ec;
    if (fs::is_directory(picked, ec)) {
        fs::recursive_directory_iterator it(picked, fs::directory_options::skip_permission_denied, ec);
        if (ec) return ImportError::unreadable;
        std::vector<fs::path> found;
        std::size_t seen = 0;
        for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec || ++seen > kMaxSearchedEntries) break;
            const auto& path = it->path();
            if (path.filename().string().starts_with('.')) {
                it.disable_recursion_pending();
                continue;
            }
            if (it.depth() >= kMaxSearchDepth) it.disable_recursion_pending();
            if (isWorkspaceExtension(path)) found.push_back(path);
        }
        const auto components = [](const fs::path& p) { return std::distance(p.begin(), p.end()); };
        std::stable_sort(found.begin(), found.end(), [&](const fs::path& a, const fs::path& b) {
            const auto ca = components(a), cb = components(b);
            if (ca != cb) return ca < cb;
            return a.filename().string() < b.filename().string();
        });
        if (found.empty()) return ImportError::notQLab;
        return found.front();
    }
    if (isWorkspaceExtension(picked)) return picked;
    // Only a regular file is looked into: a FIFO or a device would hold or feed the look without end.
    const auto file = RegularFile::open(picked);
    char magic[8] = {};
    if (!file || ::pread(file->descriptor(), magic, sizeof magic, 0) != ssize_t(sizeof magic))
        return ImportError::notQLab;
    if (std::string_view(magic, sizeof magic) != "bplist00") return ImportError::notQLab;
    return picked;
}

fs::path defaultCacheRoot() { return QuorvalePaths::appSupport({"QLabImport"}); }

void clearPartialCopies(const fs::path& cacheRoot) {
    std::error_code ec;
    for (fs::directory_iterator it(cacheRoot, ec), end; !ec && it != end; it.increment(ec))
        persistence::removePartialCopies(it->path());
}

fs::path mediaCacheDirectory(const fs::path& cacheRoot, const std::string& workspaceName,
                             const fs::path& workspaceFile) {
    const auto clean = [](std::string name) {
        for (char& c : name)
            if (std::string_view("/:\\?%*|\"<>").find(c) != std::string_view::npos || c == '\0') c = '-';
        return truncatedUtf8(std::move(name), kMaxNameBytes);
    };
    const auto usable = [](const std::string& name) { return !name.empty() && name != "." && name != ".."; };
    // "", "." and ".." would put the cache in the import root itself or above it.
    auto name = clean(workspaceName);
    if (!usable(name)) name = clean(workspaceFile.stem().string());
    if (!usable(name)) name = "Workspace";
    auto folder = cacheRoot / name;
    if (!persistence::isInside(folder, cacheRoot)) folder = cacheRoot / "Workspace";
    return folder;
}

const FolderListings::Map<bool>* FolderListings::listingOf(std::string_view whole, std::string_view& name) {
    const auto slash = whole.rfind('/');
    name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return nullptr;
    const auto folder =
        slash == std::string_view::npos ? std::string_view(".") : whole.substr(0, slash == 0 ? 1 : slash);
    auto found = folders_.find(folder);
    if (found == folders_.end()) {
        std::optional<Map<bool>> listing;
        std::error_code ec;
        fs::directory_iterator it(fs::path(folder), ec);
        if (!ec) {
            listing.emplace();
            for (; it != fs::directory_iterator(); it.increment(ec)) {
                if (ec || listing->size() >= kMaxListedEntries) {
                    listing.reset();
                    break;
                }
                std::error_code typeError;
                (*listing)[it->path().filename().string()] = it->is_regular_file(typeError);
            }
        } else if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) {
            listing.emplace(); // nothing can be inside
        }
        found = folders_.emplace(std::string(folder), std::move(listing)).first;
    }
    return found->second ? &*found->second : nullptr;
}

bool FolderListings::isFile(std::string_view whole) {
    std::string_view name;
    const auto* listing = listingOf(whole, name);
    if (!listing) return isFileAt(fs::path(whole));
    const auto entry = listing->find(name);
    return entry != listing->end() && entry->second;
}

bool FolderListings::namesNothing(std::string_view whole) {
    std::string_view name;
    if (const auto* listing = listingOf(whole, name); listing && listing->find(name) == listing->end()) return true;
    std::error_code ec;
    return fs::status(fs::path(whole), ec).type() == fs::file_type::not_found;
}

MediaLookup resolveMediaPath(const ImportedCue& cue, const fs::path& workspaceDir, const fs::path& cacheDir,
                             FolderListings& listings, const ImportOptions& options,
                             const std::function<void(const std::string&)>& copying, std::vector<fs::path>* placed) {
    // Plain strings: most candidates are answered from a listing, and only a hit becomes a path.
    const auto& folder = workspaceDir.native();
    const auto in = [&](std::string_view sub, std::string_view name) {
        std::string out;
        out.reserve(folder.size() + sub.size() + name.size() + 2);
        if (!folder.empty()) out.append(folder).append("/");
        if (!sub.empty()) out.append(sub).append("/");
        return out.append(name);
    };
    std::vector<std::string> candidates;
    candidates.reserve(5);
    if (cue.fileAbsolute && !cue.fileAbsolute->empty()) candidates.push_back(*cue.fileAbsolute);
    const auto relativeName = cue.fileRelative ? fileNameOf(*cue.fileRelative) : std::nullopt;
    if (cue.fileRelative && !cue.fileRelative->empty()) {
        candidates.push_back(cue.fileRelative->front() == '/' ? *cue.fileRelative : in("", *cue.fileRelative));
        if (relativeName) {
            candidates.push_back(in("audio", *relativeName));
            candidates.push_back(in("", *relativeName));
        }
    }
    // A cue name is not a path: only its last component is looked for.
    const auto name = cue.fileRelative ? relativeName : fileNameOf(cue.name);
    if (name) candidates.push_back(in("audio", *name));

    MediaLookup found;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // The same place twice would only be asked for twice.
        if (std::find(candidates.begin(), candidates.begin() + i, candidates[i]) != candidates.begin() + i) continue;
        if (!listings.isFile(candidates[i])) continue;
        // Opened without waiting and checked on the descriptor: a FIFO or a device counts as missing.
        const auto file = RegularFile::open(candidates[i]);
        if (!file) continue;
        found.outside = found.outside || isOutside(file->path(), workspaceDir);
        // Only what opens as audio or video is taken: a file with a duration.
        const double seconds = options.mediaDuration ? options.mediaDuration(file->path().string(), file->descriptor(),
                                                                             std::int64_t(file->size()))
                                                     : 0;
        if (!(seconds > 0 && std::isfinite(seconds))) continue;
        found.path = cachedCopy(*file, cacheDir, options.cancel, copying, placed);
        found.duration = seconds;
        break;
    }
    return found;
}

/// The pads of the show buildShow makes of `cues` cues: whole pages of a new show's grid on the first board,
/// beside the new show's other boards.
std::size_t padsFor(std::size_t cues) {
    const ShowSet blank = ShowSet::empty({});
    const auto& first = blank.groups.front();
    std::size_t onFirst = 0;
    for (const auto& page : first.pages)
        onFirst += page.buttons.size();
    const std::size_t perPage = first.pages.empty() ? 0 : first.pages.front().buttons.size();
    const std::size_t pages = perPage == 0 ? 1 : std::max<std::size_t>(1, (cues + perPage - 1) / perPage);
    return blank.padCount() - onFirst + std::max(pages * perPage, cues);
}

BuiltShow buildShow(const std::string& name, const std::vector<qlab::CueList>& lists,
                    const std::vector<ResolvedEntry>& resolved, const fs::path& source) {
    BuiltShow out{ShowSet::empty(name), {}};
    auto& show = out.show;
    show.notes = "Imported from QLab: " + source.filename().string();

    const auto newPage = [&](std::string pageName) {
        return SoundPage::blank(std::move(pageName), show.gridColumns, show.gridRows);
    };
    std::vector<SoundPage> pages;
    SoundPage page = newPage("QLab Import");
    page.isSpecial = true;
    std::size_t used = 0;
    std::vector<Uuid> padIds;
    padIds.reserve(resolved.size());
    for (const auto& entry : resolved) {
        if (used >= page.buttons.size() && !page.buttons.empty()) {
            pages.push_back(std::move(page));
            page = newPage("QLab Import " + std::to_string(pages.size() + 1));
            used = 0;
        }
        auto pad = padFor(entry);
        padIds.push_back(pad.id);
        if (entry.missing) out.missingButtonIds.push_back(pad.id);
        if (used < page.buttons.size())
            page.buttons[used++] = std::move(pad);
        else
            page.buttons.push_back(std::move(pad)); // a page of no pads still keeps every cue
    }
    pages.push_back(std::move(page));

    auto& board = show.groups.front();
    board.name = "QLab";
    board.pages = {};
    for (auto& p : pages)
        board.pages.push_back(std::move(p));
    board.selectedPageIndex = 0;
    show.selectedGroupIndex = 0;

    std::vector<Quorvale> stacks;
    std::size_t next = 0;
    for (const auto& list : lists) {
        Quorvale stack;
        stack.name = list.name;
        stack.defaultContinueMode = StackContinueMode::stop;
        stack.notes = "Imported from QLab cue list";
        for (const auto& cue : list.cues) {
            if (next >= padIds.size()) break;
            stack.steps.push_back(stepFor(cue, padIds[next++]));
        }
        stacks.push_back(std::move(stack));
    }
    show.stacks = std::move(stacks);
    return out;
}

Outcome importShow(const fs::path& picked, const ImportOptions& options) {
    const auto cancelled = [&] { return options.cancel && options.cancel->load(std::memory_order_relaxed); };
    const auto located = locateWorkspace(picked);
    if (const auto* error = std::get_if<ImportError>(&located)) return Failure::of(*error);
    const auto file = std::get<fs::path>(located);
    const auto workspaceDir = file.parent_path();

    int openError = 0;
    const auto workspace = RegularFile::open(file, &openError);
    if (!workspace)
        return Failure{std::nullopt, readError((openError == EISDIR ? "cannot read " : "cannot open ") + file.string() +
                                               ": " + describeOpenError(openError))};
    // Refused from its size: reading it whole would only cost memory.
    if (workspace->size() > kMaxWorkspaceBytes) return Failure::of(ImportError::damagedOrTooLarge);
    std::string bytes;
    if (!workspace->readAll(bytes, &openError))
        return Failure{std::nullopt, readError("cannot read " + file.string() + ": " + std::strerror(openError))};
    if (cancelled()) return Failure::of(ImportError::cancelled);

    auto decoded = qlab::KeyedArchive::decode(bytes, {}, options.cancel);
    bytes = {};
    if (!decoded.archive) {
        switch (decoded.failure) {
        case qlab::DecodeFailure::tooLarge: return Failure::of(ImportError::damagedOrTooLarge);
        case qlab::DecodeFailure::cancelled: return Failure::of(ImportError::cancelled);
        case qlab::DecodeFailure::notArchive: break;
        }
        return Failure::of(ImportError::notQLab);
    }
    const auto& root = decoded.archive->root();
    const auto workspaceName = qlab::CueReader::string(root.find("workspaceName")).value_or(file.stem().string());
    auto start = qlab::CueReader::unwrapCueRoot(root.find("cueLists"));
    if (!start) start = root;

    std::vector<qlab::CueList> lists;
    int skipped = 0;
    qlab::CueReader::collectCueLists(start, lists, skipped);
    if (lists.empty()) {
        qlab::CueList list{"Main Cue List", {}};
        qlab::CueReader::collectImportableCues(start, list.cues, skipped, true);
        if (!list.cues.empty()) lists.push_back(std::move(list));
    }
    // The archive is read in place: its bounds and the cancel hold while the cues are read.
    if (const auto stopped = decoded.archive->stopped())
        return Failure::of(*stopped == qlab::DecodeFailure::cancelled ? ImportError::cancelled
                                                                      : ImportError::damagedOrTooLarge);
    skipped += decoded.archive->cutCues();
    std::size_t cueCount = 0;
    for (const auto& list : lists)
        cueCount += list.cues.size();
    if (cueCount == 0) return Failure::of(ImportError::noCues);
    // A workspace whose show would hold more pads than a show may is refused before any media is read, in
    // the operator's own count: cues.
    if (ShowSet::padBoundProblem(padsFor(cueCount))) {
        std::size_t most = 0, over = cueCount; // the pads grow with the cues: the most that fit, by halves
        while (over - most > 1) {
            const std::size_t mid = most + (over - most) / 2;
            (ShowSet::padBoundProblem(padsFor(mid)) ? over : most) = mid;
        }
        return Failure{std::nullopt, "The workspace has " + ShowSet::groupedCount(cueCount) + " cues, more than the " +
                                         ShowSet::groupedCount(most) + " a show may hold: nothing was imported."};
    }

    const auto cacheRoot = options.cacheRoot.empty() ? defaultCacheRoot() : options.cacheRoot;
    const auto cacheDir = mediaCacheDirectory(cacheRoot, workspaceName, file);
    // What this import adds to the cache goes again unless its show comes in: a cancelled import leaves the
    // data folder as it found it. Copies an earlier import made, and those it refreshed, stay.
    struct CopiesMade {
        fs::path folder;
        bool folderMade = false;
        std::vector<fs::path> files;
        bool kept = false;
        ~CopiesMade() {
            if (kept) return;
            std::error_code ignored;
            for (const auto& file : files)
                fs::remove(file, ignored);
            if (folderMade) fs::remove(folder, ignored); // only when nothing else is in it
        }
    } made{cacheDir};
    std::error_code ec;
    made.folderMade = fs::create_directories(cacheDir, ec); // a failure leaves the media where it was found
    clearPartialCopies(cacheRoot);

    Result result;
    FolderListings listings;
    std::vector<ResolvedEntry> resolved;
    resolved.reserve(cueCount);
    const auto cues = std::int64_t(cueCount);
    const auto tell = [&](const std::string& copying) {
        if (options.progress) options.progress(std::int64_t(resolved.size()) + 1, cues, copying);
    };
    const std::function<void(const std::string&)> copying = tell;
    for (const auto& list : lists)
        for (const auto& cue : list.cues) {
            if (cancelled()) return Failure::of(ImportError::cancelled);
            tell({});
            ResolvedEntry entry{&list, &cue, std::nullopt, 0};
            double duration = 0;
            if (cue.kind == ImportedKind::audio || cue.kind == ImportedKind::video) {
                const auto found =
                    resolveMediaPath(cue, workspaceDir, cacheDir, listings, options, copying, &made.files);
                entry.mediaPath = found.path;
                duration = found.duration;
                if (found.outside) result.outsideCues.push_back(cue.name);
                if (!entry.mediaPath) {
                    entry.missing = true;
                    entry.mediaPath = expectedMediaPath(cue, workspaceDir, cacheDir, listings);
                    const auto missing = cue.fileRelative   ? *cue.fileRelative
                                         : cue.fileAbsolute ? *cue.fileAbsolute
                                                            : cue.name;
                    if (!missing.empty()) result.missingFiles.push_back(missing);
                }
            }
            entry.duration = duration > 0 && std::isfinite(duration) ? duration : fallbackDuration(cue);
            switch (cue.kind) {
            case ImportedKind::audio: ++result.audioCueCount; break;
            case ImportedKind::midi: ++result.midiCueCount; break;
            case ImportedKind::video: ++result.videoCueCount; break;
            case ImportedKind::light: ++result.lightCueCount; break;
            }
            resolved.push_back(std::move(entry));
        }

    // A cancel that came during the last cue's copy is a cancel too.
    if (cancelled()) return Failure::of(ImportError::cancelled);
    made.kept = true;
    auto built = buildShow(workspaceName, lists, resolved, file);
    result.show = std::move(built.show);
    result.missingButtonIds = std::move(built.missingButtonIds);
    result.skippedCueCount = skipped;
    for (const auto& list : lists)
        result.cueListNames.push_back(list.name);
    result.sourceURL = file;
    result.notes = summary(file, result.audioCueCount, result.midiCueCount, result.videoCueCount, result.lightCueCount,
                           result.missingFiles.size());
    return result;
}

} // namespace qv::QLabImporter
