/*
 * Checks how a saved output device, given as an optional numeric id and an optional uid, is turned
 * into one entry of the current device list. The first test walks a table of saved values and
 * lists through OutputDeviceResolver::resolve and compares the kind and the chosen entry. The
 * order it pins is uid, then numeric id as text, then the marked default, then the first entry,
 * and unavailable for an empty list. The second test pins the channel map for a given channel
 * count. Both work on plain values, so no rows share state and their order is free.
 */
#include "engine/routing_policy/OutputDeviceResolver.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Kind = RoutingDeviceResolution::Kind;
using Devices = std::vector<RoutingDeviceDescriptor>;
using Opt = std::optional<std::string>;

// A device is not the default unless the third argument says so, so rows without a true flag test
// the list's first entry as the last resort.
RoutingDeviceDescriptor dev(std::string id, std::string uid, bool isDefault = false) {
    return {std::move(id), std::move(uid), isDefault};
}

// One row of the table. A saved value of nullopt means nothing was saved, while an empty string
// counts as saved, and the two lead to different kinds. An expected nullopt stands for no device
// at all.
struct Case {
    const char* name;
    Opt savedID;
    Opt savedUID;
    Devices devices;
    Kind kind;
    std::optional<RoutingDeviceDescriptor> expected;
};

TEST(OutputDeviceResolver, DecisionTable) {
    // One nullopt serves both the string columns and the expected device, since it converts to
    // either optional.
    const auto none = std::nullopt;
    // The default stands first here, so a row that expects 7/builtin proves a real match won over
    // both the default and list order. A row that falls back to 5/usb cannot tell those two apart,
    // which is why later rows use lists with the default further down or absent.
    const Devices usbAndBuiltIn{dev("5", "usb", true), dev("7", "builtin")};
    const std::vector<Case> cases{
        // UID first, in list order, exact and case-sensitive.
        {"uid match beats a default device", none, "builtin", usbAndBuiltIn, Kind::matchedUID, dev("7", "builtin")},
        {"uid match ignores a numeric id now owned by another device", "5", "builtin", usbAndBuiltIn, Kind::matchedUID,
         dev("7", "builtin")},
        {"first of two devices with the same uid",
         none,
         "u",
         {dev("1", "u"), dev("2", "u", true)},
         Kind::matchedUID,
         dev("1", "u")},
        {"uid compare is case-sensitive", none, "USB", usbAndBuiltIn, Kind::defaultedAfterMissingDevice,
         dev("5", "usb", true)},
        {"uid with surrounding space does not match", none, " builtin", usbAndBuiltIn,
         Kind::defaultedAfterMissingDevice, dev("5", "usb", true)},
        // A uid made of the server index reads the same under the prefix older shows were saved with.
        {"old server-index uid matches the device today's uid names",
         none,
         "coreaudio-id:7",
         {dev("5", "usb", true), dev("7", "server-index:7")},
         Kind::matchedUID,
         dev("7", "server-index:7")},
        {"old server-index uid of another index does not match",
         none,
         "coreaudio-id:7",
         {dev("5", "usb", true), dev("8", "server-index:8")},
         Kind::defaultedAfterMissingDevice,
         dev("5", "usb", true)},
        {"only the leading prefix is read as the old one",
         none,
         "x-coreaudio-id:7",
         {dev("5", "usb", true), dev("7", "x-server-index:7")},
         Kind::defaultedAfterMissingDevice,
         dev("5", "usb", true)},
        // Then the numeric id, compared as text.
        {"numeric id migrates when the uid is unknown",
         "5",
         "X",
         {dev("5", "B")},
         Kind::migratedNumericID,
         dev("5", "B")},
        {"numeric id migrates an id-only save", "7", none, usbAndBuiltIn, Kind::migratedNumericID, dev("7", "builtin")},
        {"first of two devices with the same id",
         "3",
         none,
         {dev("3", "a"), dev("3", "b", true)},
         Kind::migratedNumericID,
         dev("3", "a")},
        {"leading zero is another id", "07", none, usbAndBuiltIn, Kind::defaultedAfterMissingDevice,
         dev("5", "usb", true)},
        {"plus sign is another id", "+7", none, usbAndBuiltIn, Kind::defaultedAfterMissingDevice,
         dev("5", "usb", true)},
        {"trailing space is another id", "7 ", none, usbAndBuiltIn, Kind::defaultedAfterMissingDevice,
         dev("5", "usb", true)},
        {"empty saved id matches a device with an empty id",
         "",
         none,
         {dev("", "odd"), dev("2", "b", true)},
         Kind::migratedNumericID,
         dev("", "odd")},
        // Then the default, or the first device when none is marked.
        {"nothing matches: the default",
         "1",
         "gone",
         {dev("3", "a"), dev("9", "b", true)},
         Kind::defaultedAfterMissingDevice,
         dev("9", "b", true)},
        {"nothing matches and no default: the first",
         "1",
         "gone",
         {dev("3", "a"), dev("9", "b")},
         Kind::defaultedAfterMissingDevice,
         dev("3", "a")},
        {"first of two defaults",
         none,
         "gone",
         {dev("1", "a"), dev("2", "b", true), dev("3", "c", true)},
         Kind::defaultedAfterMissingDevice,
         dev("2", "b", true)},
        {"nothing saved: the default",
         none,
         none,
         {dev("3", "a"), dev("9", "b", true)},
         Kind::defaultedWithoutSavedDevice,
         dev("9", "b", true)},
        {"nothing saved and no default: the first",
         none,
         none,
         {dev("3", "a"), dev("9", "b")},
         Kind::defaultedWithoutSavedDevice,
         dev("3", "a")},
        {"an empty saved uid counts as saved",
         none,
         "",
         {dev("3", "a", true)},
         Kind::defaultedAfterMissingDevice,
         dev("3", "a", true)},
        {"an empty saved id counts as saved",
         "",
         none,
         {dev("3", "a", true)},
         Kind::defaultedAfterMissingDevice,
         dev("3", "a", true)},
        // No devices at all, whatever was saved.
        {"empty list, nothing saved", none, none, {}, Kind::unavailable, none},
        {"empty list, both saved", "5", "usb", {}, Kind::unavailable, none},
    };

    for (const Case& c : cases) {
        // Puts the row's name into each failure message, as the expectations below are shared by
        // the whole table.
        SCOPED_TRACE(c.name);
        const RoutingDeviceResolution r = OutputDeviceResolver::resolve(c.savedID, c.savedUID, c.devices);
        EXPECT_EQ(r.kind, c.kind);
        // Compares the whole descriptor, including the default flag, so the resolver has to hand
        // back the list's own entry and not one rebuilt from the saved values.
        EXPECT_EQ(r.device, c.expected);
        // Derived from the expected kind, not from the result. Only the two matching kinds are no
        // fallback, so unavailable counts as one too: with an empty list usedFallback() is true
        // although there is no device.
        const bool fallback = c.kind != Kind::matchedUID && c.kind != Kind::migratedNumericID;
        EXPECT_EQ(r.usedFallback(), fallback);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(r, (RoutingDeviceResolution{c.kind, c.expected}));
    }
}

// Counts below 2, zero and negative ones included, give the single channel 0. From 2 up the map is
// channels 0 and 1, so 8 channels still use just the first pair.
TEST(OutputDeviceResolver, StereoChannelMap) {
    const std::vector<std::pair<std::int64_t, std::vector<int>>> cases{
        {-1, {0}}, {0, {0}}, {1, {0}}, {2, {0, 1}}, {8, {0, 1}}};
    for (const auto& [count, map] : cases) {
        SCOPED_TRACE(count);
        EXPECT_EQ(OutputDeviceResolver::stereoChannelMap(count), map);
    }
}

} // namespace
} // namespace qv
