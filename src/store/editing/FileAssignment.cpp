// One file onto one pad (with the replace question, the library path rule and the stereo auto-fix),
// placeholders, relinking one pad or a whole folder, and opening the waveform studio.
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "engine/decode/StereoFileAnalysis.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/AppStore.h"
#include "store/editing/AudioFolderScan.h"
#include "store/editing/EditingSupport.h"
#include "store/media/MediaFiles.h"
#include "store/media/MediaIntegrity.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

// Puts audio files onto pads and repairs pads whose files have moved. Assigning checks the file,
// asks before replacing a track, settles the path through the library index or a copy, and only
// then changes the pad, drops the old decode and prefetches the new one. A stereo analysis may
// follow in the background and adjust the pad later, if it still holds that file. Relinking
// changes the path but keeps the pad's other settings, and the waveform studio opens on the pad
// found by a fixed order of choices.
std::filesystem::path AppStore::libraryCopyFolder() { return QuorvalePaths::appSupport({"Library"}); }

editing::LibraryIndex AppStore::libraryIndex() const {
    editing::LibraryIndex index;
    for (const auto& t : playbackServices_.library->tracks())
        index.trackPaths.insert(t.path);
    index.roots = playbackServices_.library->roots();
    return index;
}

std::optional<std::string> AppStore::libraryPathFor(const std::filesystem::path& file, std::string* error) {
    // A file the library already holds is used where it lies; any other is copied, and the copy's
    // path is returned. On failure the reason goes to the caller only if it passed a place for it.
    if (libraryIndex().holds(file)) return file.string();
    const auto copy = editing::copyIntoLibrary(file, libraryCopyFolder());
    if (!copy.ok()) {
        if (error) *error = copy.error;
        return std::nullopt;
    }
    return copy.path.string();
}

void AppStore::assignFile(const Uuid& padId, const std::filesystem::path& file, bool force) {
    // Works on a copy of the pad; nothing reaches the show until updateButton, so the early
    // returns below leave it unchanged.
    auto pad = show_->button(padId);
    if (!pad) return;
    const std::string name = editing::stemOf(file);
    const std::string fileName = file.filename().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        setStatusMessage("“" + fileName + "” can’t be read — the pad is unchanged");
        return;
    }
    // Anything dropped may land here: a file that neither looks like audio nor opens as audio is refused.
    const double probed = WaveformAnalyzer::duration(file.string());
    // Either sign is enough: a file with an audio name passes even if its length cannot be read,
    // and one with an odd name passes if it has a length.
    if (!isAudioFileName(file) && probed <= 0) {
        setStatusMessage("“" + fileName + "” is not an audio file — the pad is unchanged");
        return;
    }
    const bool hadFile = hasFile(*pad);
    // Only a sound pad that holds a file asks. Other kinds and empty pads are filled at once, as
    // is any pad under force.
    if (pad->kind == ButtonKind::sound && hadFile && !force) {
        const std::string old = pad->title.empty() ? "Existing track" : pad->title;
        const StoreAlert ask{"Replace track on this button?",
                             "“" + old + "” will be replaced with “" + name + "”.",
                             {"Replace", "Cancel"}};
        if (prompter().alert(ask) != 0) {
            setStatusMessage("Replace cancelled");
            return;
        }
    }
    const bool replacing = hadFile;

    // Where the pad will point is settled before anything changes: a copy that fails leaves the pad as it was.
    std::string error;
    const auto path = libraryPathFor(file, &error);
    if (!path) {
        setStatusMessage("Couldn’t copy “" + fileName + "” into the library (" + error + ") — the pad is unchanged");
        return;
    }

    registerUndo(replacing ? "Replace audio" : "Assign audio");
    // The first probe is reused when the file stays where it is; a copy is measured at its new
    // path.
    const double duration = *path == file.string() ? probed : WaveformAnalyzer::duration(*path);
    pad->filePath = *path;
    pad->title = name;
    pad->subtitle.clear();
    pad->duration = duration;
    pad->markIn = 0;
    // An unknown length is 0 and leaves the out mark unset, as does a clip of 0.05 seconds or
    // less. A 12-second file gets its out mark at 12.
    pad->markOut = duration > 0.05 ? std::optional<double>(duration) : std::nullopt;
    pad->kind = ButtonKind::sound;
    // Effects and looping belonged to the previous track and do not carry over to the new one.
    pad->effects = CueEffects::flat();
    pad->loop = false;
    updateButton(*pad, false);
    setSelectedButtonId(padId);
    // A file written again under the same name must not fire from the old decode: drop it, then warm anew.
    engine_->invalidateBufferCache(*path);
    engine_->prefetch({*path});
    refreshBroadcastWaveform();
    setStatusMessage((replacing ? "Replaced with " : "Loaded ") + name);

    if (!fixMonoOnImport_) return;
    // The worker gets its own copy of the path and touches nothing of the store. The continuation
    // runs in the store's thread, and the guarded pointer covers a store destroyed in the
    // meantime.
    const std::string analysed = *path;
    QPointer<AppStore> self(this);
    QtConcurrent::run([analysed] {
        return ChannelDSP::analyzeFile(analysed);
    }).then(this, [self, padId, analysed, replacing, name](std::optional<StereoAnalysis> analysis) {
        if (!self || !analysis || analysis->suggestedMode == ChannelMode::stereo) return;
        auto now = self->show().button(padId);
        // The pad took another file meanwhile: this result is not about it any more.
        if (!now || now->filePath != analysed) return;
        // The pad was read again from the show, so edits made during the analysis are kept. Only
        // the channel mode and pan change, and no second undo step is registered.
        now->effects.channelMode = analysis->suggestedMode;
        now->effects.pan = 0;
        self->updateButton(*now, false);
        self->setStatusMessage((replacing ? "Replaced " : "Loaded ") + name + " · auto " +
                               std::string(title(analysis->suggestedMode)));
    });
}

void AppStore::makePlaceholder(const Uuid& padId, const std::string& label) {
    if (!show_->button(padId)) return;
    registerUndo("Placeholder");
    // Starts from a default pad with the same id, so the old file, marks and effects are dropped
    // instead of being cleared one by one.
    SoundButton pad;
    pad.id = padId;
    pad.title = label;
    pad.kind = ButtonKind::placeholder;
    pad.midi = MidiBinding{};
    updateButton(pad, false);
}

void AppStore::relinkButton(const Uuid& padId, const std::string& path) {
    auto pad = show_->button(padId);
    if (!pad) return;
    registerUndo("Relink pad");
    pad->filePath = path;
    // A known length is kept; only a missing one is probed, and a failed probe leaves it at 0.
    if (pad->duration <= 0) pad->duration = MediaIntegrity::probeDuration(path).value_or(0);
    updateButton(*pad, false);
    engine_->prefetch({path});
    setStatusMessage("Relinked “" + (pad->title.empty() ? path : pad->title) + "”");
}

void AppStore::relinkButtonPanel(const Uuid& padId) {
    StoreFilePanel panel;
    panel.title = "Choose replacement media for this pad";
    panel.prompt = "Relink";
    if (const auto file = prompter().openFile(panel)) relinkButton(padId, file->string());
}

void AppStore::relinkMissingFromFolderPanel() {
    StoreFilePanel panel;
    panel.title = "Pick a folder — missing pads match by filename";
    panel.prompt = "Relink Folder";
    panel.allowFolders = true;
    panel.foldersOnly = true;
    const auto folder = prompter().openFile(panel);
    if (!folder) return;
    registerUndo("Relink folder");
    // The published show is const, so the relinking works on a copy that setShow then publishes in
    // one step, however many pads changed.
    auto show = *show_;
    const int count = MediaIntegrity::relinkFromFolder(*folder, show);
    setShow(std::move(show));
    markShowChanged();
    prefetchCurrentPage();
    setStatusMessage(count < 1 ? "No basename matches in that folder"
                               : "Relinked " + editing::counted(std::size_t(count), "pad") + " from folder");
    // Looks at the show after relinking and closes the list only when nothing is missing any more;
    // a partial match leaves it open.
    if (MediaIntegrity::missingItems(*show_).empty()) setShown(Sheet::showMissingMedia, false);
}

void AppStore::openWaveformStudio(std::optional<Uuid> padId) {
    // The pad is looked for in order: the one passed in, the selected pad, the active stack's
    // selected step, the step at the playhead and last the first sounding voice.
    std::optional<Uuid> id = padId ? padId : selectedButtonId_;
    if (!id) {
        if (const Quorvale* stack = activeStackInShow()) {
            const auto& steps = stack->steps;
            const auto selected = std::find_if(steps.begin(), steps.end(), [&](const StackStep& s) {
                // With no step selected this matches nothing, and the choice falls to the
                // playhead, which is checked against the range of steps.
                return selectedStackStepId_ && s.id == *selectedStackStepId_;
            });
            if (selected != steps.end())
                id = selected->buttonId;
            else if (stackPlayhead_ >= 0 && stackPlayhead_ < std::int64_t(steps.size()))
                id = steps[std::size_t(stackPlayhead_)].buttonId;
        }
    }
    if (!id && !engine_->voices().empty()) id = engine_->voices().front().buttonId;
    auto pad = id ? show_->button(*id) : std::nullopt;
    if (!pad) {
        setStatusMessage("Select a pad with audio first");
        return;
    }
    if (!hasFile(*pad)) {
        setStatusMessage("No audio on this pad");
        return;
    }
    if (pad->duration <= 0) {
        pad->duration = WaveformAnalyzer::duration(*pad->filePath);
        // Fills in a missing out mark only; one already set stays as it is.
        if (!pad->markOut) pad->markOut = pad->duration;
        updateButton(*pad, false);
    }
    // If this pad is already being edited, the editing copy is opened, so changes held there are
    // not replaced by the show's version.
    const SoundButton opened = editingButton_ && editingButton_->id == pad->id ? *editingButton_ : *pad;
    setWaveformStudioButton(opened);
    setSelectedButtonId(opened.id);
    setShown(Sheet::showWaveformStudio, true);
    setStatusMessage("Waveform Studio — " + opened.title);
}

} // namespace qv
