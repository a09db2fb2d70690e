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

#include "store/playback/PlaybackServices.h" // VideoSurface
#include "platform/core/Uuid.h"

namespace qv {

class ScreenList;
class SettingsStore;

class VideoSurfaceList final : public QObject {
    Q_OBJECT
public:
    VideoSurfaceList(SettingsStore& settings, std::shared_ptr<ScreenList> screens, QObject* parent = nullptr);

    const std::vector<VideoSurface>& surfaces() const { return surfaces_; }
    std::optional<Uuid> defaultSurfaceId() const { return defaultSurfaceId_; }

    void refreshScreenIndices();
    void addSurface(const std::string& name);
    void removeSurface(const Uuid& id);
    void setSurfaceName(const Uuid& id, const std::string& name);
    void setScreen(const Uuid& id, int index);
    void setDefault(const std::optional<Uuid>& id);
    void ensureNamedSurface(const std::string& name, bool preferSecondary);

signals:
    /// The list or the default changed.
    void surfacesChanged();

private:
    void persistSurfaces();

    SettingsStore& settings_;
    std::shared_ptr<ScreenList> screens_;
    std::vector<VideoSurface> surfaces_;
    std::optional<Uuid> defaultSurfaceId_;
};

} // namespace qv
