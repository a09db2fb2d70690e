#pragma once
// What the layout card works with, apart from its widgets: the five built-in layouts in picker order with
// their labels and recipes, the recipe of what the stage shows now, and the edits of the saved list
// (save under a name, update, delete). Pure functions over values; the card stores the results.
//
// Threads: any (no shared state).
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "model/stage/DsmLayout.h"
#include "model/ShowOptions.h"

namespace qv::layoutcard {

/// The picker's order.
inline constexpr std::array<DsmLayout, 5> kLayouts{DsmLayout::standard, DsmLayout::walkup, DsmLayout::nextcue,
                                                   DsmLayout::timeout, DsmLayout::countdown};
int layoutIndex(DsmLayout layout);
QString layoutLabel(DsmLayout layout);
/// The clock size a layout starts from, in points.
double defaultClockPoints(DsmLayout layout);
/// Choosing `layout` in the picker applies this: its switches, its clock size, no positions.
DsmLayoutRecipe builtInRecipe(DsmLayout layout);
/// The stage layout stored in `options` as one recipe (the default extras when there are none). A clock
/// size that is not a positive finite number reads as the layout's own, a position that is not finite as
/// unset, so a damaged show still saves a layout that can be stored.
DsmLayoutRecipe currentRecipe(const ShowOptions& options);

/// Saves `recipe` under `typedName` trimmed: over the first entry of that name in any letter case (its id,
/// stored name and place kept), else as a new entry at the end. Returns the entry's id; none (and no
/// change) when the trimmed name is empty.
std::optional<Uuid> saveNamed(std::vector<DsmSavedLayout>& layouts, const QString& typedName,
                              const DsmLayoutRecipe& recipe);
/// Gives the entry `id` the recipe; false (and no change) when there is none.
bool updateRecipe(std::vector<DsmSavedLayout>& layouts, const Uuid& id, const DsmLayoutRecipe& recipe);
/// Removes every entry `id`, keeping the order of the rest.
void removeLayout(std::vector<DsmSavedLayout>& layouts, const Uuid& id);

} // namespace qv::layoutcard
