#pragma once
// What the store's headers name of the engine, declared without including it: the store's headers stay
// free of the engine and the realtime graph (a CTest check holds them to it).
#include <memory>

namespace qv {

class AudioEngine;
class EngineCache;
class EngineFiring;
class EngineReadouts;
class EngineRouting;
struct AudioEngineOptions;

namespace engine {
class EngineClock;
class WorkItem;
using WorkItemPtr = std::shared_ptr<WorkItem>;
} // namespace engine

} // namespace qv
