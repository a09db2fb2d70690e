#include "model/stage/DsmLayout.h"

#include "model/ShowOptions.h"
#include "model/json/JsonCodec.h"
#include "model/json/SettingsRecord.h"

#include <cmath>

namespace qv {

DsmLayout dsmLayoutOrDefault(std::string_view raw) {
    return json::fromRaw<DsmLayout>(raw).value_or(DsmLayout::standard);
}

void applyDsmLayoutRecipe(ShowOptions& options, const DsmLayoutRecipe& recipe) {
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
    extras.clampWrapThresholds();
    options.dsmExtras = std::move(extras);
}

std::vector<DsmSavedLayout> DsmLayoutLibrary::load(const SettingsStore& store) {
    return json::readSettingsList<DsmSavedLayout>(store, settingsKey).entries;
}

bool DsmLayoutLibrary::save(const std::vector<DsmSavedLayout>& layouts, SettingsStore& store, std::string* error) {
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

DsmLayoutRecipe Codec<DsmLayoutRecipe>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    DsmLayoutRecipe recipe;
    recipe.base = r.required<std::string>("base");
    recipe.showTimeOfDay = r.required<bool>("showTimeOfDay");
    recipe.showProgress = r.required<bool>("showProgress");
    recipe.showNext = r.required<bool>("showNext");
    recipe.showNotes = r.required<bool>("showNotes");
    recipe.showCustomText = r.required<bool>("showCustomText");
    recipe.showShotClock = r.required<bool>("showShotClock");
    recipe.showStandby = r.required<bool>("showStandby");
    recipe.showStageTitle = r.required<bool>("showStageTitle");
    recipe.messageY = r.optional<double>("messageY");
    recipe.clockY = r.optional<double>("clockY");
    recipe.titleY = r.optional<double>("titleY");
    recipe.nextY = r.optional<double>("nextY");
    recipe.clockPoints = r.required<double>("clockPoints");
    recipe.fillClock = r.required<bool>("fillClock");
    return recipe;
}

void Codec<DsmLayoutRecipe>::write(Writer& out, const DsmLayoutRecipe& v) {
    ObjectWriter w(out);
    w.set("base", v.base);
    w.set("clockPoints", v.clockPoints);
    w.setOptional("clockY", v.clockY);
    w.set("fillClock", v.fillClock);
    w.setOptional("messageY", v.messageY);
    w.setOptional("nextY", v.nextY);
    w.set("showCustomText", v.showCustomText);
    w.set("showNext", v.showNext);
    w.set("showNotes", v.showNotes);
    w.set("showProgress", v.showProgress);
    w.set("showShotClock", v.showShotClock);
    w.set("showStageTitle", v.showStageTitle);
    w.set("showStandby", v.showStandby);
    w.set("showTimeOfDay", v.showTimeOfDay);
    w.setOptional("titleY", v.titleY);
    w.end();
}

DsmSavedLayout Codec<DsmSavedLayout>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    return DsmSavedLayout{r.required<Uuid>("id"), r.required<std::string>("name"),
                          r.required<DsmLayoutRecipe>("recipe")};
}

void Codec<DsmSavedLayout>::write(Writer& out, const DsmSavedLayout& v) {
    ObjectWriter w(out);
    w.set("id", v.id);
    w.set("name", v.name);
    w.set("recipe", v.recipe);
    w.end();
}

DsmLookFavorite Codec<DsmLookFavorite>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    return DsmLookFavorite{r.required<Uuid>("id"), r.required<std::string>("name"), r.required<DsmStageLook>("look")};
}

void Codec<DsmLookFavorite>::write(Writer& out, const DsmLookFavorite& v) {
    ObjectWriter w(out);
    w.set("id", v.id);
    w.set("look", v.look);
    w.set("name", v.name);
    w.end();
}

} // namespace qv::json
