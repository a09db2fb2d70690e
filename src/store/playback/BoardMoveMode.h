#pragma once
// BoardMoveMode: the board's pad move mode. A press held for a second on a pad with content picks it up;
// a drop or a tap on another pad moves, swaps or replaces. It takes pad ids: which tile is under the
// pointer is the pad grid's to find (board/grid/PadMoveTargets.h). Part of Playback
// (`playback().boardMove()`).
//
// Files (playback/): BoardMoveMode.cpp.
#include <QObject>

#include <functional>
#include <optional>

#include "model/SoundButton.h"
#include "platform/core/Uuid.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"

namespace qv {

class StorePrompter;
class ShowDocument;
class StatusLine;
class Playback;
class StackFacts;

class BoardMoveMode final : public StoreGroup {
    Q_OBJECT

public:
    BoardMoveMode(const GroupBasics& basics, ShowDocument& document, Playback& playback, const StackFacts& stacks);
    ~BoardMoveMode() override;

    /// How long a press is held on a pad before it picks the pad up.
    static constexpr double kArmSeconds = 1.0;

    enum class BoardCueRelocateMode { swap, replace };
    const std::optional<Uuid>& boardMoveSourceId() const { return boardMoveSourceId_; }
    /// Picks the pad up once the press has been held for kArmSeconds, when `stillHeld` (asked then) says
    /// the press is still on it.
    void scheduleBoardMoveArm(const Uuid& padId, std::function<bool()> stillHeld = {});
    void cancelBoardMoveArmTimer();
    void beginBoardMoveMode(const Uuid& padId, bool toggleOffIfSame);
    void cancelBoardMoveMode(bool silent);
    /// A drag of the source ended on `destination`, or on no pad (the move stays armed).
    void completeBoardMoveDrag(const Uuid& sourceId, const std::optional<Uuid>& destination);
    /// True when a relocation was carried out (the operator may be asked how).
    bool proposeBoardCueRelocation(const Uuid& sourceId, const Uuid& destinationId);
    /// No file, no title and not a placeholder.
    static bool isBoardPadEmpty(const SoundButton& pad);

signals:
    void boardMoveSourceIdChanged();

private:
    EngineFiring& firing_;
    engine::EngineClock& clock_;
    StorePrompter& prompter_;
    ShowDocument& document_;
    StatusLine& status_;
    Playback& playback_;
    const StackFacts& stacks_;

    void endBoardMoveMode();
    /// True while the board's move mode moves the pad.
    std::function<bool()> whileBoardMoveFrom(const Uuid& padId);
    void moveBoardCue(const Uuid& sourceId, const Uuid& destinationId, BoardCueRelocateMode mode);

    std::optional<Uuid> boardMoveSourceId_;
    engine::WorkItemPtr boardMoveArmTimer_;
    std::optional<Uuid> boardMoveArmPendingId_;
};

} // namespace qv
