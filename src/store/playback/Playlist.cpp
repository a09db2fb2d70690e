// The page playlist: the current page's sound pads with a file, played one after another as board-fired
// pads end (or at random with "Shuffle").
#include <QRandomGenerator>

#include "model/CueKind.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"

namespace qv {

std::vector<SoundButton> Playback::playablePads() const {
    std::vector<SoundButton> list;
    for (auto& b : document_.currentPage().buttons)
        if (playsAudio(b.kind) && hasFile(b)) list.push_back(std::move(b));
    return list;
}

void Playback::playlistSkip() {
    const auto list = playablePads();
    if (list.empty()) return;
    const int n = int(list.size());
    const int next = modes_->flags().count(ModePillID::shuffle) ? int(QRandomGenerator::global()->bounded(n))
                                                                : (std::max(playlistIndex_, -1) + 1) % n;
    setPlaylistIndex(next);
    fire(list[std::size_t(next)]);
}

void Playback::startPlaylistFromSelection() {
    setPlaylistActive(true);
    modes_->setLit(ModePillID::playlist, true);
    const auto list = playablePads();
    if (list.empty()) return;
    if (selectedButtonId_) {
        const auto it =
            std::find_if(list.begin(), list.end(), [&](const SoundButton& b) { return b.id == *selectedButtonId_; });
        if (it != list.end()) setPlaylistIndex(int(it - list.begin()));
    }
    // The position survives page changes; one past this page's list starts it from the top.
    if (playlistIndex_ < 0 || playlistIndex_ >= int(list.size())) setPlaylistIndex(0);
    fire(list[std::size_t(playlistIndex_)]);
}

} // namespace qv
