/*
 * Checks MIDI bindings from stored JSON through to the bytes that would be sent. Decoding accepts
 * numbers by what their storage holds, so a stored value can lie outside the MIDI range;
 * isSendable then tells whether the output side is usable, and the message builders clamp what
 * they are given. The summaries turn the input side of a binding into display text. Expected texts
 * are compared word for word, so a changed message or label has to change here too.
 */
#include "model/MidiBinding.h"
#include "model/json/JsonCodec.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;

// The three optional numbers (inNote, inCC, outNote) are empty by default and are left out of the
// JSON, not written as null, which leaves five keys.
TEST(MidiBinding, DefaultBindingFiresOnNothingAndWritesFiveKeys) {
    const MidiBinding b;
    EXPECT_EQ(b.inSummary(), "—");
    auto j = encodeJson(b);
    ASSERT_TRUE(j);
    EXPECT_EQ(*j, Json::parse(R"({"inChannel":0,"outChannel":1,"outVelocity":100,"sendOnFire":false,
                                  "sendNoteOffOnStop":true})"));
    auto back = decodeJson<MidiBinding>(*j);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, b);
}

// The limit here is the eight-bit field, not MIDI: note 128 and channel 20 decode and are written
// back unchanged, while 256 and -1 are refused with the key named in the error.
TEST(MidiBinding, DecodingKeepsStoredNumbersUpTo255) {
    const char* full = R"({"inChannel":20,"inNote":128,"inCC":7,"outChannel":16,"outNote":200,"outVelocity":255,
                           "sendOnFire":true,"sendNoteOffOnStop":false})";
    auto d = decodeText<MidiBinding>(full);
    ASSERT_TRUE(d) << d.error;
    EXPECT_EQ(d.value->inChannel, 20);
    EXPECT_EQ(d.value->inNote, 128);
    EXPECT_EQ(d.value->outNote, 200);
    EXPECT_EQ(d.value->outVelocity, 255);
    EXPECT_EQ(*encodeJson(*d.value), Json::parse(full));

    const struct {
        const char* key;
        Json value;
        const char* error;
    } failures[] = {
        {"inNote", 256, "inNote: number 256 does not fit"},
        {"inNote", -1, "inNote: number -1 does not fit"},
        {"outVelocity", nullptr, "outVelocity: required value is null"},
        {"inChannel", "1", "inChannel: expected an integer, found a string"},
        {"sendOnFire", 1, "sendOnFire: expected a boolean, found a number"},
    };
    for (const auto& f : failures) {
        // Each case starts from a fresh copy of the valid text, so the one replaced key is what
        // causes the refusal.
        Json j = Json::parse(full);
        j[f.key] = f.value;
        auto bad = decodeJson<MidiBinding>(j);
        EXPECT_FALSE(bad) << f.key;
        EXPECT_EQ(bad.error, f.error);
    }
    // The non-optional fields have no fallback when decoding, although the type itself has
    // defaults: erasing one key fails the whole binding.
    for (const char* key : {"inChannel", "outChannel", "outVelocity", "sendOnFire", "sendNoteOffOnStop"}) {
        Json j = Json::parse(full);
        j.erase(key);
        EXPECT_FALSE(decodeJson<MidiBinding>(j)) << key;
    }
    // Optional keys may be null.
    Json j = Json::parse(full);
    j["inNote"] = nullptr;
    EXPECT_FALSE(decodeJson<MidiBinding>(j).value->inNote);
}

TEST(MidiBinding, InputSummaries) {
    // A note takes precedence over a controller when both are set, as the first row shows with
    // note 60 and CC 7. Channel 0 reads as Omni, and note 0 is a real note, so presence must be
    // tested on the optional and not on its value. With neither set the channel is dropped and a
    // dash remains.
    const struct {
        int channel;
        std::optional<std::uint8_t> note, cc;
        const char* text;
    } cases[] = {
        {0, 60, 7, "Omni · Note 60"},
        {10, std::nullopt, 7, "Ch10 · CC 7"},
        {1, 0, std::nullopt, "Ch1 · Note 0"},
        {5, std::nullopt, std::nullopt, "—"},
        {16, 127, std::nullopt, "Ch16 · Note 127"},
    };
    for (const auto& c : cases) {
        MidiBinding b;
        b.inChannel = static_cast<std::uint8_t>(c.channel);
        b.inNote = c.note;
        b.inCC = c.cc;
        EXPECT_EQ(b.inSummary(), c.text);
    }
}

TEST(MidiBinding, SendableOnlyWithAValidFeedbackNote) {
    // The rows sit on the edges: channels 1 to 16, notes and velocities 0 to 127, and a note that
    // must be present. Velocity 0 still counts as sendable here, even though noteOn raises it to
    // 1.
    const struct {
        int channel;
        std::optional<std::uint8_t> note;
        int velocity;
        bool sendable;
    } cases[] = {
        {1, 60, 100, true},  {16, 127, 127, true},          {1, 0, 0, true},
        {0, 60, 100, false}, {17, 60, 100, false},          {1, 128, 100, false},
        {1, 60, 128, false}, {1, std::nullopt, 100, false}, {255, 255, 255, false},
    };
    for (const auto& c : cases) {
        MidiBinding b;
        b.outChannel = static_cast<std::uint8_t>(c.channel);
        b.outNote = c.note;
        b.outVelocity = static_cast<std::uint8_t>(c.velocity);
        EXPECT_EQ(b.isSendable(), c.sendable) << c.channel << " " << int(c.note.value_or(0)) << " " << c.velocity;

        // A command binding is judged by channel and note alone. For channel 1, note 60, velocity
        // 128 the pad binding is not sendable but the command binding is.
        MidiCommandBinding cb;
        cb.outChannel = b.outChannel;
        cb.outNote = b.outNote;
        EXPECT_EQ(cb.isSendable(), c.note && midi::isChannel(c.channel) && midi::isDataByte(*c.note));
    }
    EXPECT_TRUE(midi::isDataByte(0) && midi::isDataByte(127) && !midi::isDataByte(128) && !midi::isDataByte(-1));
    EXPECT_TRUE(midi::isChannel(1) && midi::isChannel(16) && !midi::isChannel(0) && !midi::isChannel(17));
}

TEST(MidiMessage, WhatIsBuiltFromStoredNumbersIsAlwaysSendable) {
    using M = midi::Message;
    // Out-of-range input is clamped, not refused. The low four bits of the status hold the channel
    // minus one, so noteOn(0, 200, 0) uses channel 1, note 127 and gives 0x90, 127, 1. Velocity
    // rises to 1 because MIDI receivers treat a note-on with velocity 0 as a note-off.
    const struct {
        const char* name;
        M built, expected;
    } cases[] = {
        {"note on", midi::noteOn(1, 60, 100), {0x90, 60, 100}},
        {"note on, channel 16", midi::noteOn(16, 127, 127), {0x9F, 127, 127}},
        {"note on from channel 0, note 200, velocity 0", midi::noteOn(0, 200, 0), {0x90, 127, 1}},
        {"note on from 255s", midi::noteOn(255, 255, 255), {0x9F, 127, 127}},
        {"note on below the range", midi::noteOn(-4, -1, -9), {0x90, 0, 1}},
        {"note off", midi::noteOff(10, 61), {0x89, 61, 0}},
        {"note off from channel 17, note 128", midi::noteOff(17, 128), {0x8F, 127, 0}},
        {"controller", midi::controlChange(3, 123, 0), {0xB2, 123, 0}},
        {"controller from 255s", midi::controlChange(255, 255, 255), {0xBF, 127, 127}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.built, c.expected) << c.name;
        EXPECT_TRUE(midi::isSendable(c.built)) << c.name;
    }
    // Sendable means a status from 0x80 to 0xEF with both data bytes below 128. System messages
    // from 0xF0 up are refused, and so is 0x7F, which lacks the status bit.
    const struct {
        M message;
        bool sendable;
    } checks[] = {
        {{0x80, 0, 0}, true},   {{0xEF, 127, 127}, true}, {{0x90, 128, 1}, false}, {{0x90, 1, 200}, false},
        {{0x7F, 1, 1}, false},  {{0xF0, 1, 1}, false},    {{0xF8, 0, 0}, false},   {{0xB0, 255, 0}, false},
    };
    for (const auto& c : checks)
        EXPECT_EQ(midi::isSendable(c.message), c.sendable) << int(c.message.status) << " " << int(c.message.data1);
}

TEST(MidiCommandBinding, OnlyIdAndCommandAreRequired) {
    const std::string id = Uuid::random().string();
    auto d = decodeText<MidiCommandBinding>(R"({"id":")" + id + R"(","command":"stackGo"})");
    ASSERT_TRUE(d) << d.error;
    const MidiCommandBinding& b = *d.value;
    EXPECT_EQ(b.id.string(), id);
    EXPECT_EQ(b.command, MidiCommand::stackGo);
    EXPECT_EQ(b.inChannel, 0);
    EXPECT_FALSE(b.inNote || b.inCC || b.outNote || b.sendOnExecute);
    EXPECT_EQ(b.outChannel, 1);
    auto j = encodeJson(b);
    // Two keys were read but five are written: the defaults are filled in on decoding and then
    // stored, while the three empty optionals stay out.
    EXPECT_EQ(j->size(), 5u);
    EXPECT_EQ(*decodeJson<MidiCommandBinding>(*j).value, b);

    // Raw command names match by exact case, so stackGO is unknown.
    EXPECT_EQ(decodeText<MidiCommandBinding>(R"({"id":")" + id + R"(","command":"stackGO"})").error,
              "command: unknown value \"stackGO\"");
    EXPECT_FALSE(decodeText<MidiCommandBinding>(R"({"command":"stackGo"})"));
    EXPECT_FALSE(decodeText<MidiCommandBinding>(R"({"id":")" + id + R"(","command":"pause","inCC":300})"));
}

TEST(MidiCommandBinding, TitlesAndSummaries) {
    // Adding or removing a command changes this count, a reminder to cover its title as well.
    ASSERT_EQ(allCases<MidiCommand>().size(), 13u);
    EXPECT_EQ(title(MidiCommand::fireSelected), "Fire selected pad");
    EXPECT_EQ(title(MidiCommand::release), "Release / Fade stop");
    EXPECT_EQ(title(MidiCommand::multiPlay), "Toggle Multi-Play");
    EXPECT_EQ(fromRaw<MidiCommand>("resetPlayhead"), MidiCommand::resetPlayhead);
    EXPECT_FALSE(fromRaw<MidiCommand>("ResetPlayhead"));

    MidiCommandBinding b;
    b.command = MidiCommand::stackGo;
    b.inChannel = 1;
    b.inNote = 36;
    b.inCC = 9;
    b.outNote = 50; // output takes no part
    EXPECT_EQ(b.summary(), "Stacks GO ← Ch1 Note 36");
    b.inNote.reset();
    b.inChannel = 0;
    EXPECT_EQ(b.summary(), "Stacks GO ← Omni CC 9");
    // With neither note nor controller the summary is the bare title, with no arrow or channel.
    b.command = MidiCommand::stacksMode;
    b.inCC.reset();
    EXPECT_EQ(b.summary(), "Stacks workspace");
}

// The case is part of the identity: a cue and a stack step carrying the same id are different
// targets.
TEST(MidiLearnTarget, EqualOnlyWithTheSameCaseAndPayload) {
    const Uuid id = Uuid::random();
    EXPECT_NE(MidiLearnTarget::cue(id), MidiLearnTarget::stackStep(id));
    EXPECT_EQ(MidiLearnTarget::cue(id), MidiLearnTarget::cue(id));
    EXPECT_NE(MidiLearnTarget::cue(id), MidiLearnTarget::cue(Uuid::random()));
    EXPECT_EQ(MidiLearnTarget::command(MidiCommand::pause), MidiLearnTarget::command(MidiCommand::pause));
    EXPECT_NE(MidiLearnTarget::command(MidiCommand::pause), MidiLearnTarget::command(MidiCommand::hardStop));
}
