#pragma once
// A store that plays on the private sound server of `make test`, for the tests that record what it plays.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "store/AppStore.h"
#include "store/core/AppStoreOptions.h"
#include "store/files/ShowFiles.h"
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
