// The browser's queries over the library's tracks.
#include "library/LibraryQueries.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace qv::library {

namespace {

// Goes through QString so that letters outside ASCII are lowered too, which a byte-by-byte pass
// over UTF-8 would miss.
std::string lowered(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

} // namespace

std::vector<LibraryTrack> filterTracks(const std::vector<LibraryTrack>& tracks, const std::string& query) {
    const std::string q = QString::fromStdString(query).trimmed().toLower().toStdString();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each title's collation key once, not once per comparison.
    std::unordered_map<const LibraryTrack*, QCollatorSortKey> keys;
    // Pointers into `tracks` are sorted, and double as the lookup into `keys`; whole tracks are
    // copied only once the order is settled.
    std::vector<const LibraryTrack*> order;
    order.reserve(tracks.size());
    for (const auto& t : tracks) {
        // Each field is searched by itself for the query as one unbroken run, inner spaces
        // included: "live set" does not match a title "live" in a folder "set".
        if (!q.empty() && lowered(t.title).find(q) == std::string::npos &&
            lowered(t.fileName).find(q) == std::string::npos && lowered(t.folder).find(q) == std::string::npos &&
            lowered(t.relativePath).find(q) == std::string::npos)
            continue;
        order.push_back(&t);
        // Folded first: without ICU the collator ignores its case setting.
        keys.emplace(&t, collator.sortKey(QString::fromStdString(t.title).toCaseFolded()));
    }
    // Stable, so tracks equal in folder and title key stay in the order they came in.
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
    // The scan stores only a folder's last name, so tracks from "A/Live" and "B/Live" share the
    // group "Live".
    for (const auto& t : filtered)
        groups[t.folder.empty() ? "(root)" : t.folder].push_back(t);
    std::vector<FolderGroup> result;
    result.reserve(groups.size());
    for (auto& [folder, list] : groups) {
        // Replaces the localised order within the group by byte order: "Zoo" comes before "apple".
        std::stable_sort(list.begin(), list.end(),
                         [](const LibraryTrack& a, const LibraryTrack& b) { return a.title < b.title; });
        result.push_back({folder, std::move(list)});
    }
    return result;
}

} // namespace qv::library
