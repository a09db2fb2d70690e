// One file onto one pad (with the replace question, the library path rule and the stereo auto-fix),
// placeholders, relinking one pad or a whole folder, and opening the waveform studio.
#include <QPointer>

#include <cmath>

#include "engine/AudioEngine.h"
#include "engine/decode/StereoFileAnalysis.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "platform/core/BackgroundTask.h"
#include "platform/core/OffMainThread.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/AppStore.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/editing/AudioFolderScan.h"
#include "store/editing/EditingSupport.h"
#include "store/edits/ShowEditing.h"
#include "store/media/MediaFiles.h"
#include "store/media/MediaIntegrity.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/playback/PlaybackRules.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv {

std::filesystem::path MediaOps::libraryCopyFolder() { return QuorvalePaths::appSupport({"Library"}); }

editing::LibraryIndex MediaOps::libraryIndex() const {
    editing::LibraryIndex index;
    for (const auto& t : store_.playback().playbackServices().library->tracks())
        index.trackPaths.insert(t.path);
    index.roots = store_.playback().playbackServices().library->roots();
    return index;
}

std::optional<std::string> MediaOps::libraryPathFor(const std::filesystem::path& file, std::string* error) {
    if (libraryIndex().holds(file)) return file.string();
    const auto copy = editing::copyIntoLibrary(file, libraryCopyFolder());
    if (!copy.ok()) {
        if (error) *error = copy.error;
        return std::nullopt;
    }
    return copy.path.string();
}

void MediaOps::assignFile(const Uuid& padId, const std::filesystem::path& file, bool force) {
    auto pad = store_.document().show().button(padId);
    if (!pad) return;
    const std::string name = editing::stemOf(file);
    const std::string fileName = file.filename().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        store_.shell().setStatusMessage("“" + fileName + "” can’t be read — the pad is unchanged");
        return;
    }
    // Anything dropped may land here: a file that neither looks like audio nor opens as audio is refused.
    const double probed = WaveformAnalyzer::duration(file.string());
    if (!isAudioFileName(file) && probed <= 0) {
        store_.shell().setStatusMessage("“" + fileName + "” is not an audio file — the pad is unchanged");
        return;
    }
    const bool hadFile = hasFile(*pad);
    if (pad->kind == ButtonKind::sound && hadFile && !force) {
        const std::string old = pad->title.empty() ? "Existing track" : pad->title;
        const StoreAlert ask{"Replace track on this button?",
                             "“" + old + "” will be replaced with “" + name + "”.",
                             {"Replace", "Cancel"}};
        if (store_.prompter().alert(ask) != 0) {
            store_.shell().setStatusMessage("Replace cancelled");
            return;
        }
    }
    const bool replacing = hadFile;

    // Where the pad will point is settled before anything changes: a copy that fails leaves the pad as it was.
    std::string error;
    const auto path = libraryPathFor(file, &error);
    if (!path) {
        store_.shell().setStatusMessage("Couldn’t copy “" + fileName + "” into the library (" + error +
                                        ") — the pad is unchanged");
        return;
    }

    store_.document().registerUndo(replacing ? "Replace audio" : "Assign audio");
    const double duration = *path == file.string() ? probed : WaveformAnalyzer::duration(*path);
    pad->filePath = *path;
    pad->title = name;
    pad->subtitle.clear();
    pad->duration = duration;
    pad->markIn = 0;
    pad->markOut = duration > 0.05 ? std::optional<double>(duration) : std::nullopt;
    pad->kind = ButtonKind::sound;
    pad->effects = CueEffects::flat();
    pad->loop = false;
    store_.editing().updateButton(*pad, false);
    store_.playback().setSelectedButtonId(padId);
    // A file written again under the same name must not fire from the old decode: drop it, then warm anew.
    store_.engine().invalidateBufferCache(*path);
    store_.engine().prefetchNext(*path);
    store_.playback().nowPlaying().refreshBroadcastWaveform();
    store_.shell().setStatusMessage((replacing ? "Replaced with " : "Loaded ") + name);

    if (!store_.playback().modes().fixMonoOnImport()) return;
    const std::string analysed = *path;
    QPointer<MediaOps> self(this);
    offMainThread(
        this, [analysed] { return ChannelDSP::analyzeFile(analysed); },
        [self, padId, analysed, replacing, name](std::optional<StereoAnalysis> analysis) {
            if (!self || !analysis || analysis->suggestedMode == ChannelMode::stereo) return;
            auto now = self->store_.document().show().button(padId);
            // The pad took another file meanwhile: this result is not about it any more.
            if (!now || now->filePath != analysed) return;
            now->effects.channelMode = analysis->suggestedMode;
            now->effects.pan = 0;
            self->store_.editing().updateButton(*now, false);
            self->store_.shell().setStatusMessage((replacing ? "Replaced " : "Loaded ") + name + " · auto " +
                                                  std::string(title(analysis->suggestedMode)));
        });
}

void MediaOps::makePlaceholder(const Uuid& padId, const std::string& label) {
    if (!store_.document().show().button(padId)) return;
    store_.document().registerUndo("Placeholder");
    SoundButton pad;
    pad.id = padId;
    pad.title = label;
    pad.kind = ButtonKind::placeholder;
    pad.midi = MidiBinding{};
    store_.editing().updateButton(pad, false);
}

void MediaOps::relinkButton(const Uuid& padId, const std::string& path) {
    auto pad = store_.document().show().button(padId);
    if (!pad) return;
    store_.document().registerUndo("Relink pad");
    pad->filePath = path;
    if (pad->duration <= 0) pad->duration = MediaIntegrity::probeDuration(path).value_or(0);
    store_.editing().updateButton(*pad, false);
    store_.engine().prefetchNext(path);
    store_.shell().setStatusMessage("Relinked “" + (pad->title.empty() ? path : pad->title) + "”");
}

void MediaOps::relinkButtonPanel(const Uuid& padId) {
    StoreFilePanel panel;
    panel.title = "Choose replacement media for this pad";
    panel.prompt = "Relink";
    if (const auto file = store_.prompter().openFile(panel)) relinkButton(padId, file->string());
}

void MediaOps::relinkMissingFromFolderPanel() {
    if (folderRelinkProgress_.active) {
        store_.shell().setStatusMessage("A folder relink is still running — wait for it or cancel it");
        return;
    }
    StoreFilePanel panel;
    panel.title = "Pick a folder — missing pads match by filename";
    panel.prompt = "Relink Folder";
    panel.allowFolders = true;
    panel.foldersOnly = true;
    const auto chosen = store_.prompter().openFile(panel);
    if (!chosen) return;
    const std::filesystem::path folder = *chosen;
    const std::string label = "Relinking from “" + folder.filename().string() + "”…";
    if (!folderRelink_) folderRelink_ = std::make_unique<BackgroundTask>(this);
    setFolderRelinkProgress({true, label, 0, 0});
    // The walk and the duration probes work on a copy of the show; what they find is put into the show as
    // it is when they are back, on the pads that still hold the paths they had.
    folderRelink_->start(
        [this, folder, show = store_.document().show()](const TaskControl& control) -> BackgroundTask::Finish {
            auto plan = std::make_shared<MediaIntegrity::FolderRelink>(
                MediaIntegrity::planRelinkFromFolder(folder, show, control));
            return [this, plan] {
                setFolderRelinkProgress({});
                // A Cancel pressed while the sheet said "Relinking…" holds even if the walk had just ended.
                if (plan->cancelled || folderRelink_->cancelRequested()) {
                    store_.shell().setStatusMessage("Relink cancelled — the show is unchanged");
                    return;
                }
                auto relinked = store_.document().show();
                const int count = MediaIntegrity::applyPathChanges(relinked, plan->changes);
                // A walk that found nothing to relink leaves the show, its history and its saved state alone.
                if (count > 0) {
                    store_.document().registerUndo("Relink folder");
                    store_.document().setShow(std::move(relinked));
                    store_.document().markShowChanged();
                    store_.playback().prefetchCurrentPage();
                }
                std::string status = count < 1 && plan->changes.empty()
                                         ? "No basename matches in that folder"
                                         : "Relinked " + editing::counted(std::size_t(count), "pad") + " from folder";
                // Pads given another file (or gone) while the folder was walked keep what they have now.
                if (const std::size_t left = plan->changes.size() - std::size_t(count); left > 0)
                    status += " · " + editing::counted(left, "pad") + " changed meanwhile, left as they are";
                if (!plan->unreadable.empty()) status += " · couldn’t read " + editing::namedList(plan->unreadable, 3);
                store_.shell().setStatusMessage(status);
                if (MediaIntegrity::missingItems(store_.document().show()).empty())
                    store_.shell().setShown(ShellState::Sheet::showMissingMedia, false);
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
    std::optional<Uuid> id = padId ? padId : store_.playback().selectedButtonId();
    if (!id) {
        if (const Quorvale* stack = store_.stacks().activeStackInShow()) {
            const auto& steps = stack->steps;
            const auto selected = std::find_if(steps.begin(), steps.end(), [&](const StackStep& s) {
                return store_.stacks().selectedStackStepId() && s.id == *store_.stacks().selectedStackStepId();
            });
            if (selected != steps.end())
                id = selected->buttonId;
            else if (store_.stacks().stackPlayhead() >= 0 &&
                     store_.stacks().stackPlayhead() < std::int64_t(steps.size()))
                id = steps[std::size_t(store_.stacks().stackPlayhead())].buttonId;
        }
    }
    if (!id && !store_.engine().voices().empty()) id = store_.engine().voices().front().buttonId;
    auto pad = id ? store_.document().show().button(*id) : std::nullopt;
    if (!pad) {
        store_.shell().setStatusMessage("Select a pad with audio first");
        return;
    }
    if (!hasFile(*pad)) {
        store_.shell().setStatusMessage("No audio on this pad");
        return;
    }
    if (pad->duration <= 0) {
        // A file missing right now measures 0: no length, so the pad keeps its marks for when it returns.
        if (const double measured = WaveformAnalyzer::duration(*pad->filePath);
            measured > 0 && std::isfinite(measured)) {
            pad->duration = measured;
            if (!pad->markOut) pad->markOut = measured;
            store_.editing().updateButton(*pad, false);
        }
    }
    const SoundButton opened = store_.shell().editingButton() && store_.shell().editingButton()->id == pad->id
                                   ? *store_.shell().editingButton()
                                   : *pad;
    store_.shell().setWaveformStudioButton(opened);
    store_.playback().setSelectedButtonId(opened.id);
    store_.shell().setShown(ShellState::Sheet::showWaveformStudio, true);
    store_.shell().setStatusMessage("Waveform Studio — " + opened.title);
}

} // namespace qv
