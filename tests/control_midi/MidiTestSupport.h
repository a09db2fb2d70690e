#pragma once
// The MIDI service on the virtual backend with a keyboard ("Keys") and a synth ("Synth") plugged in, a
// widgets application underneath (the store tests of this suite show a pane), and helpers that deliver
// the service's queued input and wait for its sender.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

#include "control/midi/MidiService.h"
#include "platform/midi/backends/virtual/VirtualMidiBackend.h"
#include "support/EventLoop.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"

namespace qv::test {

inline std::vector<midi::Message> messages(std::initializer_list<std::array<int, 3>> bytes) {
    std::vector<midi::Message> out;
    for (const auto& b : bytes)
        out.push_back({std::uint8_t(b[0]), std::uint8_t(b[1]), std::uint8_t(b[2])});
    return out;
}

struct MidiServiceRig {
    GuiFirst gui;
    std::shared_ptr<VirtualMidiBackend> backend = std::make_shared<VirtualMidiBackend>();
    std::int32_t keys = backend->addSource("Keys");
    std::int32_t synth = backend->addDestination("Synth");
    std::shared_ptr<MidiService> service;

    MidiService& start() {
        service = std::make_shared<MidiService>(backend);
        return *service;
    }
    /// Everything the synth (or another destination) received, once the sender has caught up.
    std::vector<midi::Message> sent(std::optional<std::int32_t> to = std::nullopt) {
        service->flushOutput();
        return backend->received(to.value_or(synth));
    }
    void allOn() {
        service->setMasterEnabled(true);
        service->setInputEnabled(true);
        service->setOutputEnabled(true);
        service->applyEnableFlags();
    }
    /// The log's texts without their times, newest first.
    std::vector<std::string> logTexts() const {
        std::vector<std::string> out;
        for (const auto& line : service->activityLog()) {
            const auto at = line.find("  ");
            out.push_back(at == std::string::npos ? line : line.substr(at + 2));
        }
        return out;
    }
};

} // namespace qv::test
