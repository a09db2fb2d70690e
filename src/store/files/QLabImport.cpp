#include "store/files/QLabImport.h"

namespace qv::QLabImporter {

std::string_view description(ImportError error) {
    switch (error) {
    case ImportError::unreadable: return "Could not read that file.";
    case ImportError::notQLab: return "Not a QLab workspace (.qlab / .qlab4 / .qlab5) or project folder.";
    case ImportError::noCues: return "No importable cues (audio / MIDI / video / light) found in that workspace.";
    }
    return {};
}

} // namespace qv::QLabImporter
