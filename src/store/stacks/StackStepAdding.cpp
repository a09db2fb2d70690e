// Adding steps at the end of the active stack: from one pad, from the selected pad, and from audio files
// and folders dropped onto the stack, each file first placed on the next empty pad of the page in view.
#include <QMetaObject>

#include <algorithm>
#include <filesystem>

#include "engine/AudioEngine.h"
#include "model/CueKind.h"
#include "store/rules/EditingSupport.h"
#include "store/media/ImportWorker.h"
#include "store/rules/SpillPlan.h"
#include "store/edits/ShowEditing.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/media/AudioFolderScan.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaFiles.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/playback/PlaybackRules.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/stacks/StackLookup.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

bool isEmptyPad(const SoundButton& b) { return cueKind(b.kind).fillable && !hasFile(b); }

/// Puts `step` at the end of the stack at `index` and `stacks` into the show; that stack becomes the
/// active one with the step selected.
void pushStep(AppStore& store, std::vector<Quorvale> stacks, std::size_t index, const StackStep& step) {
    auto& stack = stacks[index];
    const auto oldEnd = std::int64_t(stack.steps.size());
    const Uuid stackId = stack.id;
    stack.steps.push_back(step);
    store.document().editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    store.stacks().setActiveStackId(stackId);
    store.stacks().setSelectedStackStepId(step.id);
    // A playhead beyond the old end (kept from before a restart, from another show or from deleted steps)
    // would leave the stack complete: it stands by on the new step instead, so a first step is ready for GO.
    if (store.stacks().stackPlayhead() > oldEnd) store.stacks().setStackPlayhead(oldEnd);
}

} // namespace

StackStep CueStacks::makeStep(const SoundButton& pad, const Quorvale& stack) const {
    StackStep step;
    step.buttonId = pad.id;
    step.title = StackStep::titleForPad(pad.title);
    step.continueMode = stack.defaultContinueMode;
    step.armed = true;
    step.cueNumber = autoCueNumber(stack.steps);
    step.hotkey = pad.hotkey;
    step.secondTrigger = StackSecondTrigger::doNothing;
    step.setBpm(store_.playback().modes().quantizeBPM());
    return step;
}

void CueStacks::appendStep(const SoundButton& pad) {
    const auto index = resolvedActiveStackIndex();
    if (!index) return;
    store_.document().registerUndo("Add stack step");
    auto stacks = stacksCopy();
    const StackStep step = makeStep(pad, stacks[*index]);
    const std::string message = "Added “" + step.title + "” to " + stacks[*index].name;
    pushStep(store_, std::move(stacks), *index, step);
    store_.document().markShowChanged();
    store_.shell().setStatusMessage(message);
}

void CueStacks::addPadToStack(const SoundButton& pad) {
    store_.playback().setSelectedButtonId(pad.id);
    appendStep(pad);
    store_.view().setWorkspaceMode(WorkspaceMode::stacks);
}

void CueStacks::appendStepFromPadId(const Uuid& padId) {
    const auto pad = store_.document().show().button(padId);
    if (pad && pad->filePath)
        appendStep(*pad);
    else
        store_.shell().setStatusMessage("That pad has no audio");
}

void CueStacks::addSelectedPadToStack() {
    store_.files().ensureStacksExist();
    const auto pad = store_.playback().selectedButtonId()
                         ? store_.document().show().button(*store_.playback().selectedButtonId())
                         : std::nullopt;
    if (pad && pad->filePath)
        appendStep(*pad);
    else
        store_.shell().setStatusMessage("Select a pad with audio first");
}

std::optional<Uuid> CueStacks::firstEmptyPadId() const {
    for (const auto& b : store_.document().currentPage().buttons)
        if (isEmptyPad(b)) return b.id;
    return std::nullopt;
}

void CueStacks::appendStepsFromDroppedURLs(const std::vector<fs::path>& urls) {
    if (urls.empty()) return;
    if (!resolvedActiveStackIndex()) {
        store_.shell().setStatusMessage("No stack to drop into");
        return;
    }
    // The folders are walked and the files copied and measured off the main thread; the pads and the steps
    // come in one undo step once they are back.
    store_.media().gatherDrop(urls, [this](media::GatheredDrop drop) { finishStackDrop(drop); });
}

void CueStacks::finishStackDrop(const media::GatheredDrop& drop) {
    if (drop.cancelled) {
        store_.shell().setStatusMessage("Import cancelled — the board is unchanged");
        return;
    }
    const auto index = resolvedActiveStackIndex();
    if (!index) {
        store_.shell().setStatusMessage("No stack to drop into");
        return;
    }
    store_.document().registerUndo("Drop into stack");
    for (const auto& url : drop.folders) {
        store_.playback().playbackServices().library->addRoot(url, true);
        const std::string folder = url.string();
        const auto& listed = store_.document().show().libraryFolders;
        if (std::find(listed.begin(), listed.end(), folder) == listed.end())
            store_.document().editShow([&](ShowSet& s) { s.libraryFolders.push_back(folder); });
    }
    if (drop.files.empty()) {
        store_.shell().setStatusMessage("No audio in drop");
        return;
    }

    const Uuid target = stacksCopy()[*index].id;
    setActiveStackId(target);
    std::size_t made = 0;
    bool pageFull = false;
    std::vector<std::string> prefetch;
    for (const auto& file : drop.files) {
        const auto padId = firstEmptyPadId();
        if (!padId) {
            pageFull = true;
            break;
        }
        auto pad = store_.document().show().button(*padId);
        if (!pad || file.path.empty()) continue; // its copy into the library failed
        rules::loadFileOntoPad(*pad, file.path, rules::stemOf(file.source), "", file.duration);
        store_.editing().updateButton(*pad, false);
        prefetch.push_back(file.path);
        auto stacks = stacksCopy();
        if (const auto si = stackIndex(stacks, target)) {
            const StackStep step = makeStep(*pad, stacks[*si]);
            pushStep(store_, std::move(stacks), *si, step);
            ++made;
        }
    }
    if (!prefetch.empty()) store_.engine().prefetch(prefetch);

    if (pageFull) {
        store_.shell().setStatusMessage("Added " + std::to_string(made) + " to stack · " +
                                        std::to_string(drop.files.size() - made) +
                                        " skipped (page full — free pads or add a page)");
        if (made > 0) store_.document().markShowChanged();
    } else if (made > 0) {
        store_.shell().setStatusMessage("Added " + std::to_string(made) + " file" + (made == 1 ? "" : "s") +
                                        " to stack");
        store_.document().markShowChanged();
    } else {
        store_.shell().setStatusMessage("Drop reached board but stack step was not created");
    }
    QMetaObject::invokeMethod(
        this, [this] { store_.playback().playbackServices().library->scanAll("stack drop"); }, Qt::QueuedConnection);
}

} // namespace qv
