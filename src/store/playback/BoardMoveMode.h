#pragma once
// BoardMoveMode: the board's pad move mode. A press held for a second on a pad with content picks it up;
// a drop or a tap on another pad moves, swaps or replaces. The pad grid reports its tiles' frames in
// window coordinates, so a drop is found wherever the pointer is. Part of Playback
// (`playback().boardMove()`).
//
// Files (playback/): BoardMoveMode.cpp.
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <map>
#include <optional>

#include "model/SoundButton.h"
#include "platform/core/Uuid.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"

namespace qv {

class BoardMoveMode final : public StoreGroup {
    Q_OBJECT

public:
    BoardMoveMode(AppStore& store, Settings& settings);
    ~BoardMoveMode() override;

    enum class BoardCueRelocateMode { swap, replace };
    const std::optional<Uuid>& boardMoveSourceId() const { return boardMoveSourceId_; }
    const std::optional<Uuid>& boardMoveHoverTargetId() const { return boardMoveHoverTargetId_; }
    /// The pad grid reports its tiles' frames in window coordinates, replacing the previous report.
    void setBoardPadGlobalFrames(std::map<Uuid, QRectF> frames) { boardPadGlobalFrames_ = std::move(frames); }
    void scheduleBoardMoveArm(const Uuid& padId);
    void cancelBoardMoveArmTimer();
    void beginBoardMoveMode(const Uuid& padId, bool toggleOffIfSame);
    void cancelBoardMoveMode(bool silent);
    std::optional<Uuid> boardPadId(QPointF atGlobal, const std::optional<Uuid>& excluding) const;
    void updateBoardMoveHover(QPointF atGlobal, const Uuid& sourceId);
    void completeBoardMoveDrag(const Uuid& sourceId, QPointF atGlobal);
    /// True when a relocation was carried out (the operator may be asked how).
    bool proposeBoardCueRelocation(const Uuid& sourceId, const Uuid& destinationId);
    /// No file, no title and not a placeholder.
    static bool isBoardPadEmpty(const SoundButton& pad);

signals:
    void boardMoveSourceIdChanged();
    void boardMoveHoverTargetIdChanged();

private:
    void endBoardMoveMode();
    /// True while the board's move mode moves the pad.
    std::function<bool()> whileBoardMoveFrom(const Uuid& padId);
    void moveBoardCue(const Uuid& sourceId, const Uuid& destinationId, BoardCueRelocateMode mode);

    std::optional<Uuid> boardMoveSourceId_;
    std::optional<Uuid> boardMoveHoverTargetId_;
    std::map<Uuid, QRectF> boardPadGlobalFrames_;
    engine::WorkItemPtr boardMoveArmTimer_;
    std::optional<Uuid> boardMoveArmPendingId_;
};

} // namespace qv
