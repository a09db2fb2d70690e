/*
 * Turns a recipe into show options and moves the saved layouts and favourite looks between memory
 * and the settings store. Applying a recipe changes only the options passed in. Both libraries use
 * the same list functions and differ only in record type and key.
 */
#include "model/stage/DsmLayout.h"

#include "model/ShowOptions.h"
#include "model/json/FieldCodec.h"
#include "model/json/SettingsRecord.h"

#include <cmath>

namespace qv {

DsmLayout dsmLayoutOrDefault(std::string_view raw) {
    return json::fromRaw<DsmLayout>(raw).value_or(DsmLayout::standard);
}

void applyDsmLayoutRecipe(ShowOptions& options, const DsmLayoutRecipe& recipe) {
    // Goes through the enumeration, so a base that names no layout is stored as "default", not as
    // its own text.
    options.dsmTemplate = std::string(json::toRaw(dsmLayoutOrDefault(recipe.base)));
    options.dsmShowNotes = recipe.showNotes;
    options.dsmShowCustomText = recipe.showCustomText;
    options.dsmShowShotClock = recipe.showShotClock;
    options.dsmShowStandbyTitle = recipe.showStandby;

    DsmStageExtras extras = options.dsmExtras.value_or(DsmStageExtras{});
    extras.showTimeOfDay = recipe.showTimeOfDay;
    extras.showProgress = recipe.showProgress;
    extras.showNext = recipe.showNext;
    extras.showStageTitle = recipe.showStageTitle;
    extras.clockPoints = finiteOrUnset(recipe.clockPoints);
    extras.clockScale = recipe.fillClock ? DsmClockScale::fill : DsmClockScale::medium;
    extras.messageY = finiteOrUnset(recipe.messageY);
    extras.clockY = finiteOrUnset(recipe.clockY);
    extras.titleY = finiteOrUnset(recipe.titleY);
    extras.nextY = finiteOrUnset(recipe.nextY);
    // The recipe carries no thresholds; this limits the ones already in the extras.
    extras.clampWrapThresholds();
    options.dsmExtras = std::move(extras);
}

std::vector<DsmSavedLayout> DsmLayoutLibrary::load(const SettingsStore& store) {
    return json::readSettingsList<DsmSavedLayout>(store, settingsKey).entries;
}

bool DsmLayoutLibrary::save(const std::vector<DsmSavedLayout>& layouts, SettingsStore& store, std::string* error) {
    // The write rereads the store for entries that do not decode, while a readable one absent from
    // `layouts` is dropped: stored [A, x, B] saved with B alone becomes [B, x].
    return json::writeSettingsList(store, settingsKey, layouts, error);
}

std::vector<DsmLookFavorite> DsmLookLibrary::load(const SettingsStore& store) {
    return json::readSettingsList<DsmLookFavorite>(store, settingsKey).entries;
}

bool DsmLookLibrary::save(const std::vector<DsmLookFavorite>& favorites, SettingsStore& store, std::string* error) {
    return json::writeSettingsList(store, settingsKey, favorites, error);
}

} // namespace qv

namespace qv::json {

// The header declares these instantiations extern, so they must stay here or code using the codecs
// may fail to link.
template struct FieldCodec<DsmLayoutRecipe>;
template struct FieldCodec<DsmSavedLayout>;
template struct FieldCodec<DsmLookFavorite>;

} // namespace qv::json
