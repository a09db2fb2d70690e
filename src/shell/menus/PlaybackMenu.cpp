// Playback: stop, pause, skip, fade out, and the page reset.
#include "engine/AudioEngine.h"
#include "shell/menus/MenuBar.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv::shell {

namespace {

// Every sounding voice of both engines stops at once, the pause ends, the playlist starts over. Video
// on the stage surfaces keeps playing.
void resetPage(AppStore& store) {
    AudioEngine& engine = store.engine();
    for (const bool monitor : {false, true})
        for (const auto& slot : monitor ? engine.mSlots() : engine.bSlots())
            if (slot->busy) engine.hardStop(*slot, monitor);
    engine.setPaused(false);
    engine.publishVoices();
    store.playback().setPlaylistIndex(0);
    store.shell().setStatusMessage("Page reset");
}

} // namespace

QMenu* buildPlaybackMenu(const MenuServices& services, QWidget* parent) {
    AppStore* store = services.store;
    auto* menu = new QMenu(QObject::tr("&Playback"), parent);
    addCommand(menu, QObject::tr("Stop All"), {}, [store] {
        store->playback().stopAllSounds(false);
        store->shell().setStatusMessage("Stop All");
    });
    addCommand(menu, QObject::tr("Pause"), {}, [store] { store->playback().toggleFlag("Pause"); });
    addCommand(menu, QObject::tr("Next / Skip"), {}, [store] { store->playback().playlistSkip(); });
    addCommand(menu, QObject::tr("Fade Out"), {}, [store] { store->playback().toggleFlag("Fade Out"); });
    menu->addSeparator();
    addCommand(menu, QObject::tr("Reset Page"), {}, [store] { resetPage(*store); });
    return menu;
}

} // namespace qv::shell
