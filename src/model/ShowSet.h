#pragma once
// The show document: boards of pads, cue stacks, global MIDI commands, show options, the Audio
// Editor session, notes, roster, line-up, scores, theme, library folders, new-page grid and play log.
// A plain value: the store owns one, edits a copy and writes it back whole.
#include "model/CueKind.h"
#include "model/ListedButton.h"
#include "model/MidiBinding.h"
#include "model/PlayLogEntry.h"
#include "model/Quorvale.h"
#include "model/ShowOptions.h"
#include "model/SoundGroup.h"
#include "model/audio_editor/MiniDawSession.h"
#include "model/json/FieldList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ShowSet {
    /// Letters of the boards of a new show.
    static constexpr std::array<std::string_view, 4> defaultGroupLetters{"A", "B", "C", "D"};
    /// The most pads a show may hold. At this size the start-up, the windows and the draft and recovery
    /// writes stay within ten times a 100-pad show's (bench/large_show measures it); an import or a show
    /// file past it is refused.
    static constexpr std::size_t kMaxPads = 10'000;

    std::string name;
    std::vector<SoundGroup> groups;
    std::int64_t selectedGroupIndex = 0; // not kept in range
    std::string notes;
    std::vector<RosterPlayer> roster;
    std::vector<std::string> lineup;
    std::int64_t homeScore = 0;
    std::int64_t awayScore = 0;
    std::string themeId = "gridline";
    std::vector<std::string> libraryFolders;
    std::int64_t gridColumns = kDefaultPageColumns; // grid a newly added page gets
    std::int64_t gridRows = kDefaultPageRows;
    std::vector<PlayLogEntry> log;
    std::optional<std::vector<Quorvale>> stacks;
    std::optional<std::vector<MidiCommandBinding>> midiCommands;
    std::optional<ShowOptions> options;
    std::optional<std::string> workspaceMode; // "board" or "stacks"; any text is kept as read
    std::optional<MiniDawSession> miniDawSession;

    /// A new show: four boards "Board A".."Board D" of one 6 x 8 page "Main" each, one empty stack
    /// "Main Stack", default options, the workspace from the interface preference.
    static ShowSet empty(std::string name);

    /// The letter for a board about to be added: the first of "A".."Z" no board uses (compared in
    /// upper case, whole texts); nothing when the show has 26 or more boards.
    std::optional<std::string> nextGroupLetter() const;

    /// The first pad with that id in document order (boards, pages, pads), as a copy.
    std::optional<SoundButton> button(const Uuid& id) const;
    /// The same pad in place (valid until the show is next written); none when no pad has that id.
    const SoundButton* findButton(const Uuid& id) const;
    /// Replaces the first pad with the given pad's id, whole; nothing changes when no pad matches.
    void updateButton(const SoundButton& button);

    using ListedButton = qv::ListedButton;
    /// Every pad of every page of every board, blank ones included.
    std::size_t padCount() const;
    /// Past kMaxPads: "12,000 pads, more than the 10,000 a show may hold"; nothing within it.
    static std::optional<std::string> padBoundProblem(std::size_t pads);
    /// "12,000": a count with its digits in groups of three, as the bound problems write it.
    static std::string groupedCount(std::size_t n);

    /// Every sound pad with a file path (even an empty one) or a non-empty title, in document order.
    std::vector<ListedButton> allButtons() const;
    /// The same pads in the same order, visited in place: `visit(group letter, page name, pad)`.
    template <class Visit> void forEachListedButton(Visit&& visit) const {
        for (const auto& g : groups)
            for (const auto& p : g.pages)
                for (const auto& b : p.buttons)
                    if (playsAudio(b.kind) && (b.filePath || !b.title.empty())) visit(g.letter, p.name, b);
    }

    friend bool operator==(const ShowSet&, const ShowSet&) = default;
};

} // namespace qv

template <> struct qv::json::Fields<qv::ShowSet> {
    using T = qv::ShowSet;
    static constexpr auto list = fieldList(
        req("name", &T::name), req("groups", &T::groups), req("selectedGroupIndex", &T::selectedGroupIndex),
        req("notes", &T::notes), req("roster", &T::roster), req("lineup", &T::lineup), req("homeScore", &T::homeScore),
        req("awayScore", &T::awayScore), req("themeId", &T::themeId), req("libraryFolders", &T::libraryFolders),
        req("gridColumns", &T::gridColumns), req("gridRows", &T::gridRows), req("log", &T::log),
        opt("stacks", &T::stacks), opt("midiCommands", &T::midiCommands), opt("options", &T::options),
        opt("workspaceMode", &T::workspaceMode), opt("miniDawSession", &T::miniDawSession));
};

template <> struct qv::json::Codec<qv::ShowSet> {
    static qv::ShowSet decode(JsonView j, const Path& p);
    static void write(Writer& out, const qv::ShowSet& v);
};
