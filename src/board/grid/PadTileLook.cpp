/*
 * Turns one pad and the board's state into the plain values its tile is drawn from.
 * PadBoardState::from copies what the tiles need out of the stores, and derive combines that copy
 * with the pad, the pointer state and the file mark; nothing is kept between calls. The move hover
 * target is not filled by from, so it has to be set before derive for a tile to show it. Inside
 * derive the order matters: the flags come first, the background is chosen from them, and the
 * ground and ink follow from the background.
 */
#include "board/grid/PadTileLook.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "model/CueKind.h"
#include "shell/theme/InkContrast.h"
#include "shell/theme/PadTileTheme.h"
#include "shell/theme/QVChrome.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

std::string lowered(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
    // The backward search stops at begin, so text made only of spaces gives end equal to begin and
    // an empty result.
    auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isSpace).base();
    return std::string(begin, end);
}

bool contains(const std::string& text, const std::string& term) {
    // Only the text is lowered here; a term with capitals would never match, so callers pass it
    // lowered already.
    return lowered(text).find(term) != std::string::npos;
}

/// The card colour that marks a kind; none where the card takes the theme's idle colour.
std::optional<QColor> glyphCard(CueGlyph glyph) {
    switch (glyph) {
    case CueGlyph::none: return std::nullopt;
    case CueGlyph::placeholder: return PadTilePalette::placeholder;
    case CueGlyph::midi: return PadTilePalette::midi;
    case CueGlyph::video: return PadTilePalette::video;
    case CueGlyph::light: return PadTilePalette::light;
    }
    return std::nullopt;
}

} // namespace

PadBoardState PadBoardState::from(const Playback& playback, const ViewPrefs& view, const ShellState& shell,
                                  const ShowDocument& document) {
    PadBoardState s;
    // Trimming first turns a search of only spaces into an empty term, which matches every pad.
    s.searchTerm = lowered(trimmed(shell.searchText()));
    s.selectedId = playback.selectedButtonId();
    s.moveSourceId = playback.boardMove().boardMoveSourceId();
    s.playing = playback.audiblyPlayingButtonIds();
    s.instantPlay = playback.modes().instantPlay();
    s.showSubtitle = view.boardShowSubtitle();
    s.showDuration = view.boardShowDuration();
    s.showHotkey = view.boardShowHotkey();
    s.padKeysEnabled = view.padKeyCommandsEnabled();
    s.fontSize = view.boardPadFontSize();
    s.theme = document.theme();
    return s;
}

bool padMatchesSearch(const SoundButton& pad, const std::string& term) {
    if (term.empty()) return true;
    // A fillable pad without a file path stays out of the results even when its title contains the
    // term.
    if (!pad.filePath && cueKind(pad.kind).fillable) return false;
    return contains(pad.title, term) || contains(pad.subtitle, term) || (pad.hotkey && contains(*pad.hotkey, term));
}

PadTileLook PadTileLook::derive(const SoundButton& pad, const PadBoardState& board, const PadTilePointer& pointer,
                                PadFileMark fileMark) {
    PadTileLook l;
    const QColor accent = themeColor(board.theme.accent);
    l.searchMatch = padMatchesSearch(pad, board.searchTerm);
    // An optional without a value never equals an id, so with nothing selected, moved or hovered
    // these comparisons are false.
    l.selected = board.selectedId == pad.id;
    l.isMoveSource = board.moveSourceId == pad.id;
    l.moveModeActive = board.moveSourceId.has_value();
    l.isHoverDropTarget = pointer.dropTargeted || board.moveHoverTargetId == pad.id;
    l.playing = board.playing.count(pad.id) != 0;
    // During a move only the source and the hovered target stay bright. Otherwise dimming needs a
    // selection and instant play off, and it spares the selected pad and those playing.
    if (l.moveModeActive)
        l.dimOthers = !l.isMoveSource && !l.isHoverDropTarget;
    else
        l.dimOthers = !board.instantPlay && board.selectedId && !l.selected && !l.playing;
    const bool hasFilePath = pad.filePath && !pad.filePath->empty();
    const CueKindTraits kind = cueKind(pad.kind);
    // A path that is present but blank counts as no file. A title alone is enough to make the slot
    // count as used.
    l.isEmptySlot = !hasFilePath && kind.fillable && pad.title.empty();
    // An empty slot has no file to report on, so the caller's mark is dropped, and missingFile
    // below follows the filtered mark.
    l.fileMark = l.isEmptySlot ? PadFileMark::none : fileMark;
    l.missingFile = l.fileMark == PadFileMark::missing;

    // A placeholder keeps its colour through play and arming; the other kinds' colours and a pad's own give
    // way to them.
    const auto card = glyphCard(kind.glyph);
    // The first branch that applies wins. glyphCard has a colour for the placeholder, so card
    // holds a value here.
    if (kind.glyph == CueGlyph::placeholder)
        l.background = *card;
    else if (l.playing)
        l.background = themeColor(board.theme.btnPlay);
    else if (l.selected && !board.instantPlay)
        l.background = withAlpha(accent, PadTileMetrics::armedBackgroundOpacity);
    else if (pad.colorOverride)
        l.background = themeColor(*pad.colorOverride); // the operator's choice wins over the kind's card
    else if (card)
        l.background = *card;
    else
        l.background = l.isEmptySlot ? PadTilePalette::emptySlot : themeColor(board.theme.btnIdle);

    // The grid's panel lies over the shell's background; a translucent card shows it through.
    const QColor grid =
        paintedOver(withAlpha(themeColor(board.theme.panel), PadTileMetrics::gridPanelOpacity), QVChrome::bg);
    // The ink is judged against this blend, not the background itself, because the armed
    // background is translucent and looks different over the grid.
    l.ground = paintedOver(l.background, grid);
    l.ink = inkOn(l.ground);

    l.titleLabel = kind.glyph == CueGlyph::placeholder || pad.title.empty() ? " " : pad.title;

    // A drop target outside move mode gets no outline of its own and falls through to the branches
    // below.
    if (l.isHoverDropTarget && l.moveModeActive) {
        l.stroke = accent;
        l.strokeWidth = 2.5;
    } else if (l.isMoveSource) {
        l.stroke = withAlpha(accent, 0.9);
        l.strokeWidth = 2;
    } else if (l.selected) {
        l.stroke = accent;
        l.strokeWidth = 2;
    } else {
        // strokeWidth keeps its default of 0, which makes the painter skip the outline.
        l.stroke = Qt::transparent;
    }

    // Under instant play a selected pad keeps its outline but is not called armed.
    if (l.isMoveSource)
        l.badge = "MOVE";
    else if (l.selected && !board.instantPlay)
        l.badge = "ARMED";

    // Without a mark out the full duration counts: duration 30 and mark in 5 show 25. A mark out
    // of 4 with mark in 5 would give -1 and is held at 0.
    l.shownLength = std::max(0.0, pad.markOut.value_or(pad.duration) - pad.markIn);
    l.scale = l.isMoveSource ? PadTileMetrics::moveSourceScale : pointer.pressed ? PadTileMetrics::pressedScale : 1.0;
    if (!l.searchMatch)
        l.opacity = PadTileMetrics::unmatchedOpacity;
    else
        l.opacity = l.dimOthers ? PadTileMetrics::dimmedOpacity : 1.0;
    // The tile being moved ranks above the one it hovers, and both rank above the rest.
    l.stacking = l.isMoveSource || pointer.isMoveDragging ? 40 : l.isHoverDropTarget ? 10 : 0;

    l.showSubtitle = board.showSubtitle && !pad.subtitle.empty();
    l.showLength = board.showDuration && !l.isEmptySlot;
    l.showLoop = !l.isEmptySlot && pad.loop;
    l.showMidi = !l.isEmptySlot && pad.midi && (pad.midi->inNote || pad.midi->inCC);
    l.showHotkey = board.showHotkey && board.padKeysEnabled && pad.hotkey && !l.isEmptySlot;
    l.showVideo = kind.glyph == CueGlyph::video;
    return l;
}

const char* PadTileLook::fileMarkText(PadFileMark mark) {
    switch (mark) {
    // Leaves the switch for the shared empty string, so the result is never null.
    case PadFileMark::none: break;
    case PadFileMark::missing: return "The file of this pad is missing or cannot be played";
    case PadFileMark::notKnown: return "Not known yet: the disk of this pad's file has not answered";
    case PadFileMark::didNotAnswer: return "Did not play: its disk did not answer";
    }
    return "";
}

} // namespace qv
