// Many files at once onto the current page: the spill, folder import, folder and file drops, and the
// automatic cue number of appended steps. Folder walks, library copies and duration probes run on the
// import worker; the page changes in one write (one undo step) once they are back.
#include <algorithm>

#include "engine/EngineCache.h"
#include "model/CueKind.h"
#include "model/UIPrefs.h"
#include "platform/core/OffMainThread.h"
#include "platform/settings/SettingsStore.h"
#include "store/core/MediaFiles.h"
#include "store/core/PlaybackFacts.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"
#include "store/rules/EditingSupport.h"
#include "store/rules/PlaybackRules.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Looks the page up by id across all boards. `board` and `index` are written only on a hit, so
// test the returned pointer before using them; pointer and positions hold only until the show's
// groups or pages change.
const SoundPage* findPage(const ShowSet& show, const Uuid& pageId, std::size_t* board = nullptr,
                          std::size_t* index = nullptr) {
    for (std::size_t g = 0; g < show.groups.size(); ++g)
        for (std::size_t p = 0; p < show.groups[g].pages.size(); ++p)
            if (show.groups[g].pages[p].id == pageId) {
                if (board) *board = g;
                if (index) *index = p;
                return &show.groups[g].pages[p];
            }
    return nullptr;
}

// A path ending in a slash has no filename, so its parent supplies the name: "/music/Act 1/" and
// "/music/Act 1" both give "Act 1". The root "/" gives an empty label.
std::string folderLabel(const fs::path& folder) {
    const fs::path normal = folder.lexically_normal();
    const fs::path name = normal.has_filename() ? normal.filename() : normal.parent_path().filename();
    return name.string();
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

} // namespace

// ---- worker and progress -------------------------------------------------------------------------------

media::ImportWorker& MediaOps::importWorker() {
    // Made on first use; until then cancelImport and waitForImportWork find no worker and have
    // nothing to do.
    if (!importWorker_) importWorker_ = std::make_unique<media::ImportWorker>(this);
    return *importWorker_;
}

void MediaOps::setImportProgress(ImportProgress progress) {
    assign(importProgress_, std::move(progress), &MediaOps::importProgressChanged);
}

// Only asks the worker to stop. The progress stays active, and turns new imports away, until the
// job's own completion callback clears it.
void MediaOps::cancelImport() {
    if (importWorker_) importWorker_->cancel();
}

void MediaOps::waitForImportWork() {
    if (importWorker_) importWorker_->waitUntilIdle();
}

// ---- the spill -----------------------------------------------------------------------------------------

void MediaOps::spillAudioFiles(std::vector<fs::path> files, const Uuid& startPadId, const std::string& sourceLabel) {
    if (files.empty()) return;
    const SoundPage page = document_.currentPage();
    const auto plan = rules::planSpill(page, startPadId, files.size());
    if (!plan) return;
    // Turned away before the question, so the operator doesn't confirm a spill that can't start.
    if (importProgress_.active) {
        status_.set("An import is still running — wait for it or cancel it");
        return;
    }
    if (const auto q = rules::spillQuestion(*plan, sourceLabel)) {
        const StoreAlert ask{q->title, q->message, q->buttons,
                             q->warning ? StoreAlert::Style::warning : StoreAlert::Style::informational};
        if (prompter_.alert(ask) != 0) {
            status_.set("Spill cancelled");
            return;
        }
    }
    PendingSpill spill{page.id, startPadId, plan->targets, {}, files.size(), sourceLabel};
    std::vector<fs::path> planned;
    // Puts `planned` in the order of the targets, so that probed[i] later belongs to targets[i]:
    // if the second target has fileIndex 3, planned[1] is files[3]. Pads that hold a file now are
    // noted, since finishSpill may replace files only on those.
    for (const auto& t : plan->targets) {
        planned.push_back(files[t.fileIndex]);
        if (hasFile(page.buttons[t.padIndex])) spill.askedAbout.push_back(t.padId);
    }
    if (planned.empty()) {
        emit selectionMoved(startPadId);
        status_.set(rules::spillStatus(0, files.size(), sourceLabel));
        return;
    }
    setImportProgress({true, sourceLabel, 0, int(planned.size())});
    importWorker().probe(
        std::move(planned), libraryIndex(), libraryCopyFolder(),
        [this, sourceLabel](int done, int total) {
            // A progress call that arrives after the progress was cleared mustn't make the import
            // look active again.
            if (importProgress_.active) setImportProgress({true, sourceLabel, done, total});
        },
        [this, spill = std::move(spill)](std::vector<media::ProbedFile> probed) {
            setImportProgress({});
            finishSpill(spill, std::move(probed));
        });
}

// Runs once the probes are back. The spill carries ids rather than pointers because pages and pads
// may have been edited, moved or removed meanwhile, so both are looked up afresh here.
void MediaOps::finishSpill(const PendingSpill& spill, std::vector<media::ProbedFile> probed) {
    // A short list is taken as a cancelled job. Leaving here keeps probed[i] below in range and
    // places nothing, even if some files had already been probed.
    if (probed.size() < spill.targets.size()) {
        status_.set("Import cancelled — the board is unchanged");
        return;
    }
    std::size_t board = 0, index = 0;
    const SoundPage* stored = findPage(document_.show(), spill.pageId, &board, &index);
    if (!stored) {
        status_.set("Spill cancelled — the page is gone");
        return;
    }
    SoundPage page = *stored;
    std::size_t placed = 0, failed = 0;
    std::vector<std::string> prefetch;
    for (std::size_t i = 0; i < spill.targets.size(); ++i) {
        const auto& target = spill.targets[i];
        const auto& file = probed[i];
        auto pad = std::find_if(page.buttons.begin(), page.buttons.end(),
                                [&](const SoundButton& b) { return b.id == target.padId; });
        // A pad that is gone, or whose kind can't take a file, is passed over without counting as
        // a failure; its file isn't moved on to another pad.
        if (pad == page.buttons.end() || !cueKind(pad->kind).fillable) continue;
        // A pad that took a file while the probes ran was not in the question: it keeps its file.
        if (hasFile(*pad) &&
            std::find(spill.askedAbout.begin(), spill.askedAbout.end(), pad->id) == spill.askedAbout.end())
            continue;
        if (file.path.empty()) {
            ++failed;
            continue;
        }
        // The pad gets file.path to play, but its texts come from the source: for "/Shows/Act
        // 1/Door.wav" the folder text is "Act 1".
        rules::loadFileOntoPad(*pad, file.path, rules::stemOf(file.source),
                               file.source.parent_path().filename().string(), file.duration);
        prefetch.push_back(file.path);
        ++placed;
    }
    std::string status = rules::spillStatus(placed, spill.offered, spill.label);
    if (failed) status += " · " + std::to_string(failed) + " couldn’t be copied into the library";
    // With nothing placed there is no edit and no empty undo step. registerUndo comes before
    // editShow so that the step holds the page as it was; board and index still fit because the
    // show hasn't been edited since findPage.
    if (placed > 0) {
        document_.registerUndo("Import files");
        document_.editShow([&](ShowSet& s) { s.groups[board].pages[index] = std::move(page); });
        document_.markShowChanged();
    }
    emit selectionMoved(spill.startPadId);
    if (!prefetch.empty()) cache_.prefetch(prefetch);
    emit padFileChanged();
    status_.set(status);
}

// ---- folders and drops ---------------------------------------------------------------------------------

void MediaOps::scanFolderThen(const fs::path& folder, bool markForFolderList,
                              std::function<void(std::vector<fs::path>)> then) {
    const std::string label = folderLabel(folder);
    if (importProgress_.active) {
        status_.set("An import is still running — wait for it or cancel it");
        return;
    }
    // The total stays 0 during the walk, since the number of files isn't known until it ends.
    setImportProgress({true, label, 0, 0});
    importWorker().scan(
        folder, [this, folder, label, markForFolderList, then = std::move(then)](media::FolderScanResult result) {
            // Cleared before `then` runs: spillAudioFiles refuses to start while an import is
            // active, so a folder spill would otherwise block itself.
            setImportProgress({});
            if (result.cancelled) {
                status_.set("Import cancelled — the board is unchanged");
                return;
            }
            if (result.error) {
                // Nothing is registered for a folder that cannot be read.
                status_.set("Can’t read “" + label + "” (" + *result.error + ") — nothing imported");
                return;
            }
            services_.library->addRoot(folder, true);
            const std::string path = folder.string();
            const auto& known = document_.show().libraryFolders;
            // The folder is added only if its exact path text isn't listed yet. Marking the change
            // is up to the caller: spillFolder asks for it, while importFolderToPage leaves it to
            // finishSpill, which marks the show once a pad is filled.
            if (std::find(known.begin(), known.end(), path) == known.end()) {
                document_.editShow([&](ShowSet& s) { s.libraryFolders.push_back(path); });
                if (markForFolderList) document_.markShowChanged();
            }
            // Reached only after a completed scan, possibly with an empty list, which each caller
            // reports in its own words.
            then(std::move(result.files));
        });
}

void MediaOps::importFolderToPage(const fs::path& folder) {
    const std::string label = folderLabel(folder);
    scanFolderThen(folder, false, [this, label](std::vector<fs::path> files) {
        if (files.empty()) {
            status_.set("No audio files in folder");
            services_.library->scanAll("import folder empty", {});
            return;
        }
        // The page that is current after the scan receives the files, even if another was current
        // when the import was requested.
        const SoundPage page = document_.currentPage();
        if (page.buttons.empty()) return;
        auto start = std::find_if(page.buttons.begin(), page.buttons.end(),
                                  [](const SoundButton& b) { return !b.filePath && cueKind(b.kind).fillable; });
        // With no free pad the spill starts at the first one, and spillAudioFiles settles whether
        // to ask before replacing.
        if (start == page.buttons.end()) start = page.buttons.begin();
        spillAudioFiles(std::move(files), start->id, label);
        services_.library->scanAll("import folder", {});
    });
}

void MediaOps::spillFolder(const fs::path& folder, const Uuid& startPadId) {
    const std::string label = folderLabel(folder);
    scanFolderThen(folder, true, [this, label, startPadId](std::vector<fs::path> files) {
        if (files.empty()) {
            status_.set("No audio in “" + label + "”");
            return;
        }
        // With spilling off, a dropped folder acts like a single file: the first one in the scan's
        // order goes onto the pad and the rest stay off the page.
        if (playback_.folderDropSpill()) {
            spillAudioFiles(std::move(files), startPadId, label);
            services_.library->scanAll("folder spill", {});
        } else {
            assignFile(startPadId, files.front(), false);
            services_.library->scanAll("folder drop single", {});
        }
    });
}

void MediaOps::handleExternalDrop(const std::vector<fs::path>& urls, const Uuid& ontoPadId) {
    if (urls.empty()) return;
    // Whether a dropped path is a folder is asked off the main thread, with the file's own probe.
    if (urls.size() == 1) {
        startAssign(ontoPadId, urls.front(), false, true);
        return;
    }
    std::vector<fs::path> audio;
    std::copy_if(urls.begin(), urls.end(), std::back_inserter(audio), isAudioFileName);
    // Audio files win over folders: two songs and a folder give a spill labelled "2 files", and
    // the folder is ignored. With spilling off, or with one audio file, just the first goes onto
    // the pad.
    if (!audio.empty()) {
        if (playback_.folderDropSpill() && audio.size() > 1) {
            const std::string label = std::to_string(audio.size()) + " files";
            spillAudioFiles(std::move(audio), ontoPadId, label);
        } else {
            assignFile(ontoPadId, audio.front(), false);
        }
        return;
    }
    offMainThread(
        this,
        [urls] {
            // Only the first folder is used; a drop with neither audio nor a folder changes
            // nothing.
            const auto folder = std::find_if(urls.begin(), urls.end(), isDirectory);
            return folder == urls.end() ? std::optional<fs::path>() : std::optional<fs::path>(*folder);
        },
        [this, ontoPadId](const std::optional<fs::path>& folder) {
            if (folder) spillFolder(*folder, ontoPadId);
        });
}

// While another import is active `done` isn't called at all. Otherwise it runs after the progress
// is cleared, so it can start a further import straight away.
void MediaOps::gatherDrop(std::vector<fs::path> urls, std::function<void(media::GatheredDrop)> done) {
    if (importProgress_.active) {
        status_.set("An import is still running — wait for it or cancel it");
        return;
    }
    const std::string label = "Drop";
    setImportProgress({true, label, 0, 0});
    importWorker().gather(
        std::move(urls), libraryIndex(), libraryCopyFolder(),
        [this, label](int n, int total) {
            if (importProgress_.active) setImportProgress({true, label, n, total});
        },
        [this, done = std::move(done)](media::GatheredDrop drop) {
            setImportProgress({});
            done(std::move(drop));
        });
}

} // namespace qv
