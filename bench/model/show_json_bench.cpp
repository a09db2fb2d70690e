// Decode of a large show (about 10,000 pads) as an open reads it: its file's bytes by the fast reader, against
// the encode of the same show and against the tree parser's decode (the decode before the fast reader), and
// against the parse the decode itself runs; encode against writing the same bytes to a file atomically, in
// the same run; how decode and encode+write grow from a show of 100 pads to one of 10,000; and the cost of
// refusing hostile documents. The decode's wall time is over up to eight threads: its processor time is
// printed beside it. Prints times and the ratios as "figure" lines.
#include "model/ShowSet.h"
#include "model/json/JsonCodec.h"
#include "model/json/JsonDocument.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BoundedJson.h"
#include "support/BenchTiming.h"
#include "support/LargeShow.h"
#include "support/PadGrowth.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

using namespace qv;
using qv::bench::largeShow;

using qv::bench::bestSeconds;

int main() {
    const ShowSet show = largeShow();
    const auto encoded = json::encodePretty(show);
    if (!encoded) {
        std::fprintf(stderr, "encode failed: %s\n", encoded.error.c_str());
        return 1;
    }
    const std::string& text = *encoded.text;
    const double mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    constexpr int runs = 5;

    // The encode writes into the memory the encode before kept, as a save does; the write puts the same
    // bytes into one file again and again. The decodes read the file's bytes as an open reads them, each
    // run with memory of its own, as an open has. All go by turns, so that all meet the same load on a
    // shared machine. A fresh text each time (what encodePretty hands back) is printed beside.
    bool ok = true;
    test::TempFolder folder;
    const auto file = folder / "Large.quorvale";
    std::string bytes;
    if (!writeFileAtomically(file, text) || !readWholeFile(file, bytes)) {
        std::fprintf(stderr, "cannot write and read %s\n", file.c_str());
        return 1;
    }
    json::TextBuffer kept;
    // The tree parses free millions of small blocks, many of them made on their threads; the allocator keeps
    // them unmerged in those threads' heaps until a later, larger request there, and the next threads to take
    // those heaps are the decode's. Merged here, outside the timing, every run of each side starts from the
    // heap the first one met.
    const auto settleHeap = [] { malloc_trim(0); };
    double encode = 1e9, write = 1e9, decode = 1e9, treeDecode = 1e9, read = 1e9, treeParse = 1e9;
    double decodeCpu = 0; // processor time of every thread over the quickest decode
    for (int i = 0; i < runs + 2; ++i) {
        settleHeap();
        encode = std::min(encode, bestSeconds(1, [&] { ok = json::encodePrettyInto(kept, show) && ok; }));
        write = std::min(write, bestSeconds(1, [&] { ok = writeFileAtomically(file, text) && ok; }));
        settleHeap();
        const double cpu0 = qv::bench::processCpuSeconds();
        const double wall = bestSeconds(1, [&] { ok = json::decodeText<ShowSet>(bytes).value && ok; });
        if (wall < decode) decodeCpu = qv::bench::processCpuSeconds() - cpu0;
        decode = std::min(decode, wall);
        settleHeap();
        treeDecode = std::min(treeDecode, bestSeconds(1, [&] { ok = json::decodeTree<ShowSet>(bytes).value && ok; }));
        settleHeap();
        read = std::min(read, bestSeconds(1, [&] {
                            ok = json::JsonDocument::read(bytes, bytes.capacity() - bytes.size()).has_value() && ok;
                        }));
        settleHeap();
        treeParse = std::min(treeParse, bestSeconds(1, [&] { ok = json::parse(bytes).has_value() && ok; }));
    }
    // A text with no room past its end is read from a copy.
    const std::string_view unpadded = text;
    const double copied = bestSeconds(runs, [&] { ok = json::decodeText<ShowSet>(unpadded).value && ok; });
    std::string written;
    const double fresh = bestSeconds(runs, [&] { written = *json::encodePretty(show).text; });
    if (!ok || written != text || kept.text() != text) {
        std::fprintf(stderr, "decode, write or encode failed\n");
        return 1;
    }

    std::printf("show JSON: %.1f MB, %zu pads\n", mb, show.padCount());
    std::printf("decode        %8.1f ms (%.2f ms/MB: the fast reader + records, the file's bytes; on up to %u "
                "threads, %.1f ms of processor time)\n",
                decode * 1000, decode * 1000 / mb, std::clamp(std::thread::hardware_concurrency(), 1u, 8u),
                decodeCpu * 1000);
    std::printf("  its read    %8.1f ms (the fast reader's parse)\n", read * 1000);
    std::printf("copied decode %8.1f ms (a text with no room past its end)\n", copied * 1000);
    std::printf("tree decode   %8.1f ms (%.2f ms/MB: the bounded tree parser + records, as before)\n",
                treeDecode * 1000, treeDecode * 1000 / mb);
    std::printf("  its parse   %8.1f ms (the bounded tree parser)\n", treeParse * 1000);
    std::printf("encode        %8.1f ms (%.2f ms/MB: records to text, into the kept memory)\n", encode * 1000,
                encode * 1000 / mb);
    std::printf("fresh encode  %8.2f ms/MB (into new memory)\n", fresh * 1000 / mb);
    std::printf("atomic write  %8.2f ms/MB (the same bytes)\n", write * 1000 / mb);
    std::printf("figure model_decode_ms %.1f ms target <=100\n", decode * 1000);
    // The decode runs on up to eight threads: its processor time is what it costs, and at most twice the
    // wall target keeps that target on a machine of two processors.
    std::printf("figure model_decode_cpu_ms %.1f ms_all_threads target <=200\n", decodeCpu * 1000);
    std::printf("tree decode %.2f x the encode\n", treeDecode / encode);
    // An open costs a few saves' encodes at most, and the fast reader a fraction of the tree parser it replaced.
    std::printf("figure model_decode_vs_encode %.2f x_encode target <=5\n", decode / encode);
    std::printf("figure model_decode_vs_tree_decode %.2f x_tree_decode target <=0.5\n", decode / treeDecode);
    // Building the records, beyond the parse itself, against that parse of the same text.
    std::printf("figure model_decode_build_cost %.2f x_fast_read target <=2\n", (decode - read) / read);
    std::printf("figure model_encode_vs_write %.2f x_atomic_write target <=1.5\n", encode / write);

    // Open and save against the show's size: the file's bytes decoded, and the encode into kept memory with
    // the atomic write of its text.
    struct Sized {
        ShowSet show;
        std::string bytes;
        json::TextBuffer kept;
        std::filesystem::path file;
    };
    std::vector<Sized> sized;
    for (const int pads : qv::bench::kGrowthPads) {
        Sized s{qv::bench::showOfPads(pads), {}, {}, folder / ("Pads" + std::to_string(pads) + ".quorvale")};
        const auto text = json::encodePretty(s.show);
        ok = text && writeFileAtomically(s.file, *text.text) && readWholeFile(s.file, s.bytes) && ok;
        sized.push_back(std::move(s));
    }
    const auto timed = [](const std::function<void()>& f) { return bestSeconds(1, f); };
    const auto opens = qv::bench::growthSeconds(9, 100, [&](std::size_t i) {
        return timed([&] { ok = json::decodeText<ShowSet>(sized[i].bytes).value && ok; });
    });
    const auto saves = qv::bench::growthSeconds(9, 20, [&](std::size_t i) {
        return timed([&] {
            ok = json::encodePrettyInto(sized[i].kept, sized[i].show) &&
                 writeFileAtomically(sized[i].file, sized[i].kept.text()) && ok;
        });
    });
    if (!ok) {
        std::fprintf(stderr, "a sized decode or save failed\n");
        return 1;
    }
    const double openGrowth = qv::bench::printGrowth("decode (open) by show size:", opens);
    const double saveGrowth = qv::bench::printGrowth("encode + atomic write (save) by show size:", saves);
    std::printf("figure model_decode_growth_10k_vs_100_pads %.2f x_per_pad target <=2\n", openGrowth);
    std::printf("figure model_encode_write_growth_10k_vs_100_pads %.2f x_per_pad target <=2\n", saveGrowth);

    // A hostile document: 50 MB of nested arrays is refused at the depth bound, before any tree is built.
    const std::string deep = std::string(std::size_t(25) << 20, '[') + std::string(std::size_t(25) << 20, ']');
    bool refused = true;
    const double reject = bestSeconds(runs, [&] { refused = refused && !json::decodeText<ShowSet>(deep); });
    if (!refused) {
        std::fprintf(stderr, "the nested document was not refused\n");
        return 1;
    }
    std::printf("figure json_reject_deep_50mb_ms %.3f ms target <=500\n", reject * 1000);

    // The value bound against the values of the large show: far above them. 100 MB of small empty arrays
    // passes the size and depth bounds and is refused by the count, before any tree is built.
    std::size_t values = 0;
    const std::function<void(const json::Json&)> count = [&](const json::Json& j) {
        ++values;
        if (j.is_structured())
            for (const auto& child : j)
                count(child);
    };
    count(*json::parse(text));
    const JsonBounds bounds;
    std::printf("large show: %zu JSON values, bound %zu\n", values, bounds.maxValues);
    std::printf("figure json_value_bound_headroom %.2f x_large_show target >=2\n",
                double(bounds.maxValues) / double(values));
    std::string shallow = "[";
    while (shallow.size() < (std::size_t(100) << 20))
        shallow += "[],";
    shallow += "[]]";
    const double rejectShallow = bestSeconds(3, [&] { refused = refused && !json::decodeText<ShowSet>(shallow); });
    if (!refused) {
        std::fprintf(stderr, "the shallow document was not refused\n");
        return 1;
    }
    std::printf("figure json_reject_shallow_100mb_ms %.3f ms target <=500\n", rejectShallow * 1000);
    return 0;
}
