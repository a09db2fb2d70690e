#pragma once
// Status-line words for what a media collection left out. Pure; the main thread.
#include <string>

#include "store/rules/EditingSupport.h"
#include "store/persistence/ProjectPackage.h"

namespace qv {

/// " · n copy error(s)" and " · n refused (…)" for the parts of a collection that did not happen; empty for
/// a collection that left nothing out apart from missing files.
inline std::string collectShortfall(const ProjectPackage::CollectResult& r) {
    std::string text;
    if (!r.errors.empty()) text += " · " + std::to_string(r.errors.size()) + " copy error(s)";
    if (!r.refused.empty())
        text += " · " + std::to_string(r.refused.size()) + " refused (not media or outside the project)";
    return text;
}

/// " — not collected: “a.wav: why”, …": each file a collection refused or failed to copy, by name (the
/// first three, then how many more); empty when there is none.
inline std::string collectLeftOut(const ProjectPackage::CollectResult& r) {
    std::vector<std::string> files = r.errors;
    files.insert(files.end(), r.refused.begin(), r.refused.end());
    return files.empty() ? std::string() : " — not collected: " + rules::namedList(files, 3);
}

/// ", n shared by several pads" when some of the files are; empty otherwise.
inline std::string sharedNote(const ProjectPackage::CollectResult& r) {
    return r.shared >= 1 ? ", " + std::to_string(r.shared) + " shared by several pads" : std::string();
}

/// What a Contained save did with the media, after "Saved …": " · 3 files copied into Media/" and every
/// other count that is not zero, then what was left out; empty when the show has no media to copy.
inline std::string mediaNote(const ProjectPackage::CollectResult& r) {
    std::string note;
    if (r.copied >= 1) note += " · " + rules::counted(std::size_t(r.copied), "file") + " copied into Media/";
    if (r.alreadyInProject >= 1)
        note += (note.empty() ? " · " : ", ") + std::to_string(r.alreadyInProject) + " already in Media/";
    note += sharedNote(r);
    if (r.missing >= 1) note += " · " + std::to_string(r.missing) + " missing";
    if (r.cancelled) note += " · cancelled with " + std::to_string(r.notDone) + " not copied";
    return note + collectShortfall(r) + collectLeftOut(r);
}

} // namespace qv
