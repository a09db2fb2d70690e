/*
 * Pins how a sound pad is written to JSON and read back, and what each cue kind answers to the
 * rest of the program. Most pad tests start from a minimal valid object, change or remove one
 * thing, decode it, and compare either the resulting pad or the exact error text. Errors carry the
 * path to the offending key, so a renamed key or reworded message fails here. The kind table is
 * checked separately, against the same name list that the stored kind strings come from.
 */
#include "model/CueKind.h"
#include "model/SoundButton.h"
#include "model/json/JsonCodec.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;

namespace {

// A pad object with only its eight required keys.
Json minimalPad() {
    // midi is the one optional that a blank pad writes, so erasing it takes nine keys down to
    // eight. Each call builds a new pad, so the id differs between calls.
    Json j = *encodeJson(SoundButton{});
    j.erase("midi");
    return j;
}

// Keys come out in the object's own iteration order, which the expected list shows to be
// alphabetical, so comparisons cover order as well as presence.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out.push_back(it.key());
    return out;
}

} // namespace

TEST(SoundButton, BlankPadWritesNineKeys) {
    const SoundButton b;
    EXPECT_EQ(b.effects, CueEffects::flat());
    // Stops the test here if the binding is absent, because the next line dereferences it.
    ASSERT_TRUE(b.midi);
    EXPECT_EQ(*b.midi, MidiBinding{});
    const Json j = *encodeJson(b);
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"duration", "effects", "id", "kind", "loop", "markIn", "midi",
                                                   "subtitle", "title"}));
    EXPECT_EQ(j["title"], "");
    EXPECT_EQ(j["kind"], "sound");
    EXPECT_EQ(j["duration"], 0);
    EXPECT_EQ(j["loop"], false);
    EXPECT_EQ(j["id"], b.id.string());
    // Two default pads must not share an id, since the id is part of a pad's identity and
    // equality.
    EXPECT_NE(SoundButton{}.id, b.id);
}

TEST(SoundButton, RequiredKeysOnlyLeaveEveryOptionalAbsent) {
    auto d = decodeJson<SoundButton>(minimalPad());
    ASSERT_TRUE(d) << d.error;
    const SoundButton& b = *d.value;
    // These test presence rather than content: an optional holding false would still count as set.
    EXPECT_FALSE(b.filePath || b.markOut || b.hotkey || b.stackSecondPress || b.colorOverride || b.midi ||
                 b.videoSurface || b.videoFullscreen || b.videoOptions);
    // Eight keys again, not nine: a missing midi stays missing after reading, although a newly
    // constructed pad has a binding.
    EXPECT_EQ(keysOf(*encodeJson(b)).size(), 8u);

    // Starts from a new minimal pad each time so that exactly one key is missing, and the error
    // can name just that key, as in "markIn: required key is missing".
    for (const char* key : {"id", "title", "subtitle", "duration", "markIn", "kind", "effects", "loop"}) {
        Json j = minimalPad();
        j.erase(key);
        auto bad = decodeJson<SoundButton>(j);
        EXPECT_FALSE(bad) << key;
        EXPECT_EQ(bad.error, std::string(key) + ": required key is missing");
    }
}

TEST(SoundButton, FullPadRoundTrips) {
    SoundButton b;
    b.title = "Walk-up";
    b.subtitle = "Home";
    b.filePath = "~/Music/walkup.m4a";
    b.duration = 93.25;
    b.markIn = 1.5;
    b.markOut = 60;
    b.hotkey = "q";
    b.kind = ButtonKind::video;
    b.effects.volume = 1.2f;
    b.loop = true;
    // A stored false has to come back as a present false, distinct from the key being absent.
    b.stackSecondPress = false;
    // 4294967295 is 2^32 - 1, the largest colour that fits; the dump below proves it is written
    // unsigned and not as -1.
    b.colorOverride = 4294967295u;
    // Writes through the binding a default pad already holds; without that default this would
    // dereference an empty optional.
    b.midi->inNote = 60;
    b.videoSurface = "Stage";
    b.videoFullscreen = false;
    b.videoOptions = VideoCueOptions{true, DsmVideoFit::fill, DsmVideoEndAction::holdLast, 0.5, 2};
    auto text = encodePretty(b);
    ASSERT_TRUE(text) << text.error;
    auto back = decodeText<SoundButton>(*text.text);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, b);
    EXPECT_EQ(encode(*back.value)["colorOverride"].dump(), "4294967295");

    SoundButton other = b;
    // Changing nothing but the id makes the pads unequal, so the round trip comparison above also
    // proves that the id survives.
    other.id = Uuid::random();
    EXPECT_NE(other, b);
}

// Kind names match case-sensitively, and a value that is unknown or not even a string falls back
// to sound instead of failing the pad. Leaving the key out altogether is still an error.
TEST(SoundButton, UnknownKindsReadAsSound) {
    const struct {
        Json value;
        ButtonKind kind;
    } cases[] = {
        {"light", ButtonKind::light}, {"placeholder", ButtonKind::placeholder},
        {"midi", ButtonKind::midi},   {"video", ButtonKind::video},
        {"Light", ButtonKind::sound}, {"Video", ButtonKind::sound},
        {"lamp", ButtonKind::sound},  {7, ButtonKind::sound},
        {nullptr, ButtonKind::sound}, {Json::object(), ButtonKind::sound},
    };
    for (const auto& c : cases) {
        Json j = minimalPad();
        j["kind"] = c.value;
        auto d = decodeJson<SoundButton>(j);
        ASSERT_TRUE(d) << c.value.dump() << ": " << d.error;
        EXPECT_EQ(d.value->kind, c.kind) << c.value.dump();
    }
}

// The kind table as the rest of the program relies on it, one row per kind the document can name: only
// sound and video carry media; MIDI and light cues report their end only without a file; a placeholder
// is never an empty cell, never on the LAN's list and never reports an end.
TEST(CueKind, EveryKindAnswersAsThePadsBehave) {
    const struct {
        ButtonKind kind;
        CueMedia media;
        bool endWithFile, endWithoutFile, fillable, onLan;
        CueGlyph glyph;
    } rows[] = {
        {ButtonKind::sound, CueMedia::audio, true, true, true, true, CueGlyph::none},
        {ButtonKind::placeholder, CueMedia::none, false, false, false, false, CueGlyph::placeholder},
        {ButtonKind::midi, CueMedia::none, false, true, true, true, CueGlyph::midi},
        {ButtonKind::video, CueMedia::video, true, true, true, true, CueGlyph::video},
        {ButtonKind::light, CueMedia::none, false, true, true, true, CueGlyph::light},
    };
    const auto& named = EnumStrings<ButtonKind>::items;
    // Must hold before rows is indexed by position below. A kind added to the name list without a
    // row here stops the test at this line.
    ASSERT_EQ(std::size(rows), named.size());
    for (std::size_t i = 0; i < named.size(); ++i) {
        const auto& r = rows[i];
        const CueKindTraits t = cueKind(r.kind);
        const std::string kind(named[i].second);
        // Rows follow the order of the name list, so reordering either one fails here.
        EXPECT_EQ(named[i].first, r.kind) << kind;
        EXPECT_EQ(t.media, r.media) << kind;
        EXPECT_EQ(carriesMedia(r.kind), r.media != CueMedia::none) << kind;
        // Narrower than carrying media: video carries media but answers false, leaving sound as
        // the one kind that plays audio.
        EXPECT_EQ(playsAudio(r.kind), r.media == CueMedia::audio) << kind;
        EXPECT_EQ(reportsEnd(r.kind, true), r.endWithFile) << kind;
        EXPECT_EQ(reportsEnd(r.kind, false), r.endWithoutFile) << kind;
        EXPECT_EQ(t.fillable, r.fillable) << kind;
        EXPECT_EQ(t.onLan, r.onLan) << kind;
        EXPECT_EQ(t.glyph, r.glyph) << kind;
        EXPECT_EQ(t.editorTab, CueEditorTab::eq) << kind; // the cue editor opens on its EQ for every kind
    }
}

// The colour cases sit just outside the 32-bit range, at -1 and 2^32. Unlike an unknown kind, an
// unknown fit name is an error, and a null title is reported differently from a missing one.
TEST(SoundButton, BadValuesFailThePadWithThePath) {
    const struct {
        const char* key;
        Json value;
        const char* error;
    } cases[] = {
        {"colorOverride", -1, "colorOverride: number -1 does not fit"},
        {"colorOverride", 4294967296ll, "colorOverride: number 4294967296 does not fit"},
        {"markOut", "end", "markOut: expected a number, found a string"},
        {"midi", Json::object(), "midi.inChannel: required key is missing"},
        {"videoOptions", Json{{"loop", false}, {"fadeInSec", 0}}, "videoOptions.opacity: required key is missing"},
        {"videoOptions", Json{{"loop", false}, {"opacity", 1}, {"fadeInSec", 0}, {"fit", "zoom"}},
         "videoOptions.fit: unknown value \"zoom\""},
        {"title", nullptr, "title: required value is null"},
    };
    for (const auto& c : cases) {
        Json j = minimalPad();
        j[c.key] = c.value;
        auto d = decodeJson<SoundButton>(j);
        EXPECT_FALSE(d) << c.key;
        EXPECT_EQ(d.error, c.error);
    }
    Json j = minimalPad();
    // A required key inside a nested record fails the whole pad too, with the record's name in
    // front of the key.
    j["effects"].erase("volume");
    EXPECT_EQ(decodeJson<SoundButton>(j).error, "effects.volume: required key is missing");
}

TEST(VideoCueOptions, FitAndEndActionAreOptional) {
    auto d = decodeText<VideoCueOptions>(R"({"loop":true,"opacity":0.25,"fadeInSec":1.5,"endAction":"black"})");
    ASSERT_TRUE(d) << d.error;
    // An absent fit stays empty rather than taking a default, and the encoded object below leaves
    // the key out again.
    EXPECT_FALSE(d.value->fit);
    EXPECT_EQ(d.value->endAction, DsmVideoEndAction::black);
    EXPECT_EQ(*encodeJson(*d.value),
              Json::parse(R"({"loop":true,"opacity":0.25,"fadeInSec":1.5,"endAction":"black"})"));
    EXPECT_EQ(VideoCueOptions{}, (VideoCueOptions{false, std::nullopt, std::nullopt, 1.0, 0}));
}
