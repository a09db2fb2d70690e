// A rendered or recorded file onto the first empty pad of the current page, and onto the active stack.
#include "engine/EngineCache.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "model/CueKind.h"
#include "store/core/StackFacts.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/rules/EditingSupport.h"
#include "store/rules/PlaybackRules.h"
#include "store/view/ViewPrefs.h"

namespace qv {

std::optional<Uuid> ShowEditing::importRenderedAudioToBoard(const std::filesystem::path& file, const std::string& title,
                                                            const std::string& sourceLabel) {
    const std::string path = file.string();
    const double duration = WaveformAnalyzer::duration(path);
    const auto board = rules::currentBoardIndex(document_.show());
    SoundPage page = document_.currentPage();
    auto pad = std::find_if(page.buttons.begin(), page.buttons.end(),
                            [](const SoundButton& b) { return playsAudio(b.kind) && !hasFile(b); });
    // The page is written back to the selected board; with no valid board there is nowhere to write.
    if (!board || pad == page.buttons.end()) {
        status_.set("No empty pad — free a pad or add a page first");
        return std::nullopt;
    }
    document_.registerUndo(sourceLabel + " → Board");
    pad->title = title.empty() ? rules::stemOf(file) : title;
    pad->subtitle = sourceLabel;
    pad->filePath = path;
    pad->kind = ButtonKind::sound;
    pad->duration = duration;
    pad->markIn = 0;
    pad->markOut = duration > 0.05 ? std::optional<double>(duration) : std::nullopt;
    pad->effects = CueEffects::flat();
    const Uuid id = pad->id;
    const std::string padTitle = pad->title;
    document_.editShow([&](ShowSet& s) { s.groups[*board].setSelectedPage(std::move(page)); });
    emit selectionMoved(id);
    cache_.invalidateBufferCache(path);
    cache_.prefetchNext(path);
    document_.markShowChanged();
    emit padFileChanged();
    status_.set(sourceLabel + " → Board · " + padTitle);
    return id;
}

std::optional<Uuid> ShowEditing::importRenderedAudioToStack(const std::filesystem::path& file, const std::string& title,
                                                            const std::string& sourceLabel) {
    // Checked first: a pad placed for a step that can go nowhere would be a change the operator did not ask for.
    if (!stacks_.activeStack()) {
        status_.set(kNoStackMessage);
        return std::nullopt;
    }
    const auto id = importRenderedAudioToBoard(file, title, sourceLabel);
    if (!id) return std::nullopt;
    const auto pad = document_.show().button(*id);
    if (!pad) return std::nullopt;
    emit renderedPadForStack(*pad);
    view_.setWorkspaceMode(WorkspaceMode::stacks);
    status_.set(sourceLabel + " → Stack · " + pad->title);
    return id;
}

} // namespace qv
