// Adding steps at the end of the active stack: from one pad, from the selected pad, and from audio files
// and folders dropped onto the stack, each file first placed on the next empty pad of the page in view.
#include <QMetaObject>

#include <algorithm>
#include <filesystem>

#include "engine/EngineCache.h"
#include "model/CueKind.h"
#include "store/core/MediaFiles.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/media/AudioFolderScan.h"
#include "store/media/ImportWorker.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/rules/EditingSupport.h"
#include "store/rules/PlaybackRules.h"
#include "store/rules/SpillPlan.h"
#include "store/rules/StackLookup.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

bool isEmptyPad(const SoundButton& b) { return cueKind(b.kind).fillable && !hasFile(b); }

/// Puts `step` at the end of the stack at `index` and `stacks` into the show; that stack becomes the
/// active one with the step selected.
void pushStep(ShowDocument& document, CueStacks& cues, std::vector<Quorvale> stacks, std::size_t index,
              const StackStep& step) {
    auto& stack = stacks[index];
    const auto oldEnd = std::int64_t(stack.steps.size());
    const Uuid stackId = stack.id;
    stack.steps.push_back(step);
    document.editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    cues.setActiveStackId(stackId);
    cues.setSelectedStackStepId(step.id);
    // A playhead beyond the old end (kept from before a restart, from another show or from deleted steps)
    // would leave the stack complete: it stands by on the new step instead, so a first step is ready for GO.
    if (cues.stackPlayhead() > oldEnd) cues.setStackPlayhead(oldEnd);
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
    step.setBpm(playback_.modes().quantizeBPM());
    return step;
}

void CueStacks::appendStep(const SoundButton& pad) {
    const auto index = resolvedActiveStackIndex();
    if (!index) return;
    document_.registerUndo("Add stack step");
    auto stacks = stacksCopy();
    const StackStep step = makeStep(pad, stacks[*index]);
    const std::string message = "Added “" + step.title + "” to " + stacks[*index].name;
    pushStep(document_, *this, std::move(stacks), *index, step);
    document_.markShowChanged();
    status_.set(message);
}

void CueStacks::addPadToStack(const SoundButton& pad) {
    playback_.setSelectedButtonId(pad.id);
    appendStep(pad);
    view_.setWorkspaceMode(WorkspaceMode::stacks);
}

void CueStacks::appendStepFromPadId(const Uuid& padId) {
    const auto pad = document_.show().button(padId);
    if (pad && pad->filePath)
        appendStep(*pad);
    else
        status_.set("That pad has no audio");
}

void CueStacks::addSelectedPadToStack() {
    ensureStacksExist();
    const auto pad =
        playback_.selectedButtonId() ? document_.show().button(*playback_.selectedButtonId()) : std::nullopt;
    if (pad && pad->filePath)
        appendStep(*pad);
    else
        status_.set("Select a pad with audio first");
}

std::optional<Uuid> CueStacks::firstEmptyPadId() const {
    for (const auto& b : document_.currentPage().buttons)
        if (isEmptyPad(b)) return b.id;
    return std::nullopt;
}

void CueStacks::appendStepsFromDroppedURLs(const std::vector<fs::path>& urls) {
    if (urls.empty()) return;
    if (!resolvedActiveStackIndex()) {
        status_.set("No stack to drop into");
        return;
    }
    // The folders are walked and the files copied and measured off the main thread; the pads and the steps
    // come in one undo step once they are back.
    media_.gatherDrop(urls, [this](media::GatheredDrop drop) { finishStackDrop(drop); });
}

void CueStacks::finishStackDrop(const media::GatheredDrop& drop) {
    if (drop.cancelled) {
        status_.set("Import cancelled — the board is unchanged");
        return;
    }
    const auto index = resolvedActiveStackIndex();
    if (!index) {
        status_.set("No stack to drop into");
        return;
    }
    document_.registerUndo("Drop into stack");
    for (const auto& url : drop.folders) {
        playback_.playbackServices().library->addRoot(url, true);
        const std::string folder = url.string();
        const auto& listed = document_.show().libraryFolders;
        if (std::find(listed.begin(), listed.end(), folder) == listed.end())
            document_.editShow([&](ShowSet& s) { s.libraryFolders.push_back(folder); });
    }
    if (drop.files.empty()) {
        status_.set("No audio in drop");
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
        auto pad = document_.show().button(*padId);
        if (!pad || file.path.empty()) continue; // its copy into the library failed
        rules::loadFileOntoPad(*pad, file.path, rules::stemOf(file.source), "", file.duration);
        editing_.updateButton(*pad, false);
        prefetch.push_back(file.path);
        auto stacks = stacksCopy();
        if (const auto si = stackIndex(stacks, target)) {
            const StackStep step = makeStep(*pad, stacks[*si]);
            pushStep(document_, *this, std::move(stacks), *si, step);
            ++made;
        }
    }
    if (!prefetch.empty()) cache_.prefetch(prefetch);

    if (pageFull) {
        status_.set("Added " + std::to_string(made) + " to stack · " + std::to_string(drop.files.size() - made) +
                    " skipped (page full — free pads or add a page)");
        if (made > 0) document_.markShowChanged();
    } else if (made > 0) {
        status_.set("Added " + std::to_string(made) + " file" + (made == 1 ? "" : "s") + " to stack");
        document_.markShowChanged();
    } else {
        status_.set("Drop reached board but stack step was not created");
    }
    QMetaObject::invokeMethod(
        this, [this] { playback_.playbackServices().library->scanAll("stack drop"); }, Qt::QueuedConnection);
}

} // namespace qv
