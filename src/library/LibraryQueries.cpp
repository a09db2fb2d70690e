// Relinking and the browser's queries over the library's tracks.
#include "library/LibraryQueries.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "store/media/MediaFiles.h"

namespace qv::library {

namespace {

std::string lowered(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

} // namespace

int relinkShow(ShowSet& show, const std::vector<LibraryTrack>& tracks,
               const std::function<bool(const std::string& path)>& isThere) {
    if (tracks.empty()) return 0;
    // The whole file name, never a part of it: "Bighat.wav" is another sound than "hat.wav".
    std::unordered_map<std::string, std::string> byName;
    for (const auto& t : tracks)
        byName[lowered(t.fileName)] = t.path;
    // Read in place first: only the pages of the pads relinked are written (and so copied).
    const ShowSet& reading = show;
    int changed = 0;
    for (std::size_t g = 0; g < reading.groups.size(); ++g)
        for (std::size_t p = 0; p < reading.groups[g].pages.size(); ++p)
            for (std::size_t b = 0; b < reading.groups[g].pages[p].buttons.size(); ++b) {
                const SoundButton& pad = reading.groups[g].pages[p].buttons[b];
                if (!pad.filePath || pad.filePath->empty() || isThere(*pad.filePath)) continue;
                const std::string name = lowered(std::filesystem::path(*pad.filePath).filename().string());
                const auto it = byName.find(name);
                if (name.empty() || it == byName.end()) continue;
                show.groups[g].pages[p].buttons[b].filePath = it->second;
                ++changed;
            }
    return changed;
}

std::vector<LibraryTrack> filterTracks(const std::vector<LibraryTrack>& tracks, const std::string& query) {
    const std::string q = QString::fromStdString(query).trimmed().toLower().toStdString();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each title's collation key once, not once per comparison.
    std::unordered_map<const LibraryTrack*, QCollatorSortKey> keys;
    std::vector<const LibraryTrack*> order;
    order.reserve(tracks.size());
    for (const auto& t : tracks) {
        if (!q.empty() && lowered(t.title).find(q) == std::string::npos &&
            lowered(t.fileName).find(q) == std::string::npos && lowered(t.folder).find(q) == std::string::npos &&
            lowered(t.relativePath).find(q) == std::string::npos)
            continue;
        order.push_back(&t);
        // Folded first: without ICU the collator ignores its case setting.
        keys.emplace(&t, collator.sortKey(QString::fromStdString(t.title).toCaseFolded()));
    }
    std::stable_sort(order.begin(), order.end(), [&](const LibraryTrack* a, const LibraryTrack* b) {
        if (a->folder != b->folder) return a->folder < b->folder; // UTF-8 bytes: code-point order
        return keys.at(a).compare(keys.at(b)) < 0;
    });
    std::vector<LibraryTrack> result;
    result.reserve(order.size());
    for (const auto* t : order)
        result.push_back(*t);
    return result;
}

std::vector<FolderGroup> groupByFolder(const std::vector<LibraryTrack>& filtered) {
    std::map<std::string, std::vector<LibraryTrack>> groups; // std::string order is code-point order
    for (const auto& t : filtered)
        groups[t.folder.empty() ? "(root)" : t.folder].push_back(t);
    std::vector<FolderGroup> result;
    result.reserve(groups.size());
    for (auto& [folder, list] : groups) {
        std::stable_sort(list.begin(), list.end(),
                         [](const LibraryTrack& a, const LibraryTrack& b) { return a.title < b.title; });
        result.push_back({folder, std::move(list)});
    }
    return result;
}

} // namespace qv::library
