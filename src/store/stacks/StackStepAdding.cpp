// Adding steps at the end of the active stack: from one pad, from the selected pad, and from audio files
// and folders dropped onto the stack, each file first placed on the next empty pad of the page in view.
#include <QMetaObject>

#include <algorithm>
#include <filesystem>

#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/editing/AudioFolderScan.h"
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

bool isEmptyPad(const SoundButton& b) { return b.kind != ButtonKind::placeholder && !hasFile(b); }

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
    const auto index = resolvedActiveStackIndex();
    if (!index) {
        store_.shell().setStatusMessage("No stack to drop into");
        return;
    }
    store_.document().registerUndo("Drop into stack");

    std::vector<fs::path> files;
    for (const auto& url : urls) {
        std::error_code ec;
        if (fs::is_directory(url, ec)) {
            const auto found = MediaOps::collectAudioFiles(url);
            files.insert(files.end(), found.begin(), found.end());
            store_.playback().playbackServices().library->addRoot(url, true);
            const std::string folder = url.string();
            if (std::find(store_.document().show().libraryFolders.begin(),
                          store_.document().show().libraryFolders.end(),
                          folder) == store_.document().show().libraryFolders.end())
                store_.document().editShow([&](ShowSet& s) { s.libraryFolders.push_back(folder); });
        } else if (isAudioFileName(url)) {
            files.push_back(url);
        }
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const fs::path& a, const fs::path& b) { return editing::naturalLess(a.string(), b.string()); });
    if (files.empty()) {
        store_.shell().setStatusMessage("No audio in drop");
        return;
    }

    const Uuid target = stacksCopy()[*index].id;
    setActiveStackId(target);
    std::size_t made = 0;
    bool pageFull = false;
    for (const auto& file : files) {
        const auto padId = firstEmptyPadId();
        if (!padId) {
            pageFull = true;
            break;
        }
        const bool wasApplying = store_.document().isApplyingUndoRedo();
        store_.document().setApplyingUndoRedo(true); // the assignment is part of the drop's one undo step
        store_.media().assignFile(*padId, file, true);
        const auto pad = store_.document().show().button(*padId);
        if (pad && hasFile(*pad)) {
            auto stacks = stacksCopy();
            if (const auto si = stackIndex(stacks, target)) {
                const StackStep step = makeStep(*pad, stacks[*si]);
                pushStep(store_, std::move(stacks), *si, step);
                ++made;
            }
        }
        store_.document().setApplyingUndoRedo(wasApplying);
    }

    if (pageFull) {
        store_.shell().setStatusMessage("Added " + std::to_string(made) + " to stack · " +
                                        std::to_string(files.size() - made) +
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
