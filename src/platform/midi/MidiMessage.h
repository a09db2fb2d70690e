#pragma once
// A MIDI channel message as it travels: the device layer sends it, the show's bindings build it. Channels
// are counted 1…16 as people count them; note and controller numbers as they travel, 0…127.
#include <cstdint>

namespace qv::midi {

inline constexpr int kMaxDataByte = 127;
inline constexpr int kFirstChannel = 1;
inline constexpr int kLastChannel = 16;

/// A note, controller or velocity value that fits a MIDI data byte.
constexpr bool isDataByte(int v) { return v >= 0 && v <= kMaxDataByte; }
/// A channel that a message can be sent on (1…16).
constexpr bool isChannel(int v) { return v >= kFirstChannel && v <= kLastChannel; }

/// One three-byte channel message as it goes on the wire.
struct Message {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    friend bool operator==(const Message&, const Message&) = default;
};

/// Whether a message may leave: a channel-voice status byte (0x80…0xEF) and both data bytes 0…127.
constexpr bool isSendable(const Message& m) {
    return m.status >= 0x80 && m.status < 0xF0 && isDataByte(m.data1) && isDataByte(m.data2);
}

} // namespace qv::midi
