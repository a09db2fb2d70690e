#pragma once
// What a replacement of the show is called in its questions, and what the operator agreed to for it: the
// files group's open, new show, restore and import all ask the same questions (ShowFiles).
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/core/Date.h"
#include "platform/core/Uuid.h"

namespace qv {

/// What a replacement of the show is called in its questions: `action` in the save question ("opening
/// another show"), `replacing` in the question while something sounds ("open “Game Day”"), the button
/// that stops the sound and goes on ("Stop and Open"), and what is said when it is called off ("“Game
/// Day” was not opened"). `detail`, when given, opens the text of the question while something sounds.
struct ShowReplacement {
    std::string action;
    std::string replacing;
    std::string goOn;
    std::string dropped;
    std::string detail;
};
/// What the operator agreed to for one replacement of the show: the voices sounding when asked are to
/// stop (a voice started since is asked about again), and the show's unsaved changes may go (Don't Save).
struct LeaveAgreement {
    /// Each voice by its slot and the moment it started.
    std::set<std::pair<Uuid, Date>> stopping;
    bool unsavedLetGo = false;
    /// The show's last save when its changes were let go: a save since keeps it clean.
    std::optional<Date> savedAt;
};

} // namespace qv
