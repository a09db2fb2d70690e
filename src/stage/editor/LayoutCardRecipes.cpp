/*
 * Supplies the recipes the layout card applies and edits the list it saves. A single static table
 * holds the label and recipe of each built-in layout, and the lookups reach it through
 * layoutIndex(). currentRecipe() goes the other way, from show options to a recipe, and turns to
 * the same table when the stored clock size is unusable. The list functions change the caller's
 * vector in place and store nothing, so writing it out is left to the caller.
 */
#include "stage/editor/LayoutCardRecipes.h"

#include <algorithm>
#include <cmath>

namespace qv::layoutcard {

namespace {

struct BuiltInLayout {
    const char* label;
    DsmLayoutRecipe recipe; // switches not named are off; no positions
};

// The entries must stay in the order of `kLayouts`: `walkup` is at index 1 there and so gets
// "Walk-up" with 200 points. The named fields of an entry must follow their order in
// DsmLayoutRecipe, or the table does not compile.
const BuiltInLayout& builtIn(DsmLayout layout) {
    static const BuiltInLayout table[] = {
        {"Confidence",
         {.base = "default", .showNotes = true, .showCustomText = true, .showStandby = true, .showStageTitle = true,
          .clockPoints = 112}},
        {"Walk-up",
         {.base = "walkup", .showTimeOfDay = true, .showProgress = true, .showCustomText = true, .showStandby = true,
          .clockPoints = 200}},
        {"Now / Next", {.base = "nextcue", .showNext = true, .showNotes = true, .showStandby = true, .clockPoints = 84}},
        {"Timeout",
         {.base = "timeout", .showProgress = true, .showShotClock = true, .showStandby = true, .clockPoints = 200}},
        {"Timer", {.base = "countdown", .clockPoints = 240, .fillClock = true}},
    };
    return table[layoutIndex(layout)];
}

} // namespace

int layoutIndex(DsmLayout layout) {
    const auto at = std::find(kLayouts.begin(), kLayouts.end(), layout);
    // A layout that is not in `kLayouts` counts as the first one, which keeps the result a valid
    // index for the table and the picker.
    return at == kLayouts.end() ? 0 : int(at - kLayouts.begin());
}

QString layoutLabel(DsmLayout layout) { return QString::fromUtf8(builtIn(layout).label); }

double defaultClockPoints(DsmLayout layout) { return builtIn(layout).recipe.clockPoints; }

DsmLayoutRecipe builtInRecipe(DsmLayout layout) { return builtIn(layout).recipe; }

DsmLayoutRecipe currentRecipe(const ShowOptions& options) {
    const DsmLayout layout = dsmLayoutOrDefault(options.dsmTemplate);
    const DsmStageExtras extras = options.dsmExtras.value_or(DsmStageExtras{});
    DsmLayoutRecipe r;
    r.base = std::string(json::toRaw(layout));
    r.showTimeOfDay = extras.showTimeOfDay;
    r.showProgress = extras.showProgress;
    r.showNext = extras.showNext;
    r.showNotes = options.dsmShowNotes;
    r.showCustomText = options.dsmShowCustomText;
    r.showShotClock = options.dsmShowShotClock;
    r.showStandby = options.dsmShowStandbyTitle;
    // Unset counts as shown, as it does for the card's "Stage name" switch, so the recipe matches
    // the box on screen.
    r.showStageTitle = extras.showStageTitle.value_or(true);
    r.messageY = finiteOrUnset(extras.messageY);
    r.clockY = finiteOrUnset(extras.clockY);
    r.titleY = finiteOrUnset(extras.titleY);
    r.nextY = finiteOrUnset(extras.nextY);
    const std::optional<double> points = finiteOrUnset(extras.clockPoints);
    // On the countdown layout a stored size of 0 gives 240, and a stored 96 stays 96.
    r.clockPoints = points && *points > 0 ? *points : defaultClockPoints(layout);
    // The countdown layout fills the screen whatever scale is stored. On the other layouts medium
    // and large both give false.
    r.fillClock = extras.clockScale == DsmClockScale::fill || layout == DsmLayout::countdown;
    return r;
}

std::optional<Uuid> saveNamed(std::vector<DsmSavedLayout>& layouts, const QString& typedName,
                              const DsmLayoutRecipe& recipe) {
    const QString name = typedName.trimmed();
    if (name.isEmpty()) return std::nullopt;
    // Typing " show a " when "Show A" exists replaces that entry's recipe and leaves its name
    // spelled "Show A".
    for (DsmSavedLayout& saved : layouts)
        if (QString::fromStdString(saved.name).compare(name, Qt::CaseInsensitive) == 0) {
            saved.recipe = recipe;
            return saved.id;
        }
    DsmSavedLayout added;
    added.name = name.toStdString();
    added.recipe = recipe;
    layouts.push_back(std::move(added));
    // Read from the list, since `added` has been moved from.
    return layouts.back().id;
}

bool updateRecipe(std::vector<DsmSavedLayout>& layouts, const Uuid& id, const DsmLayoutRecipe& recipe) {
    const auto at = std::find_if(layouts.begin(), layouts.end(), [&](const DsmSavedLayout& l) { return l.id == id; });
    if (at == layouts.end()) return false;
    at->recipe = recipe;
    return true;
}

void removeLayout(std::vector<DsmSavedLayout>& layouts, const Uuid& id) {
    std::erase_if(layouts, [&](const DsmSavedLayout& l) { return l.id == id; });
}

} // namespace qv::layoutcard
