/*
 * Registers one factory per sheet in `parts.sheets`. The factories capture nothing: whatever a
 * view needs is fetched from the store at the moment the sheet opens, so each opening sees the
 * store's current services and project.
 */
#include "library/views/LibraryParts.h"

#include "library/MediaLibraryService.h"
#include "library/views/MediaLibraryView.h"
#include "library/views/MediaSyncView.h"
#include "shell/PlaceholderPanel.h"
#include "store/AppStore.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"

namespace qv {

void addLibraryParts(ShellParts& parts) {
    parts.sheets[Sheet::showLibrary] = [](AppStore& store, QWidget* parent) -> QWidget* {
        // The browser shows the live service; a store given only the plain stand-in has none to show.
        auto service =
            std::dynamic_pointer_cast<library::MediaLibraryService>(store.playback().playbackServices().library);
        // The cast gives null both for an absent library and for one of another type, and the
        // sheet then opens with an explanation instead of failing.
        if (!service)
            return new PlaceholderPanel("Media Library", "the media library is not running in this session", parent);
        return new libraryviews::MediaLibraryView(*service, store.media(), store.shell(), store, parent);
    };
    parts.sheets[Sheet::showMissingMedia] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new libraryviews::MediaSyncView(store.files().project(), store.document(), store.media(), store.shell(),
                                               store, parent);
    };
}

} // namespace qv
