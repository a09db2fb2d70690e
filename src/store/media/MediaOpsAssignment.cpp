// One file onto one pad (with the replace question, the library path rule and the stereo auto-fix),
// placeholders, relinking one pad or a whole folder, and opening the waveform studio.
#include <QPointer>

#include <cmath>

#include "engine/EngineCache.h"
#include "engine/EngineFiring.h"
#include "engine/decode/StereoFileAnalysis.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "model/CueKind.h"
#include "platform/core/BackgroundTask.h"
#include "platform/core/OffMainThread.h"
#include "platform/core/RegularFile.h"
#include "platform/core/WhenReady.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/core/MediaFiles.h"
#include "store/core/PlaybackFacts.h"
#include "store/core/StackFacts.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/media/AudioFolderScan.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaIntegrity.h"
#include "store/media/MediaOps.h"
#include "store/rules/EditingSupport.h"
#include "store/rules/PlaybackRules.h"
#include "store/rules/SpillPlan.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

// Named, not made: the copy makes it off the main thread.
std::filesystem::path MediaOps::libraryCopyFolder() { return QuorvalePaths::appSupportPath({"Library"}); }

media::LibraryIndex MediaOps::libraryIndex() const {
    media::LibraryIndex index;
    for (const auto& t : services_.library->tracks())
        index.trackPaths.insert(t.path);
    index.roots = services_.library->roots();
    return index;
}

/// What assigning a file needs of it, found off the main thread.
struct ProbedAssign {
    bool folder = false;                   // a folder was dropped
    std::optional<std::string> unreadable; // why it cannot be read (not a regular file, no rights, gone)
    double duration = 0;                   // 0 when no length could be found
    bool inPlace = false;                  // the library holds it: the pad points at it where it is
};

namespace {

ProbedAssign probeForAssign(const std::filesystem::path& file, const media::LibraryIndex& index) {
    ProbedAssign out;
    int code = 0;
    const auto opened = RegularFile::open(file, &code);
    if (!opened) {
        out.folder = code == EISDIR;
        out.unreadable = describeOpenError(code);
        return out;
    }
    out.duration =
        WaveformAnalyzer::quickDurationOfOpen(file.string(), opened->descriptor(), std::int64_t(opened->size()));
    if (!(out.duration > 0)) out.duration = WaveformAnalyzer::duration(file.string());
    out.inPlace = index.holds(file);
    return out;
}

std::string copiedMegabytes(std::int64_t bytes) { return std::to_string((bytes + 500'000) / 1'000'000); }

} // namespace

void MediaOps::assignFile(const Uuid& padId, const std::filesystem::path& file, bool force) {
    startAssign(padId, file, force, false);
}

void MediaOps::startAssign(const Uuid& padId, const std::filesystem::path& file, bool force, bool folderSpills) {
    if (!document_.show().button(padId)) return;
    if (libraryCopyProgress_.active) {
        status_.set("A copy into the library is still running — wait for it or cancel it");
        return;
    }
    // Whether the file reads as audio, its length and where the pad will point are found off the main
    // thread (a file on a stick or a share may take its time); the pad takes the file when it is there.
    if (!assign_) assign_ = std::make_unique<BackgroundTask>(this);
    assigning_ = file.filename().string();
    const std::string label = "Reading “" + assigning_ + "”…";
    setLibraryCopyProgress({true, label, 0, 0});
    assign_->start(
        [this, padId, file, force, folderSpills, index = libraryIndex()](const TaskControl&) -> BackgroundTask::Finish {
            auto probed = std::make_shared<ProbedAssign>(probeForAssign(file, index));
            return [this, padId, file, force, folderSpills, probed] {
                setLibraryCopyProgress({});
                if (probed->folder && folderSpills)
                    spillFolder(file, padId);
                else
                    assignProbed(padId, file, force, *probed);
            };
        },
        {});
}

void MediaOps::assignProbed(const Uuid& padId, const std::filesystem::path& file, bool force,
                            const ProbedAssign& probed) {
    const auto pad = document_.show().button(padId);
    if (!pad) return;
    const std::string name = rules::stemOf(file);
    const std::string fileName = file.filename().string();
    if (probed.unreadable) {
        status_.set("“" + fileName + "” can’t be read — the pad is unchanged");
        return;
    }
    // Anything dropped may land here: a file that neither looks like audio nor opens as audio is refused.
    if (!isAudioFileName(file) && probed.duration <= 0) {
        status_.set("“" + fileName + "” is not an audio file — the pad is unchanged");
        return;
    }
    if (playsAudio(pad->kind) && hasFile(*pad) && !force) {
        const std::string old = pad->title.empty() ? "Existing track" : pad->title;
        const StoreAlert ask{"Replace track on this button?",
                             "“" + old + "” will be replaced with “" + name + "”.",
                             {"Replace", "Cancel"}};
        if (prompter_.alert(ask) != 0) {
            status_.set("Replace cancelled");
            return;
        }
    }
    if (probed.inPlace) {
        placeOnPad(padId, file.string(), name, probed.duration);
        return;
    }
    // Where the pad will point is settled before anything changes: a copy that fails or is cancelled leaves
    // the pad as it was.
    const std::string label = "Copying “" + fileName + "” into the library…";
    setLibraryCopyProgress({true, label, 0, 0});
    if (!assign_) assign_ = std::make_unique<BackgroundTask>(this);
    assign_->start(
        [this, padId, file, name, duration = probed.duration,
         folder = libraryCopyFolder()](const TaskControl& control) -> BackgroundTask::Finish {
            auto copy = std::make_shared<media::LibraryCopy>(media::copyIntoLibrary(file, folder, control));
            return [this, padId, file, name, duration, copy] {
                setLibraryCopyProgress({});
                finishLibraryCopy(padId, file, name, duration, *copy);
            };
        },
        [this, fileName](std::int64_t done, std::int64_t total, const std::string&) {
            if (!libraryCopyProgress_.active || total <= 0) return;
            setLibraryCopyProgress({true,
                                    "Copying “" + fileName + "” into the library · " + copiedMegabytes(done) + " of " +
                                        copiedMegabytes(total) + " MB",
                                    done, total});
        });
}

void MediaOps::finishLibraryCopy(const Uuid& padId, const std::filesystem::path& file, const std::string& name,
                                 double duration, const media::LibraryCopy& copy) {
    const std::string fileName = file.filename().string();
    if (!copy.ok()) {
        status_.set("Couldn’t copy “" + fileName + "” into the library (" + copy.error + ") — the pad is unchanged");
        return;
    }
    placeOnPad(padId, copy.path.string(), name, duration);
}

void MediaOps::setLibraryCopyProgress(TaskProgress progress) {
    assign(libraryCopyProgress_, std::move(progress), &MediaOps::libraryCopyProgressChanged);
}

void MediaOps::cancelLibraryCopy() {
    if (!libraryCopyProgress_.active) return;
    // At once, whatever the disk does: the work is told to stop (a copy removes its partial file when it
    // sees it) and its outcome goes nowhere.
    assign_.reset();
    setLibraryCopyProgress({});
    status_.set("Copy of “" + assigning_ + "” cancelled — the pad is unchanged");
}

void MediaOps::waitForLibraryCopy() {
    // The file's probe, then its copy: each finish may start the next step.
    while (assign_ && assign_->running())
        assign_->waitForFinish();
}

void MediaOps::placeOnPad(const Uuid& padId, const std::string& path, const std::string& name, double duration) {
    auto pad = document_.show().button(padId);
    if (!pad) return;
    const bool replacing = hasFile(*pad);
    document_.registerUndo(replacing ? "Replace audio" : "Assign audio");
    rules::loadFileOntoPad(*pad, path, name, "", duration);
    pad->markOut = duration > 0.05 ? std::optional<double>(duration) : std::nullopt;
    pad->loop = false;
    editing_.updateButton(*pad, false);
    emit selectionMoved(padId);
    // A file written again under the same name must not fire from the old decode: drop it, then warm anew.
    cache_.invalidateBufferCache(path);
    cache_.prefetchNext(path);
    emit padFileChanged();
    status_.set((replacing ? "Replaced with " : "Loaded ") + name);

    if (!playback_.fixMonoOnImport()) return;
    const std::string analysed = path;
    QPointer<MediaOps> self(this);
    offMainThreadFor(
        analysed, this, [analysed] { return ChannelDSP::analyzeFile(analysed); },
        [self, padId, analysed, replacing, name](std::optional<StereoAnalysis> analysis) {
            if (!self || !analysis || analysis->suggestedMode == ChannelMode::stereo) return;
            auto now = self->document_.show().button(padId);
            // The pad took another file meanwhile: this result is not about it any more.
            if (!now || now->filePath != analysed) return;
            now->effects.channelMode = analysis->suggestedMode;
            now->effects.pan = 0;
            self->editing_.updateButton(*now, false);
            self->status_.set((replacing ? "Replaced " : "Loaded ") + name + " · auto " +
                              std::string(title(analysis->suggestedMode)));
        });
}

void MediaOps::makePlaceholder(const Uuid& padId, const std::string& label) {
    if (!document_.show().button(padId)) return;
    document_.registerUndo("Placeholder");
    SoundButton pad;
    pad.id = padId;
    pad.title = label;
    pad.kind = ButtonKind::placeholder;
    pad.midi = MidiBinding{};
    editing_.updateButton(pad, false);
}

void MediaOps::relinkButton(const Uuid& padId, const std::string& path) {
    auto pad = document_.show().button(padId);
    if (!pad) return;
    document_.registerUndo("Relink pad");
    pad->filePath = path;
    editing_.updateButton(*pad, false);
    if (pad->duration <= 0) takeDurationLater(padId, path, false);
    cache_.prefetchNext(path);
    status_.set("Relinked “" + (pad->title.empty() ? path : pad->title) + "”");
}

void MediaOps::relinkButtonPanel(const Uuid& padId) {
    StoreFilePanel panel;
    panel.title = "Choose replacement media for this pad";
    panel.prompt = "Relink";
    if (const auto file = prompter_.openFile(panel)) relinkButton(padId, file->string());
}

void MediaOps::relinkMissingFromFolderPanel() {
    if (folderRelinkProgress_.active) {
        status_.set("A folder relink is still running — wait for it or cancel it");
        return;
    }
    StoreFilePanel panel;
    panel.title = "Pick a folder — missing pads match by filename";
    panel.prompt = "Relink Folder";
    panel.allowFolders = true;
    panel.foldersOnly = true;
    const auto chosen = prompter_.openFile(panel);
    if (!chosen) return;
    const std::filesystem::path folder = *chosen;
    const std::string label = "Relinking from “" + folder.filename().string() + "”…";
    if (!folderRelink_) folderRelink_ = std::make_unique<BackgroundTask>(this);
    setFolderRelinkProgress({true, label, 0, 0});
    // The walk and the duration probes work on a copy of the show; what they find is put into the show as
    // it is when they are back, on the pads that still hold the paths they had.
    folderRelink_->start(
        [this, folder, show = document_.show()](const TaskControl& control) -> BackgroundTask::Finish {
            auto plan = std::make_shared<MediaIntegrity::FolderRelink>(
                MediaIntegrity::planRelinkFromFolder(folder, show, control));
            return [this, plan] {
                setFolderRelinkProgress({});
                // A Cancel pressed while the sheet said "Relinking…" holds even if the walk had just ended.
                if (plan->cancelled || folderRelink_->cancelRequested()) {
                    status_.set("Relink cancelled — the show is unchanged");
                    return;
                }
                auto relinked = document_.show();
                const int count = MediaIntegrity::applyPathChanges(relinked, plan->changes);
                // A walk that found nothing to relink leaves the show, its history and its saved state alone.
                if (count > 0) {
                    document_.registerUndo("Relink folder");
                    document_.setShow(std::move(relinked));
                    document_.markShowChanged();
                    emit pagePadsChanged();
                }
                std::string status = count < 1 && plan->changes.empty()
                                         ? "No basename matches in that folder"
                                         : "Relinked " + rules::counted(std::size_t(count), "pad") + " from folder";
                // Pads given another file (or gone) while the folder was walked keep what they have now.
                if (const std::size_t left = plan->changes.size() - std::size_t(count); left > 0)
                    status += " · " + rules::counted(left, "pad") + " changed meanwhile, left as they are";
                if (!plan->unreadable.empty()) status += " · couldn’t read " + rules::namedList(plan->unreadable, 3);
                status_.set(status);
                // Whether anything is still missing is asked off the main thread; the sheet closes once the
                // answers say nothing is.
                QPointer<MediaOps> self(this);
                checks().check(MediaChecks::padPaths(document_.show()), [self] {
                    if (self && MediaIntegrity::missingCount(self->document_.show(), self->checks().playable()) == 0)
                        self->shell_.setShown(ShellState::Sheet::showMissingMedia, false);
                });
            };
        },
        [this, label](std::int64_t entries, std::int64_t, const std::string&) {
            if (folderRelinkProgress_.active) setFolderRelinkProgress({true, label, entries, 0});
        });
}

void MediaOps::setFolderRelinkProgress(TaskProgress progress) {
    assign(folderRelinkProgress_, std::move(progress), &MediaOps::folderRelinkProgressChanged);
}

void MediaOps::cancelFolderRelink() {
    if (folderRelink_) folderRelink_->cancel();
}

void MediaOps::waitForFolderRelink() {
    if (folderRelink_) folderRelink_->waitForFinish();
}

void MediaOps::openWaveformStudio(std::optional<Uuid> padId) {
    std::optional<Uuid> id = padId ? padId : playback_.selectedButtonId();
    if (!id) {
        if (const Quorvale* stack = stacks_.activeStackInShow()) {
            const auto& steps = stack->steps;
            const auto selected = std::find_if(steps.begin(), steps.end(), [&](const StackStep& s) {
                return stacks_.selectedStackStepId() && s.id == *stacks_.selectedStackStepId();
            });
            if (selected != steps.end())
                id = selected->buttonId;
            else if (stacks_.stackPlayhead() >= 0 && stacks_.stackPlayhead() < std::int64_t(steps.size()))
                id = steps[std::size_t(stacks_.stackPlayhead())].buttonId;
        }
    }
    if (!id && !firing_.voices().empty()) id = firing_.voices().front().buttonId;
    auto pad = id ? document_.show().button(*id) : std::nullopt;
    if (!pad) {
        status_.set("Select a pad with audio first");
        return;
    }
    if (!hasFile(*pad)) {
        status_.set("No audio on this pad");
        return;
    }
    if (pad->duration <= 0) {
        // A file missing right now measures 0: no length, so the pad keeps its marks for when it returns.
        if (const double measured = WaveformAnalyzer::duration(*pad->filePath);
            measured > 0 && std::isfinite(measured)) {
            pad->duration = measured;
            if (!pad->markOut) pad->markOut = measured;
            editing_.updateButton(*pad, false);
        }
    }
    const SoundButton opened =
        shell_.editingButton() && shell_.editingButton()->id == pad->id ? *shell_.editingButton() : *pad;
    shell_.setWaveformStudioButton(opened);
    emit selectionMoved(opened.id);
    shell_.setShown(ShellState::Sheet::showWaveformStudio, true);
    status_.set("Waveform Studio — " + opened.title);
}

} // namespace qv
