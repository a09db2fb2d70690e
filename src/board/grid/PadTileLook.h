#pragma once
// What a pad tile shows, derived from the pad, the store's board state and the tile's own pointer state:
// colours, outline, badge, opacity, scale and which small items appear. Plain values, no widgets, so
// the rules are tested without painting.
#include <QColor>
#include <QPointF>

#include <optional>
#include <set>
#include <string>

#include "model/BoardTheme.h"
#include "model/SoundButton.h"
#include "platform/core/Uuid.h"

namespace qv {

class Playback;
class ShellState;
class ShowDocument;
class ViewPrefs;

/// The store's board state every tile reads, taken once per repaint.
struct PadBoardState {
    std::string searchTerm; // trimmed and lower-cased
    std::optional<Uuid> selectedId;
    std::optional<Uuid> moveSourceId;
    std::optional<Uuid> moveHoverTargetId; // the grid's own (PadMoveTargets); none from the store
    std::set<Uuid> playing;
    bool instantPlay = true;
    bool showSubtitle = true;
    bool showDuration = true;
    bool showHotkey = true;
    bool padKeysEnabled = true;
    double fontSize = 11;
    BoardTheme theme;

    static PadBoardState from(const Playback& playback, const ViewPrefs& view, const ShellState& shell,
                              const ShowDocument& document);
};

/// The tile's own pointer state, kept per grid position.
struct PadTilePointer {
    bool pressed = false;
    bool dropTargeted = false;
    bool isMoveDragging = false;
    QPointF moveDragTranslation;
    bool pressFingerDown = false;
    std::optional<double> pressStartedAt; // the store clock's uptime
    bool suppressNextPrimaryClick = false;
};

/// What the board knows of a pad's file, as its tile shows it: missing or unplayable, not known yet because
/// its disk has not answered, or its last fire given up because its disk did not answer.
enum class PadFileMark { none, missing, notKnown, didNotAnswer };

struct PadTileLook {
    bool searchMatch = true;
    bool selected = false;
    bool isMoveSource = false;
    bool moveModeActive = false;
    bool isHoverDropTarget = false;
    bool dimOthers = false;
    bool isEmptySlot = true;
    bool playing = false;
    bool missingFile = false;
    PadFileMark fileMark = PadFileMark::none;
    QColor background;
    /// What the card's texts sit on: its background painted over the grid, opaque.
    QColor ground;
    /// The texts' colour, light or dark, whichever reads on the ground.
    QColor ink;
    std::string titleLabel;
    QColor stroke;
    double strokeWidth = 0;
    std::string badge; // "MOVE", "ARMED" or empty
    double shownLength = 0;
    double scale = 1;
    double opacity = 1;
    int stacking = 0;
    bool showSubtitle = false;
    bool showLength = false;
    bool showLoop = false;
    bool showMidi = false;
    bool showHotkey = false;
    bool showVideo = false;

    friend bool operator==(const PadTileLook&, const PadTileLook&) = default;

    static PadTileLook derive(const SoundButton& pad, const PadBoardState& board, const PadTilePointer& pointer,
                              PadFileMark fileMark);
    /// The tile's words for its file mark (its tooltip); empty for none.
    static const char* fileMarkText(PadFileMark mark);
};

/// The board search's match rule for one pad (the term trimmed and lower-cased; empty matches all).
bool padMatchesSearch(const SoundButton& pad, const std::string& term);

} // namespace qv
