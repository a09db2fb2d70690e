/*
 * Keeps a list of named surfaces in memory and mirrors it to the settings store as JSON. The
 * constructor loads and checks the stored values; after that the edits change the vector first and
 * then go through persistSurfaces(), which writes and signals. The default is held and stored
 * separately, by id, so removing a surface has to mend it too. Screen indices are clamped to the
 * connected screens only when refreshScreenIndices() is called, so until then an index may point
 * past the last screen.
 */
#include "stage/video/VideoSurfaceList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "platform/settings/SettingsStore.h"
#include "stage/outputs/ScreenList.h"
#include "store/core/MediaFiles.h"

namespace qv {

namespace {

VideoSurface makeSurface(std::string name, int screen) {
    VideoSurface s;
    s.name = std::move(name);
    s.preferredScreenIndex = screen;
    return s;
}

} // namespace

// The settings are held by reference and must outlive this object. The screen list may be null,
// which counts as no screens.
VideoSurfaceList::VideoSurfaceList(SettingsStore& settings, std::shared_ptr<ScreenList> screens, QObject* parent)
    : QObject(parent), settings_(settings), screens_(std::move(screens)) {
    // The fallback goes in first, so the list has a front() for the default below whatever the
    // store holds.
    surfaces_ = {makeSurface("Main Display", 0)};
    if (const auto stored = settings_.dataValue(kSurfacesKey))
        if (auto list = decode(*stored); list && !list->empty()) surfaces_ = std::move(*list);
    defaultSurfaceId_ = surfaces_.front().id;
    // A stored default counts only if its id is still in the list; otherwise the first surface
    // stays the default.
    if (const auto text = settings_.stringValue(kDefaultKey))
        if (const auto id = Uuid::parse(*text))
            if (std::any_of(surfaces_.begin(), surfaces_.end(), [&](const VideoSurface& s) { return s.id == *id; }))
                defaultSurfaceId_ = *id;
}

int VideoSurfaceList::screenCount() const { return screens_ ? int(screens_->screens().size()) : 0; }

VideoSurface* VideoSurfaceList::find(const Uuid& id) {
    const auto it = std::find_if(surfaces_.begin(), surfaces_.end(), [&](const VideoSurface& s) { return s.id == id; });
    return it == surfaces_.end() ? nullptr : &*it;
}

// With two screens, a surface on index 3 moves to 1. With none connected the indices fall to 0,
// and the list is never shorter than the screen count, so nothing is added.
void VideoSurfaceList::refreshScreenIndices() {
    const int n = screenCount();
    bool moved = false;
    for (VideoSurface& s : surfaces_)
        if (s.preferredScreenIndex >= n) {
            s.preferredScreenIndex = std::max(0, n - 1);
            moved = true;
        }
    if (int(surfaces_.size()) >= n) {
        // Only the published list moves; the stored one follows with the next write.
        if (moved) emit surfacesChanged();
        return;
    }
    const int count = int(surfaces_.size());
    // One "Main Display" and three screens give "Display 2" on index 1 and "Display 3" on index 2:
    // the number in a name is the index plus one. A name already taken is passed over, not
    // renumbered.
    for (int i = count; i < n; ++i) {
        const std::string name = i == 0 ? std::string("Main Display") : "Display " + std::to_string(i + 1);
        if (std::any_of(surfaces_.begin(), surfaces_.end(), [&](const VideoSurface& s) { return s.name == name; }))
            continue;
        surfaces_.push_back(makeSurface(name, i));
    }
    persistSurfaces();
}

void VideoSurfaceList::addSurface(const std::string& name) {
    surfaces_.push_back(makeSurface(name, std::max(0, screenCount() - 1)));
    persistSurfaces();
}

void VideoSurfaceList::removeSurface(const Uuid& id) {
    std::erase_if(surfaces_, [&](const VideoSurface& s) { return s.id == id; });
    // The surface is already gone here, so front() is the new first one. Moving the default emits
    // surfacesChanged before the list is written, and persistSurfaces() then emits it again.
    if (defaultSurfaceId_ == id) setDefault(surfaces_.empty() ? std::nullopt : std::optional(surfaces_.front().id));
    persistSurfaces();
}

void VideoSurfaceList::setSurfaceName(const Uuid& id, const std::string& name) {
    VideoSurface* s = find(id);
    if (!s) return;
    s->name = name;
    persistSurfaces();
}

void VideoSurfaceList::setScreen(const Uuid& id, int index) {
    VideoSurface* s = find(id);
    if (!s) return;
    // An index past the last screen is kept and stored until refreshScreenIndices() pulls it back.
    s->preferredScreenIndex = std::max(0, index);
    persistSurfaces();
}

void VideoSurfaceList::setDefault(const std::optional<Uuid>& id) {
    defaultSurfaceId_ = id;
    // Without an id the old key stays in the store; the next load takes it up only if a surface
    // with that id exists.
    if (id) settings_.setString(kDefaultKey, id->string());
    emit surfacesChanged();
}

void VideoSurfaceList::ensureNamedSurface(const std::string& name, bool preferSecondary) {
    const std::string wanted = asciiLower(name);
    if (std::any_of(surfaces_.begin(), surfaces_.end(),
                    [&](const VideoSurface& s) { return asciiLower(s.name) == wanted; }))
        return;
    const int n = screenCount();
    // With three screens this gives index 1 when the second is preferred and 2 otherwise; with one
    // screen or none it gives 0 either way.
    surfaces_.push_back(makeSurface(name, preferSecondary && n >= 2 ? 1 : std::max(0, n - 1)));
    persistSurfaces();
}

void VideoSurfaceList::persistSurfaces() {
    // When encoding fails the store keeps its previous value, while the changed list stays in
    // memory and is still announced.
    if (const auto bytes = encode(surfaces_)) settings_.setData(kSurfacesKey, *bytes);
    emit surfacesChanged();
}

std::optional<std::string> VideoSurfaceList::encode(const std::vector<VideoSurface>& surfaces) {
    nlohmann::json list = nlohmann::json::array();
    for (const VideoSurface& s : surfaces)
        list.push_back({{"id", s.id.string()}, {"name", s.name}, {"preferredScreenIndex", s.preferredScreenIndex}});
    try {
        // dump() throws on invalid UTF-8, so one bad name keeps the whole list from being encoded.
        return list.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // a name that is not UTF-8
    }
}

std::optional<std::vector<VideoSurface>> VideoSurfaceList::decode(const std::string& bytes) {
    // With exceptions turned off, malformed text yields a discarded value, which is no array and
    // so fails the next test.
    const nlohmann::json list = nlohmann::json::parse(bytes, nullptr, false);
    if (!list.is_array()) return std::nullopt;
    std::vector<VideoSurface> surfaces;
    for (const nlohmann::json& item : list) {
        // One bad entry rejects the whole list, so a partly read list is never returned. An empty
        // array is accepted here and left to the caller.
        if (!item.is_object()) return std::nullopt;
        const auto id = item.find("id");
        const auto name = item.find("name");
        const auto index = item.find("preferredScreenIndex");
        if (id == item.end() || name == item.end() || index == item.end()) return std::nullopt;
        // A number written with a fraction, such as 1.0, is not an integer to the parser and is
        // refused.
        if (!id->is_string() || !name->is_string() || !index->is_number_integer()) return std::nullopt;
        const auto parsed = Uuid::parse(id->get<std::string>());
        if (!parsed) return std::nullopt;
        // An index beyond int would wrap: the whole value is unreadable, as any other bad field.
        if (index->is_number_unsigned() ? index->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                                        : (index->get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                           index->get<std::int64_t>() > std::numeric_limits<int>::max()))
            return std::nullopt;
        VideoSurface s;
        s.id = *parsed;
        s.name = name->get<std::string>();
        s.preferredScreenIndex = int(index->get<std::int64_t>());
        surfaces.push_back(std::move(s));
    }
    return surfaces;
}

} // namespace qv
