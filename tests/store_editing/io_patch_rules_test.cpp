// The patch rules without the engine: device resolution, apply tables, matrix, factory, health, lines.
#include <gtest/gtest.h>

#include "engine/routing_policy/OutputDeviceResolver.h"
#include "store/rules/IoPatchRules.h"

using namespace qv;
using namespace qv::rules;

namespace {

// No device is the default unless the caller says so, which matters where a test expects the
// fallback to pick one.
AudioDeviceInfo device(std::string id, std::string uid, std::string name, int outs, bool isDefault = false) {
    AudioDeviceInfo d;
    d.id = std::move(id);
    d.uid = std::move(uid);
    d.name = std::move(name);
    d.outputChannelCount = outs;
    d.isDefault = isDefault;
    return d;
}

std::vector<std::int64_t> outs(const AudioIoConfig& io, AudioBusId bus) { return io.mapFor(bus).outputChannels; }

} // namespace

TEST(IoPatchRules, BufferSizesSnapToTheNearestAcceptedSizeSmallerOnATie) {
    // 48, 96, 192 and 1536 lie halfway between two sizes and go down. 700 is 188 away from 512 and
    // 324 from 1024, so it goes to 512. Whatever is below 32, zero and negatives included, becomes
    // 32, and whatever is above 2048 becomes 2048.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{48, 32},   {96, 64},       {3000, 2048}, {256, 256},
                                                           {0, 32},    {-5, 32},       {192, 128},   {1536, 1024},
                                                           {700, 512}, {1 << 30, 2048}};
    for (auto [in, out] : cases)
        EXPECT_EQ(snapBufferSize(in), out) << in;
}

TEST(IoPatchRules, SavedDevicesFollowTheirUidAndTheNoteSpeaksOnlyOfAMissingSavedDevice) {
    const std::vector<AudioDeviceInfo> devices{device("7", "desk", "Desk", 8), device("3", "laptop", "Laptop", 2, true),
                                               device("9", "phones", "Phones", 2)};
    AudioIoConfig io;
    io.primaryOutputDeviceId = "4"; // the desk's number before it was re-plugged
    io.primaryOutputDeviceUID = "desk";
    auto aux = io.mapFor(AudioBusId::aux1);
    // The same outdated number as the primary device, with no UID of its own: it has to move along
    // with the primary to "7" and take over the UID "desk".
    aux.deviceId = "4";
    io.setMap(aux);
    auto dsm = io.mapFor(AudioBusId::dsm);
    dsm.deviceId = "9"; // a third device: left alone
    io.setMap(dsm);
    auto mon = io.mapFor(AudioBusId::monitor);
    // Just the UID is set here, and the number "9" is looked up from it.
    mon.deviceUID = "phones";
    io.setMap(mon);
    EXPECT_EQ(resolvePersistedOutputDevices(io, devices), std::nullopt);
    EXPECT_EQ(io.primaryOutputDeviceId, "7");
    EXPECT_EQ(io.mapFor(AudioBusId::aux1).deviceId, "7");
    EXPECT_EQ(io.mapFor(AudioBusId::aux1).deviceUID, "desk");
    EXPECT_EQ(io.mapFor(AudioBusId::broadcast).deviceId, "7"); // had none
    EXPECT_EQ(io.mapFor(AudioBusId::dsm).deviceId, "9");
    EXPECT_EQ(io.mapFor(AudioBusId::monitor).deviceId, "9");

    AudioIoConfig never; // nothing saved: the default, and no note about a missing device
    EXPECT_EQ(resolvePersistedOutputDevices(never, devices), std::nullopt);
    EXPECT_EQ(never.primaryOutputDeviceId, "3");

    AudioIoConfig gone;
    // Neither the number nor the UID is listed, so the choice falls on the laptop, the one device
    // marked as default, with the number "3".
    gone.primaryOutputDeviceId = "12";
    gone.primaryOutputDeviceUID = "unplugged";
    EXPECT_EQ(resolvePersistedOutputDevices(gone, devices), "Saved output was unavailable — using the system default");
    EXPECT_EQ(gone.primaryOutputDeviceId, "3");

    AudioIoConfig nothing = gone;
    // With no device to fall back on, the configuration is left exactly as it was and the note
    // alone tells of it.
    EXPECT_EQ(resolvePersistedOutputDevices(nothing, {}), "No output devices found");
    EXPECT_EQ(nothing, gone);
}

TEST(IoPatchRules, RoutingKeepsChannelsOnTheDeviceAndNamesEachOutputOnce) {
    const std::vector<AudioDeviceInfo> devices{device("1", "one", "Mono", 1), device("2", "two", "Stereo", 2),
                                               device("8", "eight", "Eight", 8)};
    ShowOptions o;
    o.io.primaryOutputDeviceId = "2";
    o.io.bufferSamples = 96;
    auto b = o.io.mapFor(AudioBusId::broadcast);
    b.outputChannels = {};
    o.io.setMap(b);
    auto a = o.io.mapFor(AudioBusId::aux1);
    // On the stereo device the last output is 1, so 5 and 7 both end up there.
    a.outputChannels = {5, 7};
    o.io.setMap(a);
    auto bus = o.bus(AudioBusId::aux2);
    bus.muted = true;
    o.setBus(bus);
    // prepareRouting both changes the options it is given (the buffer size, the clamped outputs)
    // and returns the tables meant for the engine, so the checks below look at both.
    const auto r = prepareRouting(o, devices, 2, std::nullopt);
    EXPECT_EQ(o.io.bufferSamples, 64);
    // A bus with no outputs gets the first two of the device; on the mono device further down that
    // is just output 0.
    EXPECT_EQ(r.busMaps.at(AudioBusId::broadcast), (std::vector<int>{0, 1}));
    EXPECT_EQ(outs(o.io, AudioBusId::aux1), (std::vector<std::int64_t>{1, 1})); // the draft keeps the clamp
    EXPECT_EQ(r.busMaps.at(AudioBusId::aux1), (std::vector<int>{1}));           // the engine gets it once
    EXPECT_EQ(r.busGains.at(AudioBusId::aux2), 0.0f);
    EXPECT_EQ(r.houseDevice, 2u);
    EXPECT_EQ(r.monitorDevice, 2u); // no monitor device anywhere: the house device

    ShowOptions mono;
    mono.io.primaryOutputDeviceId = "1";
    auto m = mono.io.mapFor(AudioBusId::broadcast);
    m.outputChannels = {};
    mono.io.setMap(m);
    const auto rm = prepareRouting(mono, devices, 2, 5u);
    EXPECT_EQ(rm.busMaps.at(AudioBusId::broadcast), (std::vector<int>{0}));
    EXPECT_EQ(rm.monitorDevice, 5u); // the engine's monitor device

    // The house is as wide as the device when all its channels are asked for, otherwise it is two
    // channels wide.
    for (bool all : {false, true}) {
        ShowOptions wide;
        wide.io.primaryOutputDeviceId = "8";
        wide.io.useAllDeviceChannels = all;
        EXPECT_EQ(prepareRouting(wide, devices, 2, std::nullopt).houseChannelCount, all ? 8 : 2);
    }
    ShowOptions notANumber;
    // The engine's device is a number, so a saved id that does not read as one gives no house
    // device at all.
    notANumber.io.primaryOutputDeviceId = "desk";
    EXPECT_FALSE(prepareRouting(notANumber, devices, 2, std::nullopt).houseDevice);
}

TEST(IoPatchRules, MatrixCellsPairSplitAndUnpatchOnTheHouseDevice) {
    AudioIoConfig io;
    io.primaryOutputDeviceId = "7";
    io.primaryOutputDeviceUID = "desk";
    auto b = io.mapFor(AudioBusId::broadcast);
    b.outputChannels = {0, 1};
    io.setMap(b);
    // Each click works on what the one before left. From {0, 1}, clicking 1 takes it out; 3 fills
    // the pair again as {0, 3}; 5 meets a full pair and starts a new one; 5 once more clears the
    // bus.
    const std::pair<std::int64_t, std::vector<std::int64_t>> steps[] = {{1, {0}}, {3, {0, 3}}, {5, {5}}, {5, {}}};
    for (const auto& [click, after] : steps) {
        togglePatchCell(io, AudioBusId::broadcast, click);
        EXPECT_EQ(outs(io, AudioBusId::broadcast), after) << "click " << click;
    }
    auto mon = io.mapFor(AudioBusId::monitor);
    mon.deviceId = "9";
    mon.deviceUID = "phones";
    io.setMap(mon);
    // The cells stand for outputs of the house device, so a click takes the monitor bus off the
    // phones and onto that device, number and UID together.
    togglePatchCell(io, AudioBusId::monitor, 4);
    EXPECT_EQ(io.mapFor(AudioBusId::monitor).deviceId, "7");
    EXPECT_EQ(io.mapFor(AudioBusId::monitor).deviceUID, "desk"); // one device, not the phones' UID
}

TEST(IoPatchRules, FactoryPatchSpreadsPairsOverAListedDeviceOnly) {
    const std::vector<AudioDeviceInfo> devices{device("6", "six", "Six", 6)};
    AudioIoConfig current;
    current.primaryOutputDeviceId = "6";
    current.primaryOutputDeviceUID = "six";
    // This rate and the switch below differ from the factory values, so the checks can tell that
    // both were reset and not carried over.
    current.sampleRate = 44100;
    current.useAllDeviceChannels = false;
    const auto io = factoryIoConfig(current, devices);
    // Six outputs make three pairs, and the buses go round them: the bus at place k starts at 2k
    // modulo 6, so the fourth is back on output 0.
    const std::int64_t firsts[] = {0, 2, 4, 0, 2, 4, 0, 2};
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(outs(io, kAllAudioBuses[k]), (std::vector<std::int64_t>{firsts[k], firsts[k] + 1}));
    EXPECT_EQ(io.sampleRate, 48000);
    EXPECT_TRUE(io.useAllDeviceChannels);
    EXPECT_EQ(io.mapFor(AudioBusId::dsm).deviceId, "6");

    current.primaryOutputDeviceId = "99"; // renumbered since it was saved: found by its UID
    EXPECT_EQ(outs(factoryIoConfig(current, devices), AudioBusId::aux1), (std::vector<std::int64_t>{4, 5}));

    current.primaryOutputDeviceUID = "gone"; // not listed
    // The width of an unlisted device is not known, so nothing is spread: each bus gets the first
    // pair and the device named in the configuration is kept.
    const auto unlisted = factoryIoConfig(current, devices);
    for (AudioBusId bus : kAllAudioBuses) {
        EXPECT_EQ(outs(unlisted, bus), (std::vector<std::int64_t>{0, 1}));
        EXPECT_EQ(unlisted.mapFor(bus).deviceId, "99");
    }
    EXPECT_EQ(unlisted.primaryOutputDeviceUID, "gone");
    // An unlisted device counts as two channels wide and a listed one as wide as it is; the 1
    // passed in is the answer in neither case.
    EXPECT_EQ(spreadChannelCount(unlisted, devices, 1), 2);
    EXPECT_EQ(spreadChannelCount(io, devices, 1), 6);
}

TEST(IoPatchRules, HealthWarningsAndLines) {
    const std::vector<AudioDeviceInfo> devices{device("8", "eight", "Desk Out", 8), device("2", "two", "Stereo", 2)};
    AudioIoConfig io;
    io.primaryOutputDeviceId = "8";
    io.useAllDeviceChannels = false;
    io.bufferSamples = 32;
    auto b = io.mapFor(AudioBusId::broadcast);
    b.outputChannels = {};
    io.setMap(b);
    // The configuration above sets off five warnings at once, and the comparison fixes their order
    // too: rate, buffer, unpatched buses, wide interface, unapplied draft.
    const auto h = checkIoHealth(io, {&devices, 44100.0, true, false});
    EXPECT_EQ(h.warnings, (std::vector<std::string>{
                              "Engine is 44100 Hz — show wants 48000 Hz (Apply retries set)",
                              "Buffer 32 is low-latency — watch for dropouts under load",
                              "Unpatched buses: Broadcast — Apply will default to outs 1–2",
                              "Multi-channel interface — enable “Show all device channels” to route Aux/DSM",
                              "Draft not applied — house audio still uses last Apply until you press Apply",
                          }));
    EXPECT_FALSE(h.savedDeviceMissing);
    EXPECT_EQ(ioStatusLine(io, devices), "Desk Out · 8 ch · 48000 Hz · buf 32");

    AudioIoConfig missing;
    missing.primaryOutputDeviceId = "5";
    const auto m = checkIoHealth(missing, {&devices, 47990.0, false, false});
    EXPECT_TRUE(m.savedDeviceMissing);
    EXPECT_EQ(m.warnings.front(), "Saved playback engine missing — pick a device");
    // The missing device alone is enough for the draft line. It goes away in live mode, or when
    // the last value given says that an apply has already played around the device.
    EXPECT_EQ(m.warnings.back(), "Draft not applied — house audio still uses last Apply until you press Apply");
    EXPECT_EQ(checkIoHealth(missing, {&devices, 48000.0, true, true}).warnings.size(), 1u); // live: no draft line
    EXPECT_EQ(checkIoHealth(missing, {&devices, 48000.0, false, false, true}).warnings,
              std::vector<std::string>{"Saved playback engine missing — pick a device"})
        << "an apply that played around the missing device left nothing unapplied";
    EXPECT_EQ(ioStatusLine(missing, devices), "Desk Out · 8 ch · 48000 Hz · buf 256");      // first listed

    // A device whose number changed since the save (a restart of the sound server) is found by its UID.
    AudioIoConfig renumbered;
    renumbered.primaryOutputDeviceId = "5";
    renumbered.primaryOutputDeviceUID = "two";
    EXPECT_FALSE(checkIoHealth(renumbered, {&devices, 48000.0, false, false}).savedDeviceMissing);
    EXPECT_EQ(ioStatusLine(renumbered, devices), "Stereo · 2 ch · 48000 Hz · buf 256");

    const std::vector<AudioDeviceInfo> none;
    // With no devices at all, this single line stands in for the warnings about a particular
    // device.
    EXPECT_EQ(checkIoHealth(AudioIoConfig{}, {&none, std::nullopt, false, false}).warnings,
              std::vector<std::string>{"No output devices found"});
    EXPECT_EQ(ioStatusLine(AudioIoConfig{}, none), "System default · 2 ch · 48000 Hz · buf 256");

    // A too-narrow device and one output named twice, on the buses that reach the hardware.
    AudioIoConfig narrow;
    narrow.primaryOutputDeviceId = "2";
    auto nb = narrow.mapFor(AudioBusId::broadcast);
    // Outputs count from 0, so 2 and 3 are the third and fourth of a stereo device. The default
    // patch puts Aux 1 on 3+4 as well, yet the warning names Broadcast alone.
    nb.outputChannels = {2, 3};
    narrow.setMap(nb);
    EXPECT_EQ(
        checkIoHealth(narrow, {&devices, 48000.0, false, true}).warnings,
        std::vector<std::string>{"Patched past the device’s last output: Broadcast — they play on its last output"});
    // Clamping turns {2, 3} into {1, 1}. Nothing is past the end any more, but both sides now name
    // one output, so the other warning takes over.
    narrow.clampToDevice(2);
    EXPECT_EQ(checkIoHealth(narrow, {&devices, 48000.0, false, true}).warnings,
              std::vector<std::string>{"One output named twice: Broadcast — only the left side plays there"});

    // Outputs are stored from 0 and shown from 1. The line names four buses and ends in an
    // ellipsis when there are more; the two-bus patch below has none, and a bus without outputs
    // shows a dash.
    EXPECT_EQ(patchSummaryLine(AudioIoConfig{}), "Broadcast=1+2  ·  Monitor=1+2  ·  Aux 1=3+4  ·  Aux 2=5+6  …");
    AudioIoConfig two;
    two.busMaps = {BusChannelMap{.bus = AudioBusId::broadcast}, BusChannelMap{.bus = AudioBusId::monitor}};
    EXPECT_EQ(patchSummaryLine(two), "Broadcast=—  ·  Monitor=—");
    EXPECT_EQ(patchSummaryLine(AudioIoConfig{.busMaps = {}}), "");
}
