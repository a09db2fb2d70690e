#pragma once
// The stage display's typefaces and weights as stored texts name them, made into fonts sized in the
// design's points.
#include <QFont>

#include <optional>
#include <string>

#include "model/stage/DsmStageExtras.h"

namespace qv {

/// "sans" is the system font, "mono" its monospaced face, "rounded" the first installed rounded sans face
/// (the system font when there is none).
QFont dsmFont(DsmTypeface typeface, QFont::Weight weight, double points, double tracking);
/// The typeface a stored text names; an unset or unknown text gives `fallback`.
DsmTypeface dsmTypefaceOr(const std::optional<std::string>& stored, DsmTypeface fallback);
/// The weight a stored text names ("regular", "medium", "bold", "heavy"); else `fallback`.
QFont::Weight dsmWeightOr(const std::optional<std::string>& stored, QFont::Weight fallback);

} // namespace qv
