// Decode and encode of a large show against a plain JSON parse and dump of the same text, in the
// same run, and the cost of refusing a hostile document. Prints time per megabyte and the ratios as
// "figure" lines.
#include "model/ShowSet.h"
#include "model/json/JsonCodec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace qv;

namespace {

ShowSet largeShow() {
    ShowSet show = ShowSet::empty("Bench");
    show.groups.clear();
    for (int g = 0; g < 26; ++g) {
        SoundGroup group;
        group.letter = std::string(1, static_cast<char>('A' + g));
        group.name = "Board " + group.letter;
        for (int p = 0; p < 8; ++p) {
            SoundPage page;
            page.name = "Page " + std::to_string(p + 1);
            for (int b = 0; b < 48; ++b) {
                SoundButton pad;
                pad.title = "Cue " + std::to_string(g) + "-" + std::to_string(p) + "-" + std::to_string(b);
                pad.subtitle = "Walk-on";
                pad.filePath = "/media/show/sfx/" + pad.title + ".wav";
                pad.duration = 12.5 + b;
                pad.markIn = 0.25;
                pad.markOut = 10.75;
                pad.hotkey = "q";
                for (std::size_t i = 0; i < pad.effects.eq.size(); ++i)
                    pad.effects.eq[i].gainDB = static_cast<float>(i % 5) * 0.35f - 0.7f;
                pad.effects.eqEnabled = true;
                pad.effects.reverbOn = true;
                pad.effects.reverb = 0.35f;
                pad.effects.fadeIn = 0.5f;
                pad.effects.fadeOut = 1.25f;
                pad.effects.compOn = true;
                pad.effects.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0.25, 0},
                                                                        {Uuid::random(), 0.75, 1},
                                                                        {Uuid::random(), 9.5, 0.8},
                                                                        {Uuid::random(), 10.75, 0}};
                pad.effects.busSends = std::vector<BusSend>{{AudioBusId::aux1, 0.5f}, {AudioBusId::dsm, 0.25f}};
                pad.midi->inChannel = 10;
                pad.midi->inNote = static_cast<std::uint8_t>(36 + b);
                pad.midi->outNote = static_cast<std::uint8_t>(36 + b);
                pad.midi->sendOnFire = true;
                page.buttons.push_back(std::move(pad));
            }
            group.pages.push_back(std::move(page));
        }
        show.groups.push_back(std::move(group));
    }
    show.stacks = std::vector<Quorvale>{};
    for (int s = 0; s < 10; ++s) {
        Quorvale stack;
        stack.name = "Stack " + std::to_string(s + 1);
        for (int i = 0; i < 200; ++i) {
            StackStep step;
            step.buttonId =
                show.groups[static_cast<std::size_t>(i % 26)].pages[0].buttons[static_cast<std::size_t>(i % 48)].id;
            step.title = "Step " + std::to_string(i + 1);
            step.preWait = 0.5;
            step.postWait = 1.5;
            step.cueNumber = std::to_string(i + 1);
            step.notes = "Go on the whistle";
            stack.steps.push_back(std::move(step));
        }
        show.stacks->push_back(std::move(stack));
    }
    return show;
}

double bestSeconds(int runs, const std::function<void()>& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

} // namespace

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

    json::Json dom;
    const double parse = bestSeconds(runs, [&] { dom = json::Json::parse(text); });
    bool ok = true;
    const double decode = bestSeconds(runs, [&] { ok = ok && json::decodeText<ShowSet>(text).value.has_value(); });
    std::string dumped;
    const double dump = bestSeconds(runs, [&] { dumped = json::dumpPretty(dom); });
    const double encode = bestSeconds(runs, [&] { dumped = *json::encodePretty(show).text; });
    if (!ok) {
        std::fprintf(stderr, "decode failed\n");
        return 1;
    }

    std::printf("show JSON: %.1f MB\n", mb);
    std::printf("plain parse   %8.2f ms/MB\n", parse * 1000 / mb);
    std::printf("decode        %8.2f ms/MB (parse + records)\n", decode * 1000 / mb);
    std::printf("plain dump    %8.2f ms/MB\n", dump * 1000 / mb);
    std::printf("encode        %8.2f ms/MB (records + dump)\n", encode * 1000 / mb);
    // Building the records, beyond the parse itself, against the plain parse of the same text.
    std::printf("figure model_decode_build_cost %.2f x_plain_parse target <=2\n", (decode - parse) / parse);
    std::printf("figure model_encode_build_cost %.2f x_plain_dump target <=2\n", (encode - dump) / dump);

    // A hostile document: 50 MB of nested arrays is refused at the depth bound, before any tree is built.
    const std::string deep = std::string(std::size_t(25) << 20, '[') + std::string(std::size_t(25) << 20, ']');
    bool refused = true;
    const double reject = bestSeconds(runs, [&] { refused = refused && !json::decodeText<ShowSet>(deep); });
    if (!refused) {
        std::fprintf(stderr, "the nested document was not refused\n");
        return 1;
    }
    std::printf("figure json_reject_deep_50mb_ms %.3f ms target <=500\n", reject * 1000);
    return 0;
}
