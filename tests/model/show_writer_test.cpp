// The streaming writer against the tree-and-dump writer the shows were written with before: byte for byte,
// pretty and compact, over the shows the program makes and a generated show of 10,000 pads with every
// field set, numbers of every size and texts that need escapes.
#include "DomShowWriter.h"

#include <gtest/gtest.h>

#include <random>

using namespace qv;

namespace {

// The date style holds while the named object lives, so it must exist before the tree is encoded.
// Pretty text carries ISO 8601 dates, as documents do.
std::string domPretty(const auto& v) {
    json::ScopedDateStyle dates(json::DateStyle::iso8601);
    return json::dumpPretty(test::dom::encode(v));
}

// The compact form writes dates as reference seconds, so it sets the other style; with the wrong
// one every date in the comparison would differ.
std::string domCompact(const auto& v) {
    json::ScopedDateStyle dates(json::DateStyle::referenceSeconds);
    return json::dumpCompact(test::dom::encode(v));
}

// The first place two texts part, with some of each around it.
std::string firstDifference(const std::string& a, const std::string& b) {
    // Both ends are passed, so if one text is the start of the other the search stops at the end
    // of the shorter one, and both substr calls stay in range.
    const auto at = static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
    // Shows up to 80 bytes before the difference: at byte 200 the excerpt runs from 120 to 280.
    // The test for less than 80 is needed because the subtraction is unsigned and would wrap.
    const auto from = at < 80 ? 0 : at - 80;
    return "at byte " + std::to_string(at) + ":\n  streamed: " + a.substr(from, 160) + "\n  tree:     " +
           b.substr(from, 160);
}

template <class T> void expectSamePretty(const T& v, const char* what) {
    const auto pretty = json::encodePretty(v);
    ASSERT_TRUE(pretty) << what << ": " << pretty.error;
    const auto reference = domPretty(v);
    // Compares inside EXPECT_TRUE because EXPECT_EQ would print both texts in full, and these can
    // be very long. The excerpt is built only on failure.
    EXPECT_TRUE(*pretty.text == reference) << what << " pretty " << firstDifference(*pretty.text, reference);
}

template <class T> void expectSameText(const T& v, const char* what) {
    // A fatal failure in there returns from that function only, so the compact form is still
    // checked.
    expectSamePretty(v, what);
    const auto compact = json::encodeCompact(v);
    ASSERT_TRUE(compact) << what << ": " << compact.error;
    const auto referenceCompact = domCompact(v);
    EXPECT_TRUE(*compact.text == referenceCompact)
        << what << " compact " << firstDifference(*compact.text, referenceCompact);
}

// Values of every size and form: whole, tiny, huge, negative zero, the edges of the fixed and the
// exponent forms, and plain random ones.
class Values {
public:
    // A fixed seed repeats the same draws on each run with the same standard library. Ids from
    // Uuid::random do not come from this generator and differ each time.
    explicit Values(unsigned seed) : rng_(seed) {}

    // One draw in six comes from the fixed list and one is rounded to a whole number, so a
    // mantissa of -3.4567 gives -3457. The other four are scaled by powers of ten from -12 to 22.
    // The result is always finite, since the writer refuses anything else.
    double number() {
        static constexpr double fixed[] = {0.0,    -0.0,    1.0,     -1.0,   0.5,    12.5,  1e-4,   1e-5,
                                           9.999e-5, 1e15,  1e16,    1e17,   123456789012345.0, 0.1,   1.0 / 3,
                                           2.5e-308, 1.7e308, 4.9e-324, 86400.25, 3600.0};
        const auto pick = std::uniform_int_distribution<int>(0, 5)(rng_);
        if (pick == 0) return fixed[std::uniform_int_distribution<std::size_t>(0, std::size(fixed) - 1)(rng_)];
        const double mantissa = std::uniform_real_distribution<double>(-10, 10)(rng_);
        const int exponent = std::uniform_int_distribution<int>(-12, 22)(rng_);
        return pick == 1 ? std::round(mantissa * 1000) : mantissa * std::pow(10.0, exponent);
    }
    float level() {
        // One draw in four reuses the wide range of number(). It is clamped first, because
        // converting 1.7e308 to a float that cannot hold it is undefined.
        if (std::uniform_int_distribution<int>(0, 3)(rng_) == 0) return static_cast<float>(std::clamp(number(), -3e38, 3e38));
        return std::uniform_real_distribution<float>(-24, 24)(rng_);
    }
    // Joins none to three pieces, so the result may be empty and two escapes may stand next to
    // each other.
    std::string text() {
        static const char* const pieces[] = {"Walk-on", "\"quoted\"", "back\\slash", "tab\there", "line\nbreak",
                                             "\x01\x1f control", "del \x7f", "é", "☃ snow", "𝄞 clef", "", "/",
                                             "crlf\r\n", "\b\f", "plain text"};
        std::string out;
        const int n = std::uniform_int_distribution<int>(0, 3)(rng_);
        for (int i = 0; i < n; ++i)
            out += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng_)];
        return out;
    }
    bool flip() { return std::uniform_int_distribution<int>(0, 1)(rng_) == 1; }
    // The value is made before the coin is tossed, so its draws are used up even when it is then
    // dropped.
    template <class T> std::optional<T> maybe(T v) { return flip() ? std::optional<T>(std::move(v)) : std::nullopt; }
    // Stays within 0 to 127, the range of MIDI data bytes.
    std::uint8_t byte() { return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 127)(rng_)); }
    std::mt19937& rng() { return rng_; }

private:
    std::mt19937 rng_;
};

// Fills a pad with drawn values, where each optional may also be left out. The number decides the
// title and the kind, so a pad can be recognised in a failure. The order of the draws matters:
// adding one in the middle changes what follows in the generated show.
SoundButton everyFieldPad(Values& v, int n) {
    SoundButton pad;
    pad.title = "Cue " + std::to_string(n) + v.text();
    pad.subtitle = v.text();
    pad.filePath = v.maybe("/media/show/" + v.text() + ".wav");
    pad.duration = std::abs(v.number());
    pad.markIn = v.number();
    pad.markOut = v.maybe(v.number());
    pad.hotkey = v.maybe(v.text());
    // Five pads in a row go through the kinds 0 to 4.
    pad.kind = static_cast<ButtonKind>(n % 5);
    for (auto& band : pad.effects.eq)
        band.gainDB = v.level();
    pad.effects.eqEnabled = v.flip();
    pad.effects.reverb = v.level();
    pad.effects.reverbOn = v.flip();
    pad.effects.tempo = v.level();
    pad.effects.pitchSemitones = v.level();
    pad.effects.volume = v.level();
    pad.effects.pan = v.level();
    pad.effects.fadeIn = v.number();
    pad.effects.fadeOut = v.number();
    pad.effects.gateThreshold = v.level();
    pad.effects.compRatio = v.level();
    pad.effects.compAttackMs = v.level();
    pad.effects.limiterCeiling = v.level();
    pad.effects.channelGainDB = v.level();
    pad.effects.compOutputGainDB = v.level();
    pad.effects.reverbLpfHz = v.level();
    pad.effects.compOn = v.flip();
    if (v.flip())
        pad.effects.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), v.number(), v.number()},
                                                                {Uuid::random(), v.number(), v.number()}};
    if (v.flip()) pad.effects.busSends = std::vector<BusSend>{{AudioBusId::aux1, v.level()}, {AudioBusId::dsm, 0.25f}};
    pad.loop = v.flip();
    // Three outcomes are possible: absent, false and true. The inner toss picks the value and the
    // outer one decides whether it is there.
    pad.stackSecondPress = v.maybe(v.flip());
    pad.colorOverride = v.maybe(std::uniform_int_distribution<std::uint32_t>()(v.rng()));
    if (v.flip())
        pad.midi = std::nullopt;
    else {
        // Written through without being created first, so this relies on a default pad already
        // having its MIDI settings.
        pad.midi->inChannel = v.byte();
        pad.midi->inNote = v.maybe(v.byte());
        pad.midi->inCC = v.maybe(v.byte());
        pad.midi->outNote = v.maybe(v.byte());
        pad.midi->sendOnFire = v.flip();
    }
    pad.videoSurface = v.maybe(v.text());
    pad.videoFullscreen = v.maybe(v.flip());
    if (v.flip())
        pad.videoOptions = VideoCueOptions{v.flip(), v.maybe(DsmVideoFit{}), std::nullopt, v.number(), v.number()};
    return pad;
}

// A show of `pads` such pads on pages of 48, stacks over every fifth pad, and the show's other lists full.
ShowSet everyFieldShow(int pads, unsigned seed) {
    Values v(seed);
    ShowSet show = ShowSet::empty("Every field " + v.text());
    // Drops the four boards that an empty show starts with, so the ones built below are numbered
    // from A.
    show.groups.clear();
    for (int n = 0; n < pads; ++n) {
        // A board holds eight pages of 48, or 384 pads: pad 0 opens board A and pad 384 opens
        // board B. At 0 both this condition and the page's hold, so back() is never called on an
        // empty list.
        if (n % (48 * 8) == 0) {
            SoundGroup group;
            group.letter = std::string(1, static_cast<char>('A' + show.groups.size()));
            group.name = "Board " + group.letter + v.text();
            show.groups.push_back(std::move(group));
        }
        // Taken only after a board may have been added, because push_back can move the boards and
        // leave an earlier reference dangling.
        auto& group = show.groups.back();
        if (n % 48 == 0) {
            SoundPage page;
            page.name = "Page " + std::to_string(group.pages.size() + 1) + v.text();
            page.isPlaylist = v.flip();
            group.pages.push_back(std::move(page));
        }
        group.pages.back().buttons.push_back(everyFieldPad(v, n));
    }
    show.stacks = std::vector<Quorvale>{};
    for (int n = 0; n < pads; n += 5) {
        // A new stack starts after 200 steps. One step for every fifth pad means that 10,000 pads
        // give 2,000 steps in ten stacks.
        if (show.stacks->empty() || show.stacks->back().steps.size() == 200) {
            Quorvale stack;
            stack.name = "Stack " + v.text();
            stack.notes = v.text();
            show.stacks->push_back(std::move(stack));
        }
        StackStep step;
        step.buttonId = v.maybe(Uuid::random());
        step.title = v.text();
        step.preWait = v.number();
        step.postWait = v.number();
        step.notes = v.text();
        // Pad 10 gives the cue number "2.5".
        step.cueNumber = v.maybe(std::to_string(n / 5) + ".5");
        step.hotkey = v.maybe(v.text());
        step.flagged = v.flip();
        // Set on the field itself and not through setBpm, so the writer also meets tempos outside
        // 40 to 300. Such a show is for writing only; reading it back would change them.
        step.bpm = v.number();
        show.stacks->back().steps.push_back(std::move(step));
    }
    show.midiCommands = std::vector<MidiCommandBinding>{{}, {.inNote = 36, .outNote = 40, .sendOnExecute = true}};
    show.notes = v.text();
    for (int i = 0; i < 20; ++i) {
        show.roster.push_back(RosterPlayer{.number = std::to_string(i), .name = v.text(), .position = v.text()});
        show.lineup.push_back(v.text());
        show.log.push_back(PlayLogEntry{.timestamp = Date{1700000000.0 + i}, .title = v.text(), .duration = v.number()});
        show.libraryFolders.push_back("/media/" + v.text());
    }
    show.homeScore = -3;
    // Larger than a double can hold exactly, so a writer that passed scores through floating point
    // would change the digits.
    show.awayScore = std::numeric_limits<std::int64_t>::max();
    // Relies on an empty show coming with its options set. The active preset then refers to an
    // entry that exists.
    show.options->patchPresets.push_back(AudioPatchPreset{});
    show.options->activePatchPresetId = show.options->patchPresets.back().id;
    show.miniDawSession = MiniDawSession::blank("Mix " + v.text());
    show.miniDawSession->createdAt = show.miniDawSession->modifiedAt = Date{1700000000};
    for (auto& track : show.miniDawSession->tracks) {
        MiniDawClip clip;
        clip.filePath = "/media/" + v.text();
        clip.name = v.text();
        clip.timelineStart = v.number();
        clip.duration = v.number();
        clip.gain = v.number();
        clip.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), v.number(), v.number()}};
        track.clips.push_back(std::move(clip));
    }
    return show;
}

TEST(ShowWriter, WritesWhatTheTreeWriterWroteForTheShowsTheProgramMakes) {
    expectSameText(ShowSet::empty("New show"), "an empty show");
    ShowSet bare = ShowSet::empty("");
    // Optional parts are removed and the boards cleared, which checks that absent keys leave no
    // stray commas and that an empty list is written as the tree writes it.
    bare.stacks.reset();
    bare.midiCommands.reset();
    bare.options.reset();
    bare.workspaceMode.reset();
    bare.groups.clear();
    expectSameText(bare, "a show without its optional parts");
    expectSameText(ShowOptions{}, "the show options");
    expectSameText(ViewChrome{}, "the view chrome");
    expectSameText(MiniDawSession::blank("Session"), "an Audio Editor session");
    expectSameText(BoardTheme::all(), "the board themes");
    expectSameText(std::vector<DsmLookFavorite>{{}, {}}, "look favourites");
    expectSameText(std::vector<SavedViewLayout>{{}}, "a saved layout");
    // Holds a key that needs an escape and one beyond ASCII, with values at negative zero and in
    // the exponent form, so the order and escaping of keys are checked with the numbers.
    expectSameText(std::map<std::string, double>{{"b", 1.5}, {"a", -0.0}, {"é", 1e21}, {"\"", 3}}, "a map");
}

TEST(ShowWriter, WritesWhatTheTreeWriterWroteForTenThousandPadsWithEveryField) {
    // The compact form differs only in its blanks, which the smaller shows check.
    expectSamePretty(everyFieldShow(10'000, 55), "the generated show");
    expectSameText(everyFieldShow(200, 56), "a smaller generated show");
}

TEST(ShowWriter, APathFormWritesWhatTheTreeWriterWroteForAShowWithThosePathsInPlace) {
    // A save's form: some paths change (one into a text that needs escapes), others are left as stored; the
    // form is asked about pads with a path only, and the show it writes is not changed.
    const json::PathForm form = [](const std::string& stored) -> std::optional<std::string> {
        if (stored.empty()) ADD_FAILURE() << "asked about an empty path";
        // The answer depends only on the length of the path, so the same form can be applied again
        // below and give the same result. "/media/show/.wav" has 16 bytes, 16 % 3 is 1, and it
        // becomes "Media/16.wav".
        if (stored.size() % 3 == 0) return std::nullopt;
        return stored.size() % 3 == 1 ? "Media/" + std::to_string(stored.size()) + ".wav" : "Media/\"quoted\".wav";
    };
    ShowSet show = everyFieldShow(200, 57);
    // Puts in one path that is present but empty, for which the form must not be called.
    show.groups[0].pages[0].buttons[0].filePath = "";
    // Kept for two checks: that writing left the show alone, and, at the end, a comparison on
    // paths that are still as stored.
    const ShowSet before = show;
    const auto written = json::encodePretty(show, &form);
    ASSERT_TRUE(written) << written.error;
    EXPECT_EQ(show, before);
    int formed = 0;
    // Applies the form by hand under the writer's rule, so the plain tree writer can produce the
    // expected text from the changed show.
    for (auto& group : show.groups)
        for (auto& page : group.pages)
            for (auto& pad : page.buttons)
                if (pad.filePath && !pad.filePath->empty())
                    if (auto text = form(*pad.filePath)) {
                        pad.filePath = std::move(text);
                        ++formed;
                    }
    // Guards against an empty success: if hardly any path had changed, equal texts would say
    // little about the form.
    EXPECT_GT(formed, 20);
    const auto reference = domPretty(show);
    EXPECT_TRUE(*written.text == reference) << firstDifference(*written.text, reference);
    // An empty form is no form.
    const json::PathForm none;
    // A pointer to a form that holds no function must act like no pointer at all.
    EXPECT_EQ(*json::encodePretty(before, &none).text, *json::encodePretty(before).text);
}

TEST(ShowWriter, AKeptBufferHoldsEachDocumentAsAFreshWriteWouldAndGivesBackWhatAFarSmallerOneDoesNotNeed) {
    // Over a larger text, a smaller one, the same show again in the same memory, and a failed document.
    const ShowSet large = everyFieldShow(2'000, 58), small = everyFieldShow(200, 59);
    json::TextBuffer kept;
    std::string error;
    ASSERT_TRUE(json::encodePrettyInto(kept, large, nullptr, &error)) << error;
    const std::string largeText = *json::encodePretty(large).text;
    EXPECT_TRUE(kept.text() == largeText) << firstDifference(std::string(kept.text()), largeText);
    // Taken before the second write. Equal address and capacity afterwards show that a document of
    // the same size is written into the memory already held.
    const char* memory = kept.text().data();
    const std::size_t capacity = kept.capacity();
    ASSERT_TRUE(json::encodePrettyInto(kept, large));
    EXPECT_TRUE(kept.text() == largeText);
    EXPECT_EQ(kept.text().data(), memory);
    EXPECT_EQ(kept.capacity(), capacity);

    ASSERT_TRUE(json::encodePrettyInto(kept, small));
    const std::string smallText = *json::encodePretty(small).text;
    EXPECT_TRUE(kept.text() == smallText) << firstDifference(std::string(kept.text()), smallText);
    // Less than a quarter of the old capacity may remain, so one large save does not hold its
    // memory for the rest of the buffer's life.
    EXPECT_LT(kept.capacity(), capacity / 4) << "a ten times smaller show keeps the large one's memory";

    ShowSet broken = small;
    // The bad value sits in the first page, after some text has already been written. The buffer
    // must end up empty, not holding that first part, and must work again for the next document.
    broken.groups[0].pages[0].buttons[3].duration = std::nan("");
    EXPECT_FALSE(json::encodePrettyInto(kept, broken, nullptr, &error));
    EXPECT_NE(error.find("non-finite"), std::string::npos) << error;
    EXPECT_TRUE(kept.text().empty());
    ASSERT_TRUE(json::encodePrettyInto(kept, small));
    EXPECT_TRUE(kept.text() == smallText);
}

TEST(ShowWriter, EscapesTextAsTheTreeWriterDidWhereverTheCharacterStands) {
    // Every place in texts of up to 20 bytes, so that each part of the word-at-a-time scan meets each.
    for (const char c : {'"', '\\', '\n', '\x01', '\x1f', '\x7f', 'a'})
        for (std::size_t length = 1; length <= 20; ++length)
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'x');
                text[at] = c;
                // The text serves as key and value, so both ways of writing a string meet the
                // character.
                std::map<std::string, std::string> v{{text, text}};
                const auto written = json::encodeCompact(v);
                ASSERT_TRUE(written);
                // The character is reported as a number, since most of these would be invisible in
                // a message. The assertion is fatal, so the first mismatch ends the test instead
                // of repeating over many positions.
                ASSERT_EQ(*written.text, domCompact(v)) << int(c) << " at " << at << " of " << length;
            }
}

TEST(ShowWriter, KeysGivenInAnyOrderAreWrittenSortedAndAKeyGivenTwiceOnceWithItsLastValue) {
    json::Writer out(json::Writer::Style::compact);
    const double one = 1, two = 2, three = 3;
    const std::string text = "t";
    // The same keys twice over, in different orders: the second object takes the cached order and must not
    // be misled by it.
    for (int pass = 0; pass < 3; ++pass) {
        // Three objects go straight into one writer with no array around them, which is why the
        // expected text joins them without commas.
        json::ObjectWriter w(out);
        // The second object gives b, c, a where the first gave c, a, b. Going by position in the
        // order learned before would put values under the wrong keys.
        if (pass == 1) {
            w.set("b", two);
            w.set("c", three);
            w.set("a", one);
        } else {
            w.set("c", three);
            w.set("a", one);
            w.set("b", two);
        }
        // The repeated key changes from a number to a text, so the earlier value must be replaced
        // entirely and not added beside it.
        if (pass == 2) w.set("a", text);
        w.end();
    }
    EXPECT_EQ(out.take(), R"({"a":1.0,"b":2.0,"c":3.0}{"a":1.0,"b":2.0,"c":3.0}{"a":"t","b":2.0,"c":3.0})");
}

TEST(ShowWriter, AKeyOutOfOrderAfterNestedValuesDropsWhatWasWrittenAndWritesTheObjectSorted) {
    // Objects in an array, the second giving a map and an array before a key that sorts first: both forms
    // read as the tree writer's dump of the same values.
    const std::map<std::string, double> map{{"x", 1}, {"y", 2}};
    const std::vector<double> list{1, 2};
    const double a = 3, b = 4;
    for (const auto style : {json::Writer::Style::pretty, json::Writer::Style::compact}) {
        json::Writer out(style);
        out.beginArray();
        {
            json::ObjectWriter w(out);
            w.set("a", a);
            w.set("b", b);
            w.end();
        }
        {
            // Keys m and v are already in order when a arrives and belongs first. Then v comes
            // again, and its number replaces the whole array, so the result is a, m, v with v
            // equal to 4.
            json::ObjectWriter w(out);
            w.set("m", map);
            w.set("v", list);
            w.set("a", a);
            w.set("v", b);
            w.end();
        }
        out.endArray();
        // The expected tree is written with keys in sorted order and with x and y as doubles, so
        // they print as 1.0 and 2.0 like the map's values.
        const json::Json tree = json::Json::array(
            {json::Json{{"a", a}, {"b", b}}, json::Json{{"a", a}, {"m", {{"x", 1.0}, {"y", 2.0}}}, {"v", b}}});
        EXPECT_EQ(out.take(), style == json::Writer::Style::pretty ? json::dumpPretty(tree) : json::dumpCompact(tree));
    }
}

} // namespace
