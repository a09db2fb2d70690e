#pragma once
// The machine's named video outputs ("Main Display", "DSM", "Scoreboard", "Display 4" …), each bound to
// a connected screen by index. They belong to the computer, not the show: the list is kept in the
// settings store under "qv.video.surfaces" (a JSON array) and the default under
// "qv.video.defaultSurface", and every change is written at once.
//
// Threads: main thread.
#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Uuid.h"
#include "store/core/PlaybackServices.h" // VideoSurface

namespace qv {

class ScreenList;
class SettingsStore;

class VideoSurfaceList final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSurfacesKey = "qv.video.surfaces";
    static constexpr const char* kDefaultKey = "qv.video.defaultSurface";

    /// Reads the stored list and default; writes nothing. Unreadable or empty stored data gives the one
    /// "Main Display" surface on screen 0.
    VideoSurfaceList(SettingsStore& settings, std::shared_ptr<ScreenList> screens, QObject* parent = nullptr);

    const std::vector<VideoSurface>& surfaces() const { return surfaces_; }
    std::optional<Uuid> defaultSurfaceId() const { return defaultSurfaceId_; }
    /// The connected screens the indices address.
    const std::shared_ptr<ScreenList>& screens() const { return screens_; }

    /// Pulls indices past the last screen back onto it, then adds "Main Display" / "Display n" for screens
    /// beyond the list (skipping names already there) and writes the list; nothing is written when the
    /// list already covers every screen.
    void refreshScreenIndices();
    /// Appends a surface on the last connected screen; duplicate names are accepted.
    void addSurface(const std::string& name);
    /// Removes every surface with the id; a removed default moves to the new first surface (none when the
    /// list is empty). Writes the list in every case.
    void removeSurface(const Uuid& id);
    void setSurfaceName(const Uuid& id, const std::string& name);
    /// Floored at 0, no upper bound (the screen may come back).
    void setScreen(const Uuid& id, int index);
    /// Stores an id (not checked against the list); none keeps the stored key as it was.
    void setDefault(const std::optional<Uuid>& id);
    /// Adds a surface of that name unless one exists (letter case ignored): on screen 1 when
    /// `preferSecondary` and there are two screens or more, else on the last screen.
    void ensureNamedSurface(const std::string& name, bool preferSecondary);

    /// The JSON array the settings value holds; nothing when a name cannot be encoded.
    static std::optional<std::string> encode(const std::vector<VideoSurface>& surfaces);
    /// The surfaces of a stored value; nothing when it is not an array of complete surface objects.
    static std::optional<std::vector<VideoSurface>> decode(const std::string& bytes);

signals:
    /// The list or the default changed.
    void surfacesChanged();

private:
    int screenCount() const;
    VideoSurface* find(const Uuid& id);
    void persistSurfaces();

    SettingsStore& settings_;
    std::shared_ptr<ScreenList> screens_;
    std::vector<VideoSurface> surfaces_;
    std::optional<Uuid> defaultSurfaceId_;
};

} // namespace qv
