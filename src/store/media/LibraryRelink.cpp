/*
 * Repairs pads whose file is gone by looking up the file name among the library's tracks. Both
 * sides go through relinkNameKey, so they are matched by the same folded text, and the folder
 * plays no part.
 */
#include "store/media/LibraryRelink.h"

#include <QString>

#include <filesystem>
#include <unordered_map>

#include "model/ShowSet.h"
#include "store/core/PlaybackServices.h"
#include "store/rules/PlaybackRules.h"

namespace qv {

std::string relinkNameKey(std::string_view fileName) {
    return QString::fromUtf8(fileName.data(), qsizetype(fileName.size()))
        .normalized(QString::NormalizationForm_C)
        .toCaseFolded()
        .toStdString();
}

int relinkByFileName(ShowSet& show, const std::vector<LibraryTrack>& tracks,
                     const std::function<bool(const std::string& path)>& isThere) {
    if (tracks.empty()) return 0;
    // Assignment overwrites, which is what lets the last track of a name win.
    std::unordered_map<std::string, std::string> byName;
    for (const auto& t : tracks)
        byName[relinkNameKey(t.fileName)] = t.path;
    // Read in place first: only the pages of the pads relinked are written (and so copied).
    const ShowSet& reading = show;
    int changed = 0;
    for (std::size_t g = 0; g < reading.groups.size(); ++g)
        for (std::size_t p = 0; p < reading.groups[g].pages.size(); ++p)
            for (std::size_t b = 0; b < reading.groups[g].pages[p].buttons.size(); ++b) {
                const SoundButton& pad = reading.groups[g].pages[p].buttons[b];
                // The order matters: hasFile comes first, since the path is dereferenced right
                // after it.
                if (!hasFile(pad) || isThere(*pad.filePath)) continue;
                const std::string name = std::filesystem::path(*pad.filePath).filename().string();
                // A path ending in a slash has no file name and must not match a track.
                const auto it = name.empty() ? byName.end() : byName.find(relinkNameKey(name));
                if (it == byName.end()) continue;
                // Written through the mutable show by index, since pad is a const view used for
                // reading only.
                show.groups[g].pages[p].buttons[b].filePath = it->second;
                ++changed;
            }
    return changed;
}

} // namespace qv
