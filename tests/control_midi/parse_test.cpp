// Decoding incoming bytes: only Note On, Note Off and Control Change, only the first message of a packet,
// no running status, and nothing with a data byte that has its top bit set (learn must never store one).
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "control/midi/MidiService.h"

namespace qv::test {
namespace {

using A = MidiInputAction;

// Each row hands one packet to MidiService::parse() and compares the whole result, so the kind,
// the channel, the number and the value all have to be right. No service is started.
TEST(MidiParse, DecodesTheFirstChannelMessageOrNothing) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // No value means that the packet is refused as a whole; parse() returns no partly filled
        // action.
        std::optional<A> expected;
    };
    // The upper half of the status byte gives the kind and the lower half the channel counted from
    // 0, so 0x95 is a note on channel 6. Notes and controllers need all three bytes, but a Note
    // Off is accepted with two because its velocity is not kept; if a velocity is present it must
    // still be at most 127. A packet that begins with a data byte is refused without searching
    // further, even when a status byte follows.
    const Case cases[] = {
        {"note on, channel 1", {0x90, 60, 100}, A::noteOn(1, 60, 100)},
        {"note on, channel 16", {0x9F, 60, 100}, A::noteOn(16, 60, 100)},
        {"note on velocity 0 is a note off", {0x95, 61, 0}, A::noteOff(6, 61)},
        {"note off with its velocity", {0x80, 62, 64}, A::noteOff(1, 62)},
        {"note off of two bytes", {0x8A, 62}, A::noteOff(11, 62)},
        {"controller", {0xB3, 7, 127}, A::cc(4, 7, 127)},
        {"controller at 0", {0xB0, 64, 0}, A::cc(1, 64, 0)},
        {"two messages: the first only", {0x90, 60, 100, 0x90, 62, 100}, A::noteOn(1, 60, 100)},
        {"running status: a data byte first", {60, 100}, std::nullopt},
        {"running status after a note", {62, 100, 0x90}, std::nullopt},
        {"note on cut short", {0x90, 60}, std::nullopt},
        {"controller cut short", {0xB0, 7}, std::nullopt},
        {"note off cut short", {0x80}, std::nullopt},
        {"empty", {}, std::nullopt},
        {"program change", {0xC0, 5}, std::nullopt},
        {"pitch bend", {0xE0, 0, 64}, std::nullopt},
        {"poly aftertouch", {0xA0, 60, 10}, std::nullopt},
        {"channel pressure", {0xD0, 10}, std::nullopt},
        {"sysex", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, std::nullopt},
        {"clock", {0xF8}, std::nullopt},
        {"start", {0xFA}, std::nullopt},
        {"active sensing", {0xFE}, std::nullopt},
        {"note above 127", {0x90, 0xC8, 100}, std::nullopt},
        {"velocity above 127", {0x90, 60, 0xFF}, std::nullopt},
        {"velocity 0x80", {0x90, 60, 0x80}, std::nullopt},
        {"controller number above 127", {0xB0, 0x80, 127}, std::nullopt},
        {"controller value above 127", {0xB0, 7, 0x90}, std::nullopt},
        {"note off note above 127", {0x80, 0xFF}, std::nullopt},
        {"note off velocity above 127", {0x80, 62, 0xFF}, std::nullopt},
        {"a status byte where a data byte belongs", {0x90, 0x90, 60}, std::nullopt},
    };
    // An expected empty result is compared in the same way, so a refused packet that decodes to
    // anything fails with its row's name.
    for (const auto& c : cases)
        EXPECT_EQ(MidiService::parse(c.bytes), c.expected) << c.name;
}

} // namespace
} // namespace qv::test
