// Audio Editor session comparisons.
#include "store/rules/MiniDawCompare.h"

#include <algorithm>

namespace qv::rules {

// Tells a changed session from one that merely carries other dates: a copy of the stored session
// takes the candidate's three dates, then whole values are compared. With nothing stored, a
// candidate counts once one of its tracks holds a clip.
bool sessionContentEqual(const MiniDawSession& stored, const MiniDawSession& candidate) {
    MiniDawSession s = stored;
    s.createdAt = candidate.createdAt;
    s.modifiedAt = candidate.modifiedAt;
    s.editedAt = candidate.editedAt;
    return s == candidate;
}

bool sessionHasAudio(const MiniDawSession& session) {
    return std::any_of(session.tracks.begin(), session.tracks.end(),
                       [](const MiniDawTrack& t) { return !t.clips.empty(); });
}

bool sessionChangedAgainst(const std::optional<MiniDawSession>& stored, const MiniDawSession& candidate) {
    if (!stored) return sessionHasAudio(candidate);
    return !sessionContentEqual(*stored, candidate);
}

} // namespace qv::rules
