#pragma once
// In-process MIDI endpoints: tests add and remove sources and destinations (a hot-plug each time), feed
// bytes from a source as a device would, and read what was sent to a destination.
//
// Threads: feed() delivers on the calling thread (it plays the input thread); send() runs on the
// service's output thread; everything else on any thread.
#include <map>
#include <mutex>
#include <optional>

#include "platform/midi/MidiBackend.h"

namespace qv {

class VirtualMidiBackend final : public MidiBackend {
public:
    std::string name() const override { return "virtual"; }
    int open(BytesHandler onBytes, SetupHandler onSetupChanged) override;
    void close() override;
    std::vector<MidiEndpointInfo> sources() override;
    std::vector<MidiEndpointInfo> destinations() override;
    int connectSource(std::int32_t source) override;
    void disconnectSource(std::int32_t source) override;
    bool send(std::int32_t destination, const midi::Message& message) override;

    // ---- The tests' side.
    /// What open() and connectSource() answer (0: they succeed); set before the service is built.
    void failOpenWith(int status);
    void failConnectWith(int status);
    /// Adds an endpoint at the end of its list (an empty name is listed as "Endpoint N") and announces
    /// the change; its unique id.
    std::int32_t addSource(const std::string& name);
    std::int32_t addDestination(const std::string& name);
    /// Removes the endpoint (disconnecting it) and announces the change.
    void removeEndpoint(std::int32_t id);
    /// Bytes from a source as the device sends them; delivered only while the source is connected and the
    /// client is open. True when delivered.
    bool feed(std::int32_t source, const std::vector<std::uint8_t>& bytes);
    /// The source connected to the input port, if any.
    std::optional<std::int32_t> connectedSource() const;
    /// Every message sent to the destination so far, in order.
    std::vector<midi::Message> received(std::int32_t destination) const;
    void clearReceived();

private:
    struct Endpoint {
        std::int32_t id;
        std::string name;
    };
    void announce();

    mutable std::mutex mutex_;
    BytesHandler onBytes_;
    SetupHandler onSetup_;
    bool open_ = false;
    int openStatus_ = 0;
    int connectStatus_ = 0;
    std::int32_t nextId_ = 1001;
    std::vector<Endpoint> sources_;
    std::vector<Endpoint> destinations_;
    std::optional<std::int32_t> connected_;
    std::map<std::int32_t, std::vector<midi::Message>> received_;
};

} // namespace qv
