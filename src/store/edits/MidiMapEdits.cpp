// The MIDI map's reads and edits: which pads a note or controller triggers, and removing a command's
// binding.
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"

namespace qv {

std::vector<ShowSet::ListedButton> ShowEditing::midiCueMaps() const {
    std::vector<ShowSet::ListedButton> listed;
    document_.show().forEachListedButton([&](const std::string& group, const std::string& page, const SoundButton& b) {
        if (b.midi && (b.midi->inNote || b.midi->inCC)) listed.push_back({group, page, b});
    });
    return listed;
}

void ShowEditing::removeMidiCommandBinding(const Uuid& id) {
    // The step comes first, so the operator's Remove always leaves one to undo, even when it matched nothing.
    document_.registerUndo("Remove MIDI command");
    document_.editShow([&](ShowSet& show) {
        auto bindings = show.midiCommands.value_or(std::vector<MidiCommandBinding>{});
        std::erase_if(bindings, [&](const MidiCommandBinding& b) { return b.id == id; });
        show.midiCommands = std::move(bindings);
    });
    document_.markShowChanged();
}

} // namespace qv
