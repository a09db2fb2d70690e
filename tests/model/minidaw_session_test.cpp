/*
 * Covers the life of an editing session: creating it blank, repairing its tracks and marks, sizing
 * its canvas, working out export and bounce ranges, and storing it as JSON. Decoding and repair
 * are separate steps, so a decoded session can still hold a negative in mark that a later repair
 * sets to 0. The out mark follows the content until it is flagged as set by the user, and many
 * cases turn on that flag. The last test checks the bounce file formats.
 */
#include "model/audio_editor/MiniDawSession.h"
#include "model/json/JsonCodec.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;

namespace {
MiniDawClip clipSpan(double start, double duration) {
    MiniDawClip c;
    c.filePath = "/media/a.wav";
    c.name = "a";
    c.timelineStart = start;
    c.duration = duration;
    return c;
}

// The clip fills the 5 s before the wanted end, so an end of 0.2 puts its start at -4.8. It sits
// on the third track, so the content end has to be searched for beyond the first.
MiniDawSession sessionWithClipEndingAt(double end, std::optional<double> fixedLength) {
    auto s = MiniDawSession::blank("S");
    s.tracks[2].clips.push_back(clipSpan(end - 5, 5));
    s.fixedLength = fixedLength;
    return s;
}
} // namespace

TEST(MiniDawSession, BlankSessionTakesItsShape) {
    auto s = MiniDawSession::blank("Edit");
    ASSERT_EQ(s.tracks.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.tracks[i].name, "Channel " + std::to_string(i + 1));
        EXPECT_EQ(s.tracks[i].eq.gainsDB.size(), 15u);
        EXPECT_EQ(s.tracks[i].volume, 1);
        EXPECT_EQ(s.tracks[i].dynamics, MiniDawDynamics{});
        EXPECT_FALSE(s.tracks[i].imaging.needsProcess());
    }
    EXPECT_NE(s.tracks[0].id, s.tracks[1].id);
    EXPECT_FALSE(s.fixedLength);
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.contentStart(), 0);
    EXPECT_EQ(s.contentEnd(), 0);
    // With no clips there is nothing to measure, and the range falls back to the first 20 s.
    EXPECT_EQ(s.entireProjectBounceRange(), (MiniDawSession::Range{0, 20}));

    // A blank session has no fixed length until this call. The result of 80 equals the 20 s out
    // mark plus the 60 s of room that the canvas cases show after content.
    s.ensureFourTracks();
    EXPECT_EQ(s.fixedLength, 80);
    EXPECT_EQ(s.exportOut, 20);
    EXPECT_EQ(s.resolvedExportEnd(), 20);
    EXPECT_EQ(s.renderDuration(), 20);
}

TEST(MiniDawSession, EnsureFourTracksRepairsCountNamesAndMarks) {
    auto s = MiniDawSession::blank("S");
    // Adds a fifth and a sixth track; the repair must cut them off and leave the first four
    // unchanged, ids included.
    for (int i = 0; i < 2; ++i)
        s.tracks.push_back(MiniDawTrack::blank(4 + i));
    const auto firstFour = std::vector(s.tracks.begin(), s.tracks.begin() + 4);
    s.ensureFourTracks();
    EXPECT_EQ(s.tracks, firstFour);

    s.tracks.resize(1);
    // The old default name is replaced only at its own position: "Track 2" stays on the first
    // track but becomes "Channel 2" on the second. "Track 3 " with its trailing space does not
    // match and stays.
    s.tracks[0].name = "Track 2";
    s.tracks[0].eq.gainsDB = {30};
    s.ensureFourTracks();
    ASSERT_EQ(s.tracks.size(), 4u);
    EXPECT_EQ(s.tracks[0].name, "Track 2");
    EXPECT_EQ(s.tracks[0].eq.gainsDB.size(), 15u);
    EXPECT_EQ(s.tracks[0].eq.gainsDB[0], 12);
    EXPECT_EQ(s.tracks[1].name, "Channel 2");
    EXPECT_EQ(s.tracks[3].name, "Channel 4");
    // Tracks added to fill the count are new ones with fresh ids, not the removed tracks brought
    // back.
    EXPECT_NE(s.tracks[1].id, firstFour[1].id);

    s.tracks[1].name = "Track 2";
    s.tracks[2].name = "Track 3 ";
    s.ensureFourTracks();
    EXPECT_EQ(s.tracks[1].name, "Channel 2");
    EXPECT_EQ(s.tracks[2].name, "Track 3 ");

    s.exportIn = -4;
    // A NaN mark could not be written as JSON, so the repair turns it into 0. The user flag keeps
    // the automatic out mark from replacing that 0.
    s.exportOut = std::nan("");
    s.exportOutUserSet = true;
    s.ensureFourTracks();
    EXPECT_EQ(s.exportIn, 0);
    EXPECT_EQ(s.exportOut, 0);
    EXPECT_TRUE(encodeCompact(s));
}

TEST(MiniDawSession, CanvasGrowsToContentAndDropsTheOldTenMinuteDefault) {
    // Content reaching the canvas extends it to 60 s past the end, so 300 becomes 360, with a cap
    // of 86400 s, one day. A length of about 600 is dropped for content ending at 100, giving 160,
    // but kept for content ending at 130. A length of 599 is outside that tolerance and stays.
    const struct {
        double contentEnd;
        std::optional<double> fixed;
        double expected;
    } cases[] = {
        {100, 600, 160}, {130, 600, 600}, {100, 600.4, 160},   {100, 599, 599},
        {100, 300, 300}, {300, 300, 360}, {90000, 300, 86400}, {86400, std::nullopt, 86400},
    };
    for (const auto& c : cases) {
        auto s = sessionWithClipEndingAt(c.contentEnd, c.fixed);
        s.ensureFourTracks();
        EXPECT_EQ(s.fixedLength, c.expected) << c.contentEnd << " " << c.fixed.value_or(-1);
    }
}

TEST(MiniDawSession, AutomaticOutMarkOnlyMovesLater) {
    auto s = sessionWithClipEndingAt(30, std::nullopt);
    s.expandCanvasIfNeeded();
    // The automatic mark lies 0.05 s after the last clip's end.
    EXPECT_DOUBLE_EQ(s.exportOut, 30.05);

    s = sessionWithClipEndingAt(0.2, std::nullopt);
    s.expandCanvasIfNeeded();
    // Content ending at 0.2 s would ask for an earlier mark, and the default 20 must not move back
    // for it.
    EXPECT_EQ(s.exportOut, 20);

    s = MiniDawSession::blank("S");
    s.exportOut = 0.5;
    s.expandCanvasIfNeeded();
    // Even without content, an automatic mark is raised to at least 1 s.
    EXPECT_EQ(s.exportOut, 1.0);

    s = sessionWithClipEndingAt(30, std::nullopt);
    s.exportOutUserSet = true;
    s.expandCanvasIfNeeded();
    // The clip runs to 30 s, but a mark set by the user is left where it is.
    EXPECT_EQ(s.exportOut, 20);
}

TEST(MiniDawSession, ExportRangeAndBounceRange) {
    auto s = MiniDawSession::blank("S");
    s.exportOutUserSet = true;
    // Reversed marks are swapped, so 10 and 4 render 4 to 10. Equal marks are spread to 0.05 s, a
    // negative in mark counts as 0, and a NaN out mark also counts as 0, which with an in mark of
    // 2 leaves the range 0 to 2.
    const struct {
        double in, out, end, duration;
    } cases[] = {
        {10, 4, 10, 6}, {5, 5, 5.05, 0.05}, {-3, 8, 8, 8}, {2, std::nan(""), 2, 2}, {0, 0, 0.05, 0.05},
    };
    for (const auto& c : cases) {
        s.exportIn = c.in;
        s.exportOut = c.out;
        EXPECT_DOUBLE_EQ(s.resolvedExportEnd(), c.end) << c.in << " " << c.out;
        EXPECT_DOUBLE_EQ(s.renderDuration(), c.duration) << c.in << " " << c.out;
    }

    s.exportOutUserSet = false;
    s.exportIn = 0;
    s.exportOut = 20;
    s.tracks[1].clips = {clipSpan(0.02, 3.98)};
    s.tracks[3].clips = {clipSpan(25, 10)};
    // With the flag cleared, the clip ending at 35 s outweighs the stored mark of 20.
    EXPECT_DOUBLE_EQ(s.resolvedExportEnd(), 35.05);
    EXPECT_DOUBLE_EQ(s.contentStart(), 0.02);
    EXPECT_DOUBLE_EQ(s.contentEnd(), 35);

    s.tracks[3].clips.clear();
    const auto r = s.entireProjectBounceRange();
    // The range is padded by 0.05 s on both sides, and 0.02 minus the padding would be negative,
    // so the start stops at 0.
    EXPECT_DOUBLE_EQ(r.start, 0);
    EXPECT_DOUBLE_EQ(r.end, 4.05);

    // A clip of zero length still gives a usable range, because the padding alone makes it 0.1 s
    // long.
    s.tracks[1].clips = {clipSpan(10, 0)};
    const auto point = s.entireProjectBounceRange();
    EXPECT_DOUBLE_EQ(point.start, 9.95);
    EXPECT_DOUBLE_EQ(point.end, 10.05);
}

TEST(MiniDawSession, DecodingReadsExportMarksOldAndNew) {
    auto base = *encodeJson(MiniDawSession::blank("S"));
    // Removes the current marks so that each row alone decides which form is present.
    for (auto key : {"exportIn", "exportOut", "exportOutUserSet"})
        base.erase(key);

    // The presence of exportIn selects the new form and makes the old keys irrelevant. A missing
    // out mark then becomes one second after the in mark, counted from 0 if that is negative, so
    // -5 gives 1. In the old form a start without an end keeps the default 20 and leaves the flag
    // off.
    const struct {
        const char* extra;
        double in, out;
        bool userSet;
    } cases[] = {
        {R"({"exportIn":3})", 3, 4, true},
        {R"({"exportIn":-5})", -5, 1, true},
        {R"({"exportIn":3,"exportOut":9,"exportOutUserSet":false})", 3, 9, false},
        {R"({"exportStart":2,"exportEnd":8})", 2, 8, true},
        {R"({"exportStart":2})", 2, 20, false},
        {R"({"exportIn":1,"exportStart":2,"exportEnd":8})", 1, 2, true},
        {R"({"exportOut":7,"exportOutUserSet":true})", 0, 20, false},
        {R"({})", 0, 20, false},
    };
    for (const auto& c : cases) {
        Json j = base;
        j.update(*parse(c.extra));
        const auto d = decodeJson<MiniDawSession>(j);
        ASSERT_TRUE(d) << c.extra << " " << d.error;
        EXPECT_EQ(d.value->exportIn, c.in) << c.extra;
        EXPECT_EQ(d.value->exportOut, c.out) << c.extra;
        EXPECT_EQ(d.value->exportOutUserSet, c.userSet) << c.extra;
        EXPECT_EQ(d.value->tracks.size(), 4u);
    }
}

// Of either form of the marks, only the keys that form reads are checked, and a failure names the key
// read first.
TEST(MiniDawSession, DecodingChecksTheMarksItReads) {
    auto base = *encodeJson(MiniDawSession::blank("S"));
    for (auto key : {"exportIn", "exportOut", "exportOutUserSet", "fixedLength"})
        base.erase(key);
    const std::string outOfRange = "time 1e+300 s is out of range (at most 366 days either way)";

    // The row with two bad values shows that fixedLength is read before the marks. The last two
    // rows carry broken values under keys the chosen form does not read, and they must decode.
    const struct {
        const char* extra;
        std::string error; // empty: decodes
    } cases[] = {
        {R"({"exportIn":1e300})", "exportIn: " + outOfRange},
        {R"({"exportIn":1,"exportOut":1e300})", "exportOut: " + outOfRange},
        {R"({"exportIn":1,"exportOutUserSet":"yes"})", "exportOutUserSet: expected a boolean, found a string"},
        {R"({"exportStart":1e300})", "exportStart: " + outOfRange},
        {R"({"exportStart":1,"exportEnd":1e300})", "exportEnd: " + outOfRange},
        {R"({"fixedLength":1e300,"exportIn":1e300})", "fixedLength: " + outOfRange},
        {R"({"exportIn":1,"exportStart":1e300,"exportEnd":"x"})", ""},
        {R"({"exportStart":1,"exportOut":1e300,"exportOutUserSet":"yes"})", ""},
    };
    for (const auto& c : cases) {
        Json j = base;
        j.update(*parse(c.extra));
        EXPECT_EQ(decodeJson<MiniDawSession>(j).error, c.error) << c.extra;
    }
}

TEST(MiniDawSession, TrackLevelsAreClampedOnDecoding) {
    const auto track = *encodeJson(MiniDawTrack::blank(0));
    // Volume is held to 0 to 2 and channel gain to -60 to 12, while pan passes through as stored;
    // it is limited later, when imaging is turned into cue effects.
    const struct {
        const char* key;
        double stored, expected;
    } cases[] = {
        {"volume", 3.5, 2},          {"volume", -1, 0},         {"volume", 1.25, 1.25},
        {"channelGainDB", -90, -60}, {"channelGainDB", 20, 12}, {"pan", 1.7, 1.7},
    };
    for (const auto& c : cases) {
        Json j = track;
        j[c.key] = c.stored;
        const auto t = decodeJson<MiniDawTrack>(j).value;
        ASSERT_TRUE(t) << c.key;
        const double got = std::string(c.key) == "volume" ? t->volume
                           : std::string(c.key) == "pan"  ? t->pan
                                                          : t->channelGainDB;
        EXPECT_EQ(got, c.expected) << c.key << " " << c.stored;
    }

    Json minimal = track;
    for (auto key : {"channelGainDB", "pan", "dynamics", "imaging"})
        minimal.erase(key);
    // The old three-band equalizer must also be understood when nested inside a track.
    minimal["eq"] = Json::object({{"lowDB", 4}});
    const auto t = decodeJson<MiniDawTrack>(minimal).value;
    ASSERT_TRUE(t);
    EXPECT_EQ(t->channelGainDB, 0);
    EXPECT_EQ(t->imaging, MiniDawImaging{});
    // An absent dynamics key gives the plain default object, whereas an empty dynamics object
    // decodes to the single-precision ceiling and would not be equal here.
    EXPECT_EQ(t->dynamics, MiniDawDynamics{});
    EXPECT_EQ(t->eq.gainsDB[0], 4);
}

TEST(MiniDawSession, RoundTripAndWholeSessionFailures) {
    auto s = MiniDawSession::blank("Mix");
    s.tracks[0].clips = {clipSpan(1, 2), clipSpan(4, 1)};
    s.tracks[0].clips[1].volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 0.5}};
    s.tracks[1].imaging.channelMode = ChannelMode::monoSum;
    s.tracks[2].dynamics.compOn = true;
    s.exportOutUserSet = true;
    // Whole seconds are used because the written text carries no fraction, so anything finer would
    // break the equality after reading back.
    s.createdAt = Date{1700000000};
    s.modifiedAt = Date{1700000100};
    s.ensureFourTracks();
    // The limiter ceiling reads back in single precision; with a value it holds exactly the
    // session round-trips unchanged.
    for (auto& t : s.tracks)
        t.dynamics.limiterCeiling = -0.5;

    const auto text = encodePretty(s);
    ASSERT_TRUE(text) << text.error;
    EXPECT_NE(text.text->find("\"createdAt\": \"2023-11-14T22:13:20Z\""), std::string::npos);
    EXPECT_EQ(decodeText<MiniDawSession>(*text.text).value, s);

    // An unset length must leave its key out altogether, and reading must bring back the unset
    // state and not a number.
    s.fixedLength.reset();
    const auto j = *encodeJson(s);
    EXPECT_FALSE(j.contains("fixedLength"));
    EXPECT_FALSE(j.contains("editedAt")) << "a session nobody edited is written as before the stamp was kept";
    EXPECT_EQ(decodeJson<MiniDawSession>(j).value, s);

    auto edited = s;
    edited.editedAt = Date{1700000200};
    EXPECT_EQ(decodeJson<MiniDawSession>(*encodeJson(edited)).value, edited);

    const struct {
        const char* pointer;
        const char* error;
    } failures[] = {
        {"/tracks/2/mute", "tracks[2].mute: required key is missing"},
        {"/tracks/0/clips/1/loop", "tracks[0].clips[1].loop: required key is missing"},
        {"/tracks/1/imaging/width", "tracks[1].imaging.width: required key is missing"},
        {"/sampleRate", "sampleRate: required key is missing"},
        {"/modifiedAt", "modifiedAt: required key is missing"},
    };
    // Each path is split into parent and last key, so one loop can remove a key at any depth; for
    // a top-level key the parent is the whole document. The error must spell out the path with its
    // array indexes.
    for (const auto& f : failures) {
        Json broken = j;
        const Json::json_pointer ptr(f.pointer);
        broken[ptr.parent_pointer()].erase(ptr.back());
        EXPECT_EQ(decodeJson<MiniDawSession>(broken).error, f.error);
    }
}

TEST(MiniDawBounceFormat, RawValuesAndExtensions) {
    const auto all = allCases<MiniDawBounceFormat>();
    ASSERT_EQ(all.size(), 3u);
    // The raw text stored for a format is not its file extension, so the two need separate
    // lookups.
    EXPECT_EQ(toRaw(all[2]), "M4A (AAC)");
    EXPECT_EQ(fileExtension(all[0]), "wav");
    EXPECT_EQ(fileExtension(all[1]), "aiff");
    EXPECT_EQ(fileExtension(all[2]), "m4a");
    EXPECT_EQ(fromRaw<MiniDawBounceFormat>("AIFF"), MiniDawBounceFormat::aiff);
    EXPECT_EQ(fromRaw<MiniDawBounceFormat>("MP3"), std::nullopt);
}
