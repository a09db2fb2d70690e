// The commands' names (the path that runs them is the store's own, AppStoreCommands.cpp).
#include "store/command/ShowCommand.h"

namespace qv {

// Turns a command kind into fixed text for logs and test output, one case for each enumerator. The
// views point at string literals, so they stay valid for the whole run and callers need not copy
// them.
std::string_view name(ShowCommand::Kind kind) {
    using K = ShowCommand::Kind;
    // Without a default case, a compiler's switch warning can point out a new enumerator that has
    // no name here.
    switch (kind) {
    case K::stopAllSounds: return "stopAllSounds";
    case K::hardStop: return "hardStop";
    case K::release: return "release";
    case K::clear: return "clear";
    case K::panic: return "panic";
    case K::togglePause: return "togglePause";
    case K::stackGo: return "stackGo";
    case K::stackGoFromSelection: return "stackGoFromSelection";
    case K::stackGoFromStep: return "stackGoFromStep";
    case K::standbyNext: return "standbyNext";
    case K::standbyPrevious: return "standbyPrevious";
    case K::moveStandby: return "moveStandby";
    case K::stackResetPlayhead: return "stackResetPlayhead";
    case K::firePad: return "firePad";
    case K::fireSelectedPad: return "fireSelectedPad";
    case K::toggleFlag: return "toggleFlag";
    case K::toggleInstantPlay: return "toggleInstantPlay";
    case K::toggleMultiPlay: return "toggleMultiPlay";
    case K::toggleQuantizeStack: return "toggleQuantizeStack";
    case K::toggleMonitorMode: return "toggleMonitorMode";
    case K::fadeActiveNow: return "fadeActiveNow";
    case K::setMasterVolume: return "setMasterVolume";
    case K::setWorkspaceMode: return "setWorkspaceMode";
    case K::playlistSkip: return "playlistSkip";
    case K::resetPage: return "resetPage";
    }
    // Only a value outside the enumerators, such as one cast from an integer, gets here and yields
    // an empty name.
    return "";
}

} // namespace qv
