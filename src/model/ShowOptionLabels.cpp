/*
 * Turns two show option enums into display text with one switch each. Neither switch has a default
 * case, so a compiler that warns about unhandled enumerators can point out a new one.
 */
#include "model/ShowOptionLabels.h"

namespace qv {

std::string_view sportProfileLabel(SportProfile profile) {
    switch (profile) {
    case SportProfile::generic: return "Generic / Event";
    case SportProfile::basketball: return "Basketball";
    case SportProfile::hockey: return "Hockey";
    case SportProfile::football: return "Football";
    case SportProfile::soccer: return "Soccer";
    }
    // Reached only by a value outside the listed cases.
    return "Generic / Event";
}

std::string_view spillModeLabel(StacksToBoardSpillMode mode) {
    switch (mode) {
    case StacksToBoardSpillMode::off: return "Off (stack audio only)";
    case StacksToBoardSpillMode::lightPad: return "Light pad";
    case StacksToBoardSpillMode::lightAndSelect: return "Light + select";
    case StacksToBoardSpillMode::lightSelectAndNow: return "Light + select + NOW";
    case StacksToBoardSpillMode::fullMirror: return "Full mirror";
    }
    // A value outside the listed modes gets an empty label.
    return {};
}

} // namespace qv
