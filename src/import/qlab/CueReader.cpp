/*
 * Turns decoded archive dictionaries into cue lists. collectCueLists decides which groups are
 * lists of their own and which merely hold other lists, then has collectImportableCues walk each
 * list depth first and parseCue build one record per importable dictionary. All of them read
 * fields through the small converters string, integer, real, boolean and array, which give an
 * absent result for a value of the wrong kind, so the caller picks the default. The only state
 * shared along the walk is the output vector and the skipped count, which the recursion adds to
 * and never resets.
 */
#include "import/qlab/CueReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace qv::qlab::CueReader {

namespace {

Value at(const Value& d, std::string_view key) { return d.find(key); }

// `kind` is written only when the class is known; on false it keeps its earlier value.
bool isImportableClass(std::string_view name, ImportedKind& kind) {
    if (name == "AudioCue" || name == "MicCue")
        kind = ImportedKind::audio;
    else if (name == "MIDICue" || name == "MidiCue")
        kind = ImportedKind::midi;
    else if (name == "VideoCue" || name == "CameraCue" || name == "TitlesCue" || name == "TextCue")
        kind = ImportedKind::video;
    else if (name == "LightCue")
        kind = ImportedKind::light;
    else
        return false;
    return true;
}

// Kinds the show cannot play are reported as skipped; groups are containers, never cues.
bool countsAsSkipped(std::string_view name) { return name.ends_with("Cue") && name != "GroupCue"; }

// The archive answers "$classname" through the object's class reference, so this works although
// other keys starting with '$' are hidden. Without a class the result is empty, which matches no
// cue kind.
std::string classOf(const Value& d) { return string(at(d, "$classname")).value_or(""); }

bool isGroupWithCues(const Value& d) { return classOf(d) == "GroupCue" && array(at(d, "cues")); }

// "/a/b/" loses its trailing slash and gives "b"; "/" alone stays "/", and a path without a slash
// comes back whole.
std::string lastPathComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

std::string lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of UTF-8 text would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Bytes of the first UTF-8 character of `text`, or 0 when it is empty.
std::size_t firstCharLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto c = static_cast<unsigned char>(text[0]);
    // The lead byte tells the length: 0xC3 shifted right by 5 is 6, so two bytes. A byte that
    // cannot lead counts as one, and the minimum keeps a cut-off character within the text.
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, text.size());
}

// A key whose value cannot be read as an integer is passed over like a missing one, so the order
// of `keys` is the order of preference.
std::optional<std::int64_t> firstInt(const Value& d, std::initializer_list<std::string_view> keys) {
    for (auto key : keys)
        if (auto v = integer(at(d, key))) return v;
    return std::nullopt;
}

// Clamps before narrowing: 300 with a limit of 127 gives 127, where a bare cast would wrap to 44.
// Both bounds must lie within 0 to 255.
std::uint8_t clampByte(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return static_cast<std::uint8_t>(std::clamp(v, lo, hi));
}

std::optional<std::string> nonEmptyText(const Value& d, std::string_view key) {
    auto text = string(at(d, key));
    if (text && text->empty()) return std::nullopt;
    return text;
}

} // namespace

// Returns a copy, since text() is only a view into the archive's property list.
std::optional<std::string> string(const Value& value) {
    if (const auto s = value.text()) return *s == "$null" ? std::nullopt : std::optional<std::string>(*s);
    if (value.isDictionary())
        if (const auto inner = value.find("NS.string").text()) return std::string(*inner);
    return std::nullopt;
}

// The archive itself unwraps only NSArray, NSMutableArray and classless holders; other classes
// with "NS.objects" arrive as dictionaries and are opened here.
Value array(const Value& value) {
    if (value.isArray()) return value;
    if (value.isDictionary())
        if (auto inner = value.find("NS.objects"); inner.isArray()) return inner;
    return {};
}

// Reals are cut towards zero (2.9 gives 2), booleans give 1 or 0, and text must be a whole decimal
// number: "12" is read, "12.5" and "12 " are not.
std::optional<std::int64_t> integer(const Value& value) {
    if (const auto i = value.integer()) return *i;
    if (const auto d = value.real()) {
        // Out of range or not finite: no value rather than undefined behaviour.
        if (!std::isfinite(*d) || *d >= 9223372036854775808.0 || *d < -9223372036854775808.0) return std::nullopt;
        return static_cast<std::int64_t>(*d);
    }
    if (const auto b = value.boolean()) return *b ? 1 : 0;
    if (const auto s = value.text()) {
        std::string_view text = *s;
        // from_chars takes a minus but no plus, so the plus is removed by hand; "+-5" must then be
        // refused, or it would read as -5.
        const bool plus = text.starts_with('+');
        if (plus) text.remove_prefix(1);
        if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
        std::int64_t out = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

// Unlike integer(), this does not read numbers from text.
std::optional<double> real(const Value& value) {
    if (const auto d = value.real()) return *d;
    if (const auto i = value.integer()) return double(*i);
    if (const auto b = value.boolean()) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<bool> boolean(const Value& value) {
    if (const auto b = value.boolean()) return *b;
    if (const auto i = value.integer()) return *i != 0;
    if (const auto d = value.real()) return *d != 0;
    return std::nullopt;
}

std::string notesString(const Value& value) { return string(value).value_or(""); }

std::optional<std::string> hotkeyString(const Value& value) {
    // Plain text counts only if it is exactly one character, so a longer word gives no hotkey; a
    // dictionary's key text is instead cut to its first character.
    if (auto text = string(value); text && !text->empty() && firstCharLength(*text) == text->size())
        return lower(*text);
    if (!value.isDictionary()) return std::nullopt;
    auto key = string(value.find("QLActionKeyKeyCharacter"));
    if (!key) key = string(value.find("keyCharacter"));
    if (!key || key->empty()) return std::nullopt;
    return lower(key->substr(0, firstCharLength(*key)));
}

std::pair<std::optional<std::string>, std::optional<std::string>> filePaths(const Value& value) {
    if (const auto s = value.text()) {
        if (s->empty()) return {};
        if (s->front() == '/') return {std::nullopt, std::string(*s)};
        return {std::string(*s), std::nullopt};
    }
    if (!value.isDictionary()) return {};
    const auto pathOf = [&](std::string_view key) -> std::optional<std::string> {
        const auto entry = value.find(key);
        if (const auto s = entry.text()) return std::string(*s);
        return string(entry); // a dictionary holding "NS.string"
    };
    auto relative = pathOf("relativePath");
    auto last = pathOf("lastKnownPath");
    if (!last) return {relative, std::nullopt};
    // A last known path that is not absolute stands in for a missing relative one.
    if (!relative && !last->starts_with('/')) relative = last;
    return {relative, last};
}

std::optional<MidiTrig> parseMidiTrigger(const Value& d) {
    if (!d.isDictionary()) return std::nullopt;
    const auto number = firstInt(d, {"byte1", "data1", "note"});
    if (!number) return std::nullopt;
    // Without a status the trigger is taken as a note on (0x90). The mask drops the channel bits,
    // so 0x93 is also 0x90.
    const auto status = firstInt(d, {"status", "command"}).value_or(0x90);
    const auto kind = status & 0xF0;
    MidiTrig trig;
    // 0 is kept apart from channels 1 to 16 and is what a missing channel gives.
    trig.channel = clampByte(integer(d.find("channel")).value_or(0), 0, 16);
    trig.number = clampByte(*number, 0, 127);
    trig.isNote = kind == 0x00 || kind == 0x80 || kind == 0x90;
    trig.isControlChange = kind == 0xB0;
    return trig;
}

// A number on the message itself wins; otherwise the first nested message that yields a sendable
// binding is returned. With neither, only the channel is set and sendOnFire keeps its default,
// which parseCue tests.
MidiBinding parseMidiMessage(const Value& m) {
    const auto channel = clampByte(firstInt(m, {"channel", "midiChannel"}).value_or(1), 1, 16);
    const auto status = firstInt(m, {"status", "command", "messageType"});
    const auto number = firstInt(m, {"byte1", "data1", "note", "controller"});
    const auto value = firstInt(m, {"byte2", "data2", "velocity", "value"}).value_or(100);
    MidiBinding out;
    if (number) {
        const bool controlChange = status && (*status & 0xF0) == 0xB0;
        out.outChannel = channel;
        out.outNote = clampByte(*number, 0, 127);
        // A note is sent with velocity 1 at least, because MIDI treats a note on with velocity 0
        // as a note off. A control change may carry 0.
        out.outVelocity = controlChange ? clampByte(value, 0, 127) : clampByte(value, 1, 127);
        out.sendOnFire = true;
        out.sendNoteOffOnStop = !controlChange;
        if (controlChange) out.inCC = out.outNote;
        return out;
    }
    auto messages = array(m.find("messages"));
    if (!messages) messages = array(m.find("midiMessages"));
    Value::Items elements(messages);
    for (Value element = elements.next(); element; element = elements.next())
        if (element.isDictionary())
            if (auto binding = parseMidiMessage(element); binding.sendOnFire) return binding;
    out.outChannel = channel;
    return out;
}

// Only the class can make this fail; every other unreadable field falls back to a default or stays
// absent.
std::optional<ImportedCue> parseCue(const Value& d) {
    ImportedCue cue;
    cue.classname = classOf(d);
    if (!isImportableClass(cue.classname, cue.kind)) return std::nullopt;
    cue.name = string(at(d, "name")).value_or("");
    cue.number = string(at(d, "number")).value_or("");
    cue.notes = notesString(at(d, "notes"));
    std::tie(cue.fileRelative, cue.fileAbsolute) = filePaths(at(d, "fileTarget"));
    if (cue.name.empty()) {
        if (cue.fileRelative)
            cue.name = lastPathComponent(*cue.fileRelative);
        else if (cue.fileAbsolute)
            cue.name = lastPathComponent(*cue.fileAbsolute);
        else {
            cue.name = cue.classname;
            // The class name without "Cue" serves as the name: "VideoCue" becomes "Video".
            for (auto pos = cue.name.find("Cue"); pos != std::string::npos; pos = cue.name.find("Cue"))
                cue.name.erase(pos, 3);
        }
    }
    if (cue.kind == ImportedKind::midi) {
        cue.midi = parseMidiMessage(d);
        if (!cue.midi.sendOnFire && cue.notes.empty())
            cue.notes = "QLab MIDI cue — assign out note in Cue Editor if empty";
    }
    // Must come after the message is parsed: that assignment replaces the whole binding and would
    // wipe the incoming channel and number set here.
    if (boolean(at(d, "useMIDITrigger")).value_or(false))
        if (const auto trig = parseMidiTrigger(at(d, "midiTrigger"))) {
            cue.midi.inChannel = trig->channel;
            if (trig->isNote)
                cue.midi.inNote = trig->number;
            else if (trig->isControlChange)
                cue.midi.inCC = trig->number;
        }
    if (cue.kind == ImportedKind::light) {
        std::vector<std::string> parts;
        for (auto key : {"command", "instrument", "lightCommand"})
            if (auto text = nonEmptyText(d, key)) parts.push_back(std::move(*text));
        if (!parts.empty()) {
            // The notes go in front before they are cleared and rebuilt: notes "Dim" and command
            // "Go" give "Dim · Go". With no light text the notes stay as they were.
            if (!cue.notes.empty()) parts.insert(parts.begin(), cue.notes);
            cue.notes.clear();
            for (std::size_t i = 0; i < parts.size(); ++i)
                cue.notes += (i ? " · " : "") + parts[i];
        }
    }
    // Still possible here when the file target holds an empty relative path.
    if (cue.name.empty()) cue.name = "Untitled";
    cue.preWait = real(at(d, "preWait")).value_or(0);
    cue.postWait = real(at(d, "postWait")).value_or(0);
    cue.continueMode = integer(at(d, "continueMode")).value_or(0);
    cue.armed = boolean(at(d, "armed")).value_or(true);
    cue.flagged = boolean(at(d, "flagged")).value_or(false);
    cue.hotkey = hotkeyString(at(d, "hotKey"));
    if (!cue.hotkey) cue.hotkey = hotkeyString(at(d, "hotkey"));
    cue.fadeAndStopOthers = boolean(at(d, "fadeAndStopOthers")).value_or(false);
    // Start, end and rate stay absent when unset, so that a stored 0 can be told from no value.
    cue.startTime = real(at(d, "startTime"));
    cue.endTime = real(at(d, "endTime"));
    cue.infiniteLoop = boolean(at(d, "infiniteLoop")).value_or(false);
    cue.rate = real(at(d, "rate"));
    return cue;
}

// Children are visited even when the cue itself was skipped or is a group, so nested cues follow
// their parent in order. The recursion ends because the archive resolves a reference already on
// its path as absent.
void collectImportableCues(const Value& d, std::vector<ImportedCue>& into, int& skipped, bool includeSelf) {
    if (includeSelf) {
        if (auto cue = parseCue(d))
            into.push_back(std::move(*cue));
        else if (countsAsSkipped(classOf(d)))
            ++skipped;
    }
    array(at(d, "cues")).forEachItem([&](const Value& child) {
        if (child.isDictionary()) collectImportableCues(child, into, skipped, true);
    });
}

Value unwrapCueRoot(const Value& value) {
    if (!value.isDictionary()) return {};
    if (classOf(value) == "GroupCue" || value.contains("cues")) return value;
    // "NS.data" is a dictionary only if the archive could open it as a nested archive; otherwise
    // the value itself is the root.
    if (auto data = value.find("NS.data"); data.isDictionary()) return data;
    return value;
}

void collectCueLists(const Value& d, std::vector<CueList>& into, int& skipped) {
    const auto cls = classOf(d);
    const auto name = string(at(d, "name")).value_or("");
    const auto cues = array(at(d, "cues"));
    // Gathered once because the tests and the search below go over them repeatedly, and each read
    // from the archive counts towards its work limit.
    std::vector<Value> children;
    cues.forEachItem([&](const Value& child) {
        if (child.isDictionary()) children.push_back(child);
    });

    const auto appendList = [&](std::string listName, bool includeSelf) {
        CueList list{std::move(listName), {}};
        collectImportableCues(d, list.cues, skipped, includeSelf);
        // An empty list is dropped, but the cues skipped in it remain counted.
        if (!list.cues.empty()) into.push_back(std::move(list));
    };
    // Neither a group nor a holder of cues: a single cue, which becomes a list of its own.
    if (!cues && cls != "GroupCue") return appendList(name.empty() ? "Main Cue List" : name, true);
    const auto searchChildren = [&] {
        for (const auto& child : children)
            collectCueLists(child, into, skipped);
    };
    // A nameless or root group is only a wrapper, so each child is judged as a possible list.
    if (name.empty() || lower(name).find("root group") != std::string::npos) return searchChildren();
    const bool hasGroup =
        std::any_of(children.begin(), children.end(), [](const Value& c) { return isGroupWithCues(c); });
    const bool hasAudio =
        std::any_of(children.begin(), children.end(), [](const Value& c) { return classOf(c) == "AudioCue"; });
    // A group holding two groups and no audio cue is split into two lists. One AudioCue directly
    // beside them makes it a single list, with the groups' cues in place; other cue classes do not
    // prevent the split.
    if (hasGroup && !hasAudio) return searchChildren();
    appendList(name, false);
}

} // namespace qv::qlab::CueReader
