// Show options between the show, the settings copy and the store. Applying the audio I/O patch, the
// clocks and the stage surfaces arrives with the editing operations that own them.
#include "model/UIPrefs.h"
#include "platform/settings/SettingsStore.h"
#include "store/AppStore.h"

namespace qv {

namespace {

ShowOptions normalised(ShowOptions options) {
    options.ensureBuses();
    options.io.ensureMaps();
    return options;
}

} // namespace

void AppStore::setShowOptions(ShowOptions options) {
    if (!assign(showOptions_, std::move(options), &AppStore::showOptionsChanged)) return;
    writeStoredShowOptions(SettingsStore::standard(), showOptions_);
}

void AppStore::loadShowOptions() {
    ShowOptions options;
    if (show_->options) {
        options = *show_->options;
    } else {
        options = readStoredShowOptions(SettingsStore::standard()).value_or(ShowOptions{});
        editShow([&](ShowSet& s) { s.options = options; });
    }
    setShowOptions(normalised(std::move(options)));
    setIoPatchLiveMode(UIPrefs::ioPatchLiveMode());
}

void AppStore::adoptOptionsFromShow() {
    if (show_->options) {
        setShowOptions(normalised(*show_->options));
        return;
    }
    auto options = normalised(showOptions_);
    setShowOptions(options);
    editShow([&](ShowSet& s) { s.options = std::move(options); });
}

void AppStore::syncOptionsIntoShowForSave() {
    auto options = normalised(showOptions_);
    const bool same = show_->options && *show_->options == options && show_->homeScore == options.scoreboardHomeScore &&
                      show_->awayScore == options.scoreboardAwayScore;
    if (same) return;
    editShow([&](ShowSet& s) {
        s.homeScore = options.scoreboardHomeScore;
        s.awayScore = options.scoreboardAwayScore;
        s.options = std::move(options);
    });
}

} // namespace qv
