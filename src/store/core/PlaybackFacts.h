#pragma once
// PlaybackFacts: what the groups below playback read of it (the show editing, the media and the stage
// texts): the board selection and the transport values they follow; Playback answers. They only read them:
// what playback does in answer to them follows their signals (AppStoreLinks.cpp).
#include <optional>

#include "model/WorkspaceMode.h"
#include "platform/core/Uuid.h"

namespace qv {

class PlaybackFacts {
public:
    virtual const std::optional<Uuid>& selectedButtonId() const = 0;
    virtual bool multiPlay() const = 0;
    virtual PadSecondPressAction padSecondPress() const = 0;
    virtual bool folderDropSpill() const = 0;
    virtual bool fixMonoOnImport() const = 0;

protected:
    ~PlaybackFacts() = default;
};

} // namespace qv
