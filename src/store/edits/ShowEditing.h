#pragma once
// ShowEditing: changes to the show's pads, boards and pages. The pad, board and page clipboards, the
// one pad write and the pad edits, boards, pages and the grid, the theme, the Audio Editor session
// operations, rendered audio import, and a pad's MIDI note from the tiles' menu.
//
// Files: edits/PadEdits.cpp, edits/BoardsAndPages.cpp, edits/MiniDawSync.cpp, edits/RenderedImport.cpp,
// edits/ShowNameAndTheme.cpp (applyTheme, renameShow, chooseDefaultTheme), edits/PadMidiEdits.cpp,
// edits/MidiMapEdits.cpp, edits/Clipboards.cpp (clipboard setters), edits/PadKeyAndColor.cpp.
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/ShowSet.h"
#include "model/audio_editor/MiniDawSession.h"
#include "platform/core/Uuid.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"

namespace qv {

class StorePrompter;
class ShowDocument;
class ShellState;
class StatusLine;
class ViewPrefs;
class PlaybackFacts;
class StackFacts;

class ShowEditing final : public StoreGroup {
    Q_OBJECT

public:
    static constexpr const char* kNoStackMessage = "No cue stack — add a stack first";

    ShowEditing(const GroupBasics& basics, ShowDocument& document, ShellState& shell, ViewPrefs& view,
                const PlaybackFacts& playback, const StackFacts& stacks);
    ~ShowEditing() override;

    // ---- Clipboards (edits/Clipboards.cpp)
    const std::optional<SoundButton>& clipboard() const { return clipboard_; }
    void setClipboard(std::optional<SoundButton> pad);
    const std::optional<SoundGroup>& boardClipboard() const { return boardClipboard_; }
    void setBoardClipboard(std::optional<SoundGroup> board);
    const std::optional<SoundPage>& pageClipboard() const { return pageClipboard_; }
    void setPageClipboard(std::optional<SoundPage> page);

    // ---- Adding stack steps (stacks/StackStepAdding.cpp)
    /// A pad's MIDI trigger from the tiles' menu, and its reset (edits/PadMidiEdits.cpp).
    void assignMidiChannelNote(const Uuid& padId, int channel, int note);
    void clearMidiOnButton(const Uuid& padId);

    // ---- Pad writes and pad edits (edits/PadEdits.cpp)
    /// The one write of a pad: replaces the pad with the same id everywhere the store holds a copy.
    void updateButton(const SoundButton& button, bool recordUndo);
    /// A pad write (no undo step) whose effects also reach the pad's sounding voices at once: the
    /// inspector's live volume and pan.
    void updateButtonEffectsLive(const SoundButton& button);
    /// Hands `effects` to the pad's sounding voices at once (the editors' live preview); writes nothing
    /// into the show. Does nothing when the pad does not sound.
    void pushEffectsLive(const Uuid& padId, const CueEffects& effects);
    void toggleButtonLoop(const Uuid& id);
    void toggleButtonStackSecondPress(const Uuid& id);
    /// No subtitle given: the subtitle stays.
    void renameButton(const Uuid& id, const std::string& title, std::optional<std::string> subtitle, bool announce);
    bool promptRenameButton(const Uuid& id);
    void pasteButton(const Uuid& onto);
    void clearButton(const Uuid& id);

    // ---- A pad's hotkey and colour (edits/PadKeyAndColor.cpp)
    /// Binds the text a bare key types to the pad ("f", "7"; a capital is taken in small); nothing clears
    /// it. A key another pad of the same page holds is named and offered to move (the prompter): moved,
    /// that pad loses it in the same undo step; declined, nothing changes. True when the pad now holds it.
    bool assignHotkey(const Uuid& padId, std::optional<std::string> key);
    /// The pad's colour as 0xRRGGBB, or nothing for the theme's own; one undo step.
    void setButtonColor(const Uuid& padId, std::optional<std::uint32_t> rgb);

    // ---- Boards, pages and the grid (edits/BoardsAndPages.cpp)
    // The page operations act on the board shown: when the selected board index names no board, the
    // first board is selected before the operation runs.
    void selectGroup(std::int64_t index);
    void selectPage(std::int64_t index);
    void addGroup();
    void copyBoard(std::int64_t index);
    void pasteBoard(std::int64_t onto);
    void clearBoard(std::int64_t index);
    void copyPage(std::int64_t index);
    void pastePage(std::int64_t onto);
    void clearPage(std::int64_t index);
    void deletePage(std::int64_t index);
    void addPage();
    void renamePage(std::int64_t index, const std::string& name);
    void togglePagePlaylist(std::int64_t index);
    /// Columns are kept within 3…12 and rows within 3…14.
    void setBoardGrid(std::int64_t columns, std::int64_t rows, bool allPages);

    // ---- Show name and theme (edits/ShowNameAndTheme.cpp)
    void applyTheme(const std::string& id, const std::string& name);
    /// The show's name as the operator types it: marks the show changed and schedules the draft, so a
    /// new name is never lost to a crash before the next save. No undo step (one per keystroke).
    void renameShow(const std::string& name);
    /// The settings' theme choice: the open show's theme (marked changed, no undo step) and the default
    /// theme of the next blank show.
    void chooseDefaultTheme(const std::string& id);

    // ---- Audio Editor session (edits/MiniDawSync.cpp)
    void openMiniDaw();
    /// The Equalizer pill: the Cue Editor (ShellState::openCueEditor) on the selected pad with audio, else
    /// on the pad sounding now (the selection stays), else on the page's first pad with audio (selected).
    void openCueEditor();
    void commitMiniDawSession(MiniDawSession session);
    void syncMiniDawSessionWithoutDirtying(MiniDawSession session);
    void persistMiniDawSession(MiniDawSession session, const std::string& reason);
    /// The Audio Editor closed: the waveform peaks it filled the analyser's cache with are let go (the
    /// whole-file overviews stay for the board).
    void releaseMiniDawWaveformPeaks();

    // ---- Rendered audio import (edits/RenderedImport.cpp)
    /// The filled pad, or nothing when the current page has no empty pad.
    std::optional<Uuid> importRenderedAudioToBoard(const std::filesystem::path& file, const std::string& title,
                                                   const std::string& sourceLabel);
    /// The filled pad, once its step is on the active stack; nothing (and the reason in the status) when
    /// the show has no cue stack or the current page no empty pad. Without a stack the board is left alone.
    std::optional<Uuid> importRenderedAudioToStack(const std::filesystem::path& file, const std::string& title,
                                                   const std::string& sourceLabel);

    // ---- MIDI map (edits/MidiMapEdits.cpp)
    /// The pads a note or controller triggers: of the show's listed sound pads (a file or a title, in
    /// document order, with board letter and page name), those whose binding has an input note or controller.
    std::vector<ShowSet::ListedButton> midiCueMaps() const;
    /// Removes every command binding with `id` as one undo step "Remove MIDI command", registered even when
    /// none matches; the list is written either way (an absent list becomes empty) and the show marked changed.
    void removeMidiCommandBinding(const Uuid& id);

signals:
    void clipboardChanged();
    void boardClipboardChanged();
    void pageClipboardChanged();
    /// pushEffectsLive handed a pad's effects to the engine (whether or not the pad sounds).
    void effectsPushedLive(const qv::Uuid& padId);
    // What the groups above follow (AppStoreLinks.cpp links them), each emitted where its effect is due:
    /// Another page is in front, or the one in front was replaced: the playlist starts over.
    void pageInFrontChanged();
    /// The pads of the page in front changed: the audio they name loads.
    void pagePadsChanged();
    /// The group moved the board selection (to no pad: cleared); the selection is playback's.
    void selectionMoved(std::optional<qv::Uuid> padId);
    /// A pad's file changed (cleared, or a rendered file put on it): the hero's waveform follows.
    void padFileChanged();
    /// The Audio Editor opens: its session is the show's, or the one its project keeps beside it.
    void miniDawOpening();
    /// The session the show keeps names clips whose media the project takes in (on the save queue).
    void miniDawMediaToCollect(const qv::MiniDawSession& session);
    /// The Audio Editor's session is kept with the show: the draft keeps it at once.
    void miniDawSessionKept();
    /// A rendered file went onto `pad` for the active stack: the stacks take it as their next step.
    void renderedPadForStack(const qv::SoundButton& pad);

private:
    EngineCache& cache_;
    EngineFiring& firing_;
    engine::EngineClock& clock_;
    StorePrompter& prompter_;
    ShowDocument& document_;
    ShellState& shell_;
    StatusLine& status_;
    ViewPrefs& view_;
    const PlaybackFacts& playback_;
    const StackFacts& stacks_;

    /// The page in front was replaced: the playlist starts over, the selection goes, its audio loads.
    void announcePageReplaced();

    /// The board the page operations act on, after selecting the first board for a selection that names
    /// none; nothing in a show without boards.
    std::optional<std::size_t> shownBoard();
    /// An edit that would leave the show with `after` pads: past the pads a show may hold (and more than
    /// it has) it is refused, its reason in the status: true then, and the edit must not go on. Every edit
    /// that adds pads asks first, so nothing the program writes is refused when it is read back.
    bool refusedPastPadBound(const std::string& action, std::size_t after);

    // ---- Clipboards and playlist
    std::optional<SoundButton> clipboard_;
    std::optional<SoundGroup> boardClipboard_;
    std::optional<SoundPage> pageClipboard_;
};

} // namespace qv
