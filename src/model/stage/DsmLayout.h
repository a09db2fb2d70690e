#pragma once
// The stage display's five built-in layouts, layout recipes, and the operator's saved layouts and
// favourite looks. The two lists belong to this computer, not to the show: they live in the user
// settings store under "qv.dsm.savedLayouts" and "qv.dsm.lookFavorites".
#include "model/json/FieldList.h"
#include "model/stage/DsmStageExtras.h"
#include "platform/core/Uuid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class SettingsStore;
struct ShowOptions;

/// `standard` is stored as "default" (the confidence view).
enum class DsmLayout { standard, walkup, nextcue, timeout, countdown };

/// The layout a stored text names; any text that is none of the raw values (matched exactly,
/// case-sensitively) counts as `standard`.
DsmLayout dsmLayoutOrDefault(std::string_view raw);

/// A choice of layout, element switches and vertical positions that can be applied in one step.
struct DsmLayoutRecipe {
    std::string base; // raw value of a DsmLayout; kept as any text
    bool showTimeOfDay = false;
    bool showProgress = false;
    bool showNext = false;
    bool showNotes = false;
    bool showCustomText = false;
    bool showShotClock = false;
    bool showStandby = false;
    bool showStageTitle = false;
    std::optional<double> messageY; // fractions of the stage height; unset clears the position
    std::optional<double> clockY;
    std::optional<double> titleY;
    std::optional<double> nextY;
    double clockPoints = 0;
    bool fillClock = false; // clock scale fill, else medium (a recipe cannot express large)

    friend bool operator==(const DsmLayoutRecipe&, const DsmLayoutRecipe&) = default;
};

struct DsmSavedLayout {
    Uuid id = Uuid::random();
    std::string name;
    DsmLayoutRecipe recipe;

    friend bool operator==(const DsmSavedLayout&, const DsmSavedLayout&) = default;
};

struct DsmLookFavorite {
    Uuid id = Uuid::random();
    std::string name;
    DsmStageLook look;

    friend bool operator==(const DsmLookFavorite&, const DsmLookFavorite&) = default;
};

/// The saved layouts of this computer, in the store given (the Settings service's; a write through it is
/// announced with `Settings::writeRecord`). Main thread.
struct DsmLayoutLibrary {
    static constexpr std::string_view settingsKey = "qv.dsm.savedLayouts";
    /// The stored layouts in stored order; nothing stored gives an empty list. A stored entry that
    /// does not decode is left out (and left in the store).
    static std::vector<DsmSavedLayout> load(const SettingsStore& store);
    /// Replaces the stored list, keeping in place the stored entries that `load` could not read.
    /// False (with the reason in `error`) when the list cannot be encoded; then nothing is written.
    static bool save(const std::vector<DsmSavedLayout>& layouts, SettingsStore& store, std::string* error = nullptr);
};

/// The favourite looks of this computer; same rules as DsmLayoutLibrary.
struct DsmLookLibrary {
    static constexpr std::string_view settingsKey = "qv.dsm.lookFavorites";
    static std::vector<DsmLookFavorite> load(const SettingsStore& store);
    static bool save(const std::vector<DsmLookFavorite>& favorites, SettingsStore& store, std::string* error = nullptr);
};

/// Applies a recipe to the show options: the layout name, the four stage switches of the options,
/// and the recipe's switches, clock size and positions in the extras (the default extras when none
/// are stored); warning thresholds are limited to 0…3600 s. Extras fields the recipe does not name
/// keep their values. A clock size or position that is not finite is taken as unset. The caller
/// persists the options and redraws the stage.
void applyDsmLayoutRecipe(ShowOptions& options, const DsmLayoutRecipe& recipe);

} // namespace qv

template <> struct qv::json::EnumStrings<qv::DsmLayout> {
    static constexpr std::array<std::pair<qv::DsmLayout, std::string_view>, 5> items{
        {{qv::DsmLayout::standard, "default"},
         {qv::DsmLayout::walkup, "walkup"},
         {qv::DsmLayout::nextcue, "nextcue"},
         {qv::DsmLayout::timeout, "timeout"},
         {qv::DsmLayout::countdown, "countdown"}}};
};

template <> struct qv::json::Fields<qv::DsmLayoutRecipe> {
    using T = qv::DsmLayoutRecipe;
    static constexpr auto list =
        fieldList(req("base", &T::base), req("showTimeOfDay", &T::showTimeOfDay), req("showProgress", &T::showProgress),
                  req("showNext", &T::showNext), req("showNotes", &T::showNotes),
                  req("showCustomText", &T::showCustomText), req("showShotClock", &T::showShotClock),
                  req("showStandby", &T::showStandby), req("showStageTitle", &T::showStageTitle),
                  opt("messageY", &T::messageY), opt("clockY", &T::clockY), opt("titleY", &T::titleY),
                  opt("nextY", &T::nextY), req("clockPoints", &T::clockPoints), req("fillClock", &T::fillClock));
};

extern template struct qv::json::FieldCodec<qv::DsmLayoutRecipe>;

template <> struct qv::json::Fields<qv::DsmSavedLayout> {
    using T = qv::DsmSavedLayout;
    static T blank() { return {Uuid{}, {}, {}}; }
    static constexpr auto list = fieldList(req("id", &T::id), req("name", &T::name), req("recipe", &T::recipe));
};

extern template struct qv::json::FieldCodec<qv::DsmSavedLayout>;

template <> struct qv::json::Fields<qv::DsmLookFavorite> {
    using T = qv::DsmLookFavorite;
    static T blank() { return {Uuid{}, {}, {}}; }
    static constexpr auto list = fieldList(req("id", &T::id), req("name", &T::name), req("look", &T::look));
};

extern template struct qv::json::FieldCodec<qv::DsmLookFavorite>;
