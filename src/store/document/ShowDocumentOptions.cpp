// Show options between the show, the settings copy and the store. What taking options in applies (the
// clocks, the hero clock cells, the named video surfaces and the audio I/O patch) is the groups' above.
#include "platform/settings/Settings.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

ShowOptions normalised(ShowOptions options) {
    options.ensureBuses();
    options.io.ensureMaps();
    return options;
}

} // namespace

void ShowDocument::setShowOptions(ShowOptions options) {
    // Publication only: the settings copy is written by persistShowOptions, after an operator's edit.
    assign(showOptions_, std::move(options), &ShowDocument::showOptionsChanged);
}

void ShowDocument::loadShowOptions() {
    ShowOptions options;
    if (show_->options) {
        options = *show_->options;
    } else {
        options = readStoredShowOptions(settings().store()).value_or(ShowOptions{});
        editShow([&](ShowSet& s) { s.options = options; });
    }
    options = normalised(std::move(options));
    if (options.scoreboardHomeScore == 0 && show_->homeScore != 0) options.scoreboardHomeScore = show_->homeScore;
    if (options.scoreboardAwayScore == 0 && show_->awayScore != 0) options.scoreboardAwayScore = show_->awayScore;
    setShowOptions(std::move(options));
}

void ShowDocument::adoptOptionsFromShow() {
    ShowOptions options;
    if (show_->options) {
        options = *show_->options;
    } else {
        options = showOptions_;
        options.ensureBuses();
        editShow([&](ShowSet& s) { s.options = options; });
    }
    options = normalised(std::move(options));
    options.scoreboardHomeScore = show_->homeScore;
    options.scoreboardAwayScore = show_->awayScore;
    setShowOptions(std::move(options));
    emit showOptionsAdopted();
}

void ShowDocument::syncOptionsIntoShowForSave() {
    auto options = normalised(showOptions_);
    setShowOptions(options);
    const bool same = show_->options && *show_->options == options && show_->homeScore == options.scoreboardHomeScore &&
                      show_->awayScore == options.scoreboardAwayScore;
    if (same) return;
    editShow([&](ShowSet& s) {
        s.homeScore = options.scoreboardHomeScore;
        s.awayScore = options.scoreboardAwayScore;
        s.options = std::move(options);
    });
}

void ShowDocument::persistShowOptions(bool markShowDirty) {
    syncOptionsIntoShowForSave();
    // An options record that cannot be encoded leaves the settings copy as it was; the show has it.
    settings().writeRecord(ShowOptions::settingsKey,
                           [this](SettingsStore& to) { return writeStoredShowOptions(to, showOptions_); });
    if (markShowDirty) markShowChanged();
    emit showOptionsChanged();
}

void ShowDocument::editShowOptions(const std::function<void(ShowOptions&)>& edit) {
    auto options = showOptions_;
    edit(options);
    setShowOptions(std::move(options));
    persistShowOptions(true);
}

} // namespace qv
