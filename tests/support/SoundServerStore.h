#pragma once
// A store that plays on the private sound server of `make test`, for the tests that record what it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "store/AppStore.h"
#include "store/AppStoreOptions.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "support/EventLoop.h"
#include "support/StoreRig.h"

namespace qv::test {

/// A store with `rig`'s folders, settings and prompter, playing on `hardware`.
inline std::unique_ptr<AppStore> storeOnSoundServer(const StoreRig& rig,
                                                    std::shared_ptr<audiohw::PulseAudioHardware> hardware) {
    AppStoreOptions options;
    options.settings = &Settings::standard();
    options.hardware = std::move(hardware);
    options.prompter = rig.prompter;
    return std::make_unique<AppStore>(std::move(options));
}

/// The number of the listed device with that uid.
inline std::optional<std::uint32_t> deviceWithUid(const std::vector<AudioDeviceInfo>& devices, const std::string& uid) {
    for (const auto& d : devices)
        if (d.uid == uid) return d.deviceID();
    return std::nullopt;
}

/// The connection a test's store plays on and the number of the device it waited for.
struct SoundServerStart {
    std::shared_ptr<audiohw::PulseAudioHardware> hardware;
    std::uint32_t device = 0;
};

/// The start of a test that plays on the sound server: `rig`'s store in `store`, on a connection of its
/// own, once its engine lists the device `uid` (and, when `idle`, has no device work left). None, with
/// the test failed, when there is no server or the device never shows.
inline std::optional<SoundServerStart> startStoreOnSoundServer(const StoreRig& rig, const std::string& uid,
                                                               std::unique_ptr<AppStore>& store, bool idle = false) {
    std::string reason;
    auto hardware = audiohw::PulseAudioHardware::create(&reason);
    if (!hardware) {
        ADD_FAILURE() << "no PulseAudio server: " << reason;
        return std::nullopt;
    }
    store = storeOnSoundServer(rig, hardware);
    AudioEngine& engine = store->engine();
    std::optional<std::uint32_t> device;
    if (!settleUntil(
            [&] {
                device = deviceWithUid(engine.detailedOutputDevices(), uid);
                return device.has_value() && (!idle || !engine.devicesBusy());
            },
            std::chrono::seconds(15))) {
        ADD_FAILURE() << "the engine never listed " << uid;
        return std::nullopt;
    }
    return SoundServerStart{std::move(hardware), *device};
}

/// The same on a private sink of the test, loaded first.
template <class Sink>
std::optional<SoundServerStart> startStoreOnSink(const StoreRig& rig, Sink& sink, std::unique_ptr<AppStore>& store,
                                                 bool idle = false) {
    std::string why;
    if (!sink.load(&why)) {
        ADD_FAILURE() << why;
        return std::nullopt;
    }
    return startStoreOnSoundServer(rig, sink.uid(), store, idle);
}

/// The first pad of the page on show becomes a sound pad playing `file` at full volume for `seconds`;
/// `more` sets the rest. The pad as the show now holds it.
inline SoundButton putSoundPad(AppStore& store, const std::filesystem::path& file, const std::string& title,
                               double seconds, const std::function<void(SoundButton&)>& more = {}) {
    SoundButton pad;
    store.document().editShow([&](ShowSet& show) {
        const auto g = std::size_t(std::max<std::int64_t>(show.selectedGroupIndex, 0));
        auto& page = show.groups[g].pages[std::size_t(std::max<std::int64_t>(show.groups[g].selectedPageIndex, 0))];
        auto& button = page.buttons[0];
        button = SoundButton{button.id};
        button.title = title;
        button.filePath = file.string();
        button.duration = seconds;
        button.effects.volume = 1.0f;
        if (more) more(button);
        pad = button;
    });
    return pad;
}

/// Silences both engines and lets the draft writes end before the store goes, so nothing plays or writes
/// into the next test.
inline void closeSoundServerStore(std::unique_ptr<AppStore>& store) {
    if (store) {
        store->engine().hardStopPool(false);
        store->engine().hardStopPool(true);
        store->files().waitForDraftWrites();
    }
    store.reset();
}

} // namespace qv::test
