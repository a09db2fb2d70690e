// Decode of a large show against the parse the decode itself runs (the bounded parser, on several threads
// for a text this large), encode against writing the same bytes to a file atomically, in the same run, and
// the cost of refusing hostile documents. Prints time per megabyte and the ratios as "figure" lines.
#include "model/ShowSet.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BoundedJson.h"
#include "support/BenchTiming.h"
#include "support/LargeShow.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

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

    // Each run builds and frees its tree, as a decode does.
    bool ok = true;
    const double parse = bestSeconds(runs, [&] { ok = json::parse(text).has_value() && ok; });
    const double decode = bestSeconds(runs, [&] { ok = ok && json::decodeText<ShowSet>(text).value.has_value(); });
    // The encode writes into the memory the encode before kept, as a save does; the write puts the same
    // bytes into one file again and again. The two go by turns, so that both meet the same load on a
    // shared machine. A fresh text each time (what encodePretty hands back) is printed beside.
    test::TempFolder folder;
    const auto file = folder / "Large.quorvale";
    json::TextBuffer kept;
    double encode = 1e9, write = 1e9;
    for (int i = 0; i < runs + 2; ++i) {
        encode = std::min(encode, bestSeconds(1, [&] { ok = json::encodePrettyInto(kept, show) && ok; }));
        write = std::min(write, bestSeconds(1, [&] { ok = writeFileAtomically(file, text) && ok; }));
    }
    std::string written;
    const double fresh = bestSeconds(runs, [&] { written = *json::encodePretty(show).text; });
    if (!ok || written != text || kept.text() != text) {
        std::fprintf(stderr, "decode, write or encode failed\n");
        return 1;
    }

    std::printf("show JSON: %.1f MB\n", mb);
    std::printf("bounded parse %8.2f ms/MB (the decode's own)\n", parse * 1000 / mb);
    std::printf("decode        %8.2f ms/MB (parse + records)\n", decode * 1000 / mb);
    std::printf("encode        %8.2f ms/MB (records to text, into the kept memory)\n", encode * 1000 / mb);
    std::printf("fresh encode  %8.2f ms/MB (into new memory)\n", fresh * 1000 / mb);
    std::printf("atomic write  %8.2f ms/MB (the same bytes)\n", write * 1000 / mb);
    // Building the records, beyond the parse itself, against that parse of the same text.
    std::printf("figure model_decode_build_cost %.2f x_bounded_parse target <=2\n", (decode - parse) / parse);
    std::printf("figure model_encode_vs_write %.2f x_atomic_write target <=1.5\n", encode / write);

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
    const double rejectShallow =
        bestSeconds(3, [&] { refused = refused && !json::decodeText<ShowSet>(shallow); });
    if (!refused) {
        std::fprintf(stderr, "the shallow document was not refused\n");
        return 1;
    }
    std::printf("figure json_reject_shallow_100mb_ms %.3f ms target <=500\n", rejectShallow * 1000);
    return 0;
}
