#pragma once
// GroupBasics: what every state group and part is built on, given once when the store builds them
// (AppStore.cpp): the settings, the status line, the prompter, the store's clock, the engine's faces, the
// services, the command path and the delivery of queued hand-backs. A group keeps of them what it uses;
// its constructor lists after them only the groups it works with.
#include <functional>

#include "store/core/EngineFwd.h"

namespace qv {

class CommandPath;
class Settings;
class StatusLine;
class StorePrompter;
struct PlaybackServices;

struct GroupBasics {
    Settings& settings;
    StatusLine& status;
    StorePrompter& prompter;
    engine::EngineClock& clock;
    EngineFiring& firing;
    EngineCache& cache;
    EngineReadouts& readouts;
    EngineRouting& routing;
    /// MIDI, video, library, focus and desktop: those the store was not given are the plain stand-ins.
    const PlaybackServices& services;
    /// Where a group hands an operator command it decided on.
    CommandPath& commands;
    /// Lands the calls queued for the store's groups now (a group that waits for background work).
    std::function<void()> deliverPosted;
};

} // namespace qv
