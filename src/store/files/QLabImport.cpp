/*
 * Gives each import failure its fixed sentence; the views point at string literals, so they
 * outlive any caller.
 */
#include "store/files/QLabImport.h"

namespace qv::QLabImporter {

std::string_view description(ImportError error) {
    switch (error) {
    case ImportError::unreadable: return "Could not read that file.";
    case ImportError::notQLab: return "Not a QLab workspace (.qlab / .qlab4 / .qlab5) or project folder.";
    case ImportError::noCues: return "No importable cues (audio / MIDI / video / light) found in that workspace.";
    case ImportError::damagedOrTooLarge: return "This workspace is damaged or too large to import.";
    case ImportError::cancelled: return "The import was cancelled.";
    }
    // No default above, so compilers can warn about an unhandled enumerator; only a value outside
    // the enum gets here.
    return {};
}

} // namespace qv::QLabImporter
