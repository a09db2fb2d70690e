#pragma once
// When an Audio Editor session counts as a change of the show's stored copy. Pure.
#include <optional>

#include "model/audio_editor/MiniDawSession.h"

namespace qv::rules {

/// Equal in every field but the dates (created, modified, edited).
bool sessionContentEqual(const MiniDawSession& stored, const MiniDawSession& candidate);
/// At least one track holds a clip.
bool sessionHasAudio(const MiniDawSession& session);
/// The show holds no session and the candidate has audio, or it holds one that differs in content.
bool sessionChangedAgainst(const std::optional<MiniDawSession>& stored, const MiniDawSession& candidate);

} // namespace qv::rules
