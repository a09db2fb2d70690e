// Importing a generated 2,000-cue workspace (four lists of 500 cues with the fields a real workspace
// carries, media not found) against a plain libplist parse of the same bytes (its tree built and freed),
// in the same run. The import reads the file, checks the property list, reads the cues from it in place,
// looks for media and builds the show.
#include <malloc.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <variant>

#include "import/qlab/QLabImporter.h"
#include "support/BenchTiming.h"
#include "support/QLabArchive.h"
#include "support/TestFiles.h"

namespace {

using qv::test::ArchiveWriter;
using W = ArchiveWriter;

std::string workspace(int lists, int cuesPerList) {
    W w;
    std::vector<W::Ref> listRefs;
    for (int l = 0; l < lists; ++l) {
        std::vector<W::Ref> cues;
        for (int c = 0; c < cuesPerList; ++c) {
            const auto n = std::to_string(l * cuesPerList + c + 1);
            const auto target = w.object("Target", {{"relativePath", w.str("audio/cue-" + n + ".wav")},
                                                    {"lastKnownPath", w.str("/Volumes/Show/audio/cue-" + n + ".wav")}});
            cues.push_back(w.cue(c % 10 == 9 ? "MIDICue" : "AudioCue", {{"name", w.str("Cue " + n)},
                                                                        {"number", w.str(n)},
                                                                        {"notes", w.str("Stand by for cue " + n)},
                                                                        {"fileTarget", W::uid(target)},
                                                                        {"preWait", W::real(0.5)},
                                                                        {"postWait", W::real(1.25)},
                                                                        {"continueMode", W::integer(c % 3)},
                                                                        {"armed", W::boolean(true)},
                                                                        {"flagged", W::boolean(c % 7 == 0)},
                                                                        {"startTime", W::real(0)},
                                                                        {"endTime", W::real(30)},
                                                                        {"rate", W::real(1)},
                                                                        {"channel", W::integer(1)},
                                                                        {"byte1", W::integer(c % 128)},
                                                                        {"byte2", W::integer(100)}}));
        }
        listRefs.push_back(w.group("List " + std::to_string(l + 1), cues));
    }
    return w.write(w.workspace("Bench", listRefs), qv::test::PlistForm::binary);
}

} // namespace

int main() {
    qv::test::TempFolder tmp;
    const auto bytes = workspace(4, 500);
    const auto file = tmp / "Bench.qlab5";
    std::ofstream(file, std::ios::binary) << bytes;
    const qv::QLabImporter::ImportOptions options{tmp / "cache", nullptr};

    // Interleaved, best of each: the two figures see the same load of the machine.
    bool ok = true;
    double importSeconds = 1e9, parseSeconds = 1e9;
    // Each attempt frees tens of thousands of small blocks, which the allocator keeps unmerged until the next
    // larger request: left alone, every import but the first would begin by merging the previous attempt's
    // and the parse's blocks (some milliseconds). Setting the small-block limit, to its default, merges them
    // here, outside the timing, so that every attempt of either side starts from the heap the first one met.
    const auto settleHeap = [] { mallopt(M_MXFAST, 64 * sizeof(std::size_t) / 4); };
    for (int run = 0; run < 15; ++run) {
        settleHeap();
        importSeconds = std::min(importSeconds, qv::bench::bestSeconds(1, [&] {
                                     const auto outcome = qv::QLabImporter::importShow(file, options);
                                     const auto* result = std::get_if<qv::QLabImporter::Result>(&outcome);
                                     ok = ok && result && result->audioCueCount + result->midiCueCount == 2000;
                                 }));
        settleHeap();
        parseSeconds = std::min(parseSeconds, qv::bench::bestSeconds(1, [&] {
                                    plist_t parsed = nullptr;
                                    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
                                    ok = ok && parsed;
                                    plist_free(parsed);
                                }));
    }
    if (!ok) {
        std::fprintf(stderr, "the import or the parse failed\n");
        return 1;
    }
    std::printf("workspace: 2000 cues, %.1f KB\n", double(bytes.size()) / 1024.0);
    std::printf("import          %8.2f ms\n", importSeconds * 1000);
    std::printf("libplist parse  %8.2f ms\n", parseSeconds * 1000);
    std::printf("figure qlab_import_vs_parse %.2f x_plist_parse target <=1.5\n", importSeconds / parseSeconds);
    return 0;
}
