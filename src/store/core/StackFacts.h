#pragma once
// StackFacts: what the groups below the cue stacks read of them (firing, the show keyboard and MIDI learn,
// the show editing, the media and the stage texts); CueStacks answers. They only read them: what the stacks
// do in answer follows their signals.
#include <cstdint>
#include <optional>

#include "model/Quorvale.h"
#include "model/ShowOptions.h"
#include "platform/core/Uuid.h"

namespace qv {

class StackFacts {
public:
    virtual bool stackRunning() const = 0;
    virtual bool stackShowMode() const = 0;
    virtual const std::optional<Uuid>& selectedStackStepId() const = 0;
    virtual std::int64_t stackPlayhead() const = 0;
    virtual const std::optional<Uuid>& stackCueNumberEditStepId() const = 0;
    virtual const std::optional<Uuid>& stackMoveSourceId() const = 0;
    virtual std::optional<Quorvale> activeStack() const = 0;
    virtual const Quorvale* activeStackInShow() const = 0;
    virtual StacksToBoardSpillMode effectiveSpillMode() const = 0;

protected:
    ~StackFacts() = default;
};

} // namespace qv
