#pragma once
// Reads the workspace's archive values (read in place, ArchiveValue.h) as cue lists and cues: audio, MIDI,
// video and light cues become ImportedCue records; other cues are counted as skipped. Nothing here fails:
// what cannot be read becomes a default, a missing field or a skipped cue. Any thread.
#include "import/qlab/ArchiveValue.h"
#include "model/MidiBinding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::qlab {

enum class ImportedKind { audio, midi, video, light };

struct ImportedCue {
    std::string classname;
    ImportedKind kind = ImportedKind::audio;
    std::string number;
    std::string name; // never empty
    std::string notes;
    double preWait = 0;
    double postWait = 0;
    std::int64_t continueMode = 0;
    bool armed = true;
    bool flagged = false;
    std::optional<std::string> hotkey;
    bool fadeAndStopOthers = false;
    std::optional<std::string> fileRelative;
    std::optional<std::string> fileAbsolute;
    std::optional<double> startTime;
    std::optional<double> endTime;
    bool infiniteLoop = false;
    std::optional<double> rate;
    MidiBinding midi;
};

struct CueList {
    std::string name;
    std::vector<ImportedCue> cues;
};

struct MidiTrig {
    std::uint8_t channel = 0;
    std::uint8_t number = 0;
    bool isNote = false;
    bool isControlChange = false;
};

namespace CueReader {

/// The dictionary the list search starts from, or an absent value.
Value unwrapCueRoot(const Value& value);
/// Appends the cue lists found below `d`; never appends an empty list.
void collectCueLists(const Value& d, std::vector<CueList>& into, int& skipped);
/// Appends the importable cues of `d` (itself too with `includeSelf`) depth first, groups in place.
void collectImportableCues(const Value& d, std::vector<ImportedCue>& into, int& skipped, bool includeSelf);
std::optional<ImportedCue> parseCue(const Value& cue);
MidiBinding parseMidiMessage(const Value& message);
std::optional<MidiTrig> parseMidiTrigger(const Value& value);

std::optional<std::string> string(const Value& value);
std::optional<std::int64_t> integer(const Value& value);
std::optional<double> real(const Value& value);
std::optional<bool> boolean(const Value& value);
/// The array itself, or an archived array's members; absent otherwise.
Value array(const Value& value);
std::string notesString(const Value& value);
std::optional<std::string> hotkeyString(const Value& value);
/// (relative, absolute) file target.
std::pair<std::optional<std::string>, std::optional<std::string>> filePaths(const Value& value);

} // namespace CueReader

} // namespace qv::qlab
