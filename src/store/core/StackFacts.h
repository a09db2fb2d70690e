#pragma once
// StackFacts: what firing, the show keyboard and MIDI learn read of the cue stacks (CueStacks answers).
// Playback only reads them; what the stacks do in answer to playback follows its signals.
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
    virtual const std::optional<Uuid>& stackCueNumberEditStepId() const = 0;
    virtual const std::optional<Uuid>& stackMoveSourceId() const = 0;
    virtual std::optional<Quorvale> activeStack() const = 0;
    virtual const Quorvale* activeStackInShow() const = 0;
    virtual StacksToBoardSpillMode effectiveSpillMode() const = 0;

protected:
    ~StackFacts() = default;
};

} // namespace qv
