// Fuzz target of the workspace reader: any bytes as a keyed archive, read in place for cue lists and cues.
// Nothing may crash, loop or grow without bound; the limits of the walk (depth, resolved nodes, nesting)
// must hold for every input.
#include <cstdint>
#include <string_view>
#include <vector>

#include "import/qlab/CueReader.h"
#include "import/qlab/KeyedArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv::qlab;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto outcome = KeyedArchive::decode(bytes);
    if (!outcome.archive) return 0;
    const auto& root = outcome.archive->root();
    auto start = CueReader::unwrapCueRoot(root.find("cueLists"));
    if (!start) start = root;
    std::vector<CueList> lists;
    int skipped = 0;
    CueReader::collectCueLists(start, lists, skipped);
    std::vector<ImportedCue> cues;
    CueReader::collectImportableCues(start, cues, skipped, true);
    return 0;
}
