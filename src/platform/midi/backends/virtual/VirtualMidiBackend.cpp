/*
 * Keeps two endpoint lists, one input connection and a log of sent messages in memory, all behind
 * one mutex. A change to the lists ends in announce(), which calls the setup handler given to
 * open(), while feed() passes bytes to the byte handler. Both copy the handler under the lock and
 * call it after the release, so a handler may call back into the backend. While the backend is not
 * open the lists read as empty, and connecting, sending and feeding are refused.
 */
#include "platform/midi/backends/virtual/VirtualMidiBackend.h"

#include <algorithm>

namespace qv {

namespace {

// Takes the list as auto because Endpoint is private to the class and a free function cannot name
// it. Callers hold the mutex during the copy.
std::vector<MidiEndpointInfo> listed(const auto& endpoints) {
    std::vector<MidiEndpointInfo> out;
    for (const auto& e : endpoints)
        out.push_back({e.id, e.name, true});
    return out;
}

} // namespace

int VirtualMidiBackend::open(BytesHandler onBytes, SetupHandler onSetupChanged) {
    std::lock_guard lock(mutex_);
    // A status set by failOpenWith() returns before anything is stored, so the handlers and open_
    // stay as they were.
    if (openStatus_ != 0) return openStatus_;
    onBytes_ = std::move(onBytes);
    onSetup_ = std::move(onSetupChanged);
    open_ = true;
    return 0;
}

void VirtualMidiBackend::close() {
    std::lock_guard lock(mutex_);
    open_ = false;
    // The endpoints and the received log stay, so a later open() lists the same ids again.
    connected_.reset();
    onBytes_ = {};
    onSetup_ = {};
}

std::vector<MidiEndpointInfo> VirtualMidiBackend::sources() {
    std::lock_guard lock(mutex_);
    return open_ ? listed(sources_) : std::vector<MidiEndpointInfo>{};
}

std::vector<MidiEndpointInfo> VirtualMidiBackend::destinations() {
    std::lock_guard lock(mutex_);
    return open_ ? listed(destinations_) : std::vector<MidiEndpointInfo>{};
}

int VirtualMidiBackend::connectSource(std::int32_t source) {
    std::lock_guard lock(mutex_);
    // The forced status comes before the real checks: with -5 set, even an unknown source gets -5
    // rather than -2.
    if (connectStatus_ != 0) return connectStatus_;
    const bool listedNow =
        std::any_of(sources_.begin(), sources_.end(), [&](const Endpoint& e) { return e.id == source; });
    if (!open_ || !listedNow) return -2;
    connected_ = source;
    return 0;
}

void VirtualMidiBackend::disconnectSource(std::int32_t source) {
    std::lock_guard lock(mutex_);
    // An empty optional equals no id, so naming a source that is not connected leaves the current
    // connection alone.
    if (connected_ == source) connected_.reset();
}

bool VirtualMidiBackend::send(std::int32_t destination, const midi::Message& message) {
    std::lock_guard lock(mutex_);
    const bool listedNow = std::any_of(destinations_.begin(), destinations_.end(),
                                       [&](const Endpoint& e) { return e.id == destination; });
    if (!open_ || !listedNow) return false;
    received_[destination].push_back(message);
    return true;
}

void VirtualMidiBackend::failOpenWith(int status) {
    std::lock_guard lock(mutex_);
    openStatus_ = status;
}

void VirtualMidiBackend::failConnectWith(int status) {
    std::lock_guard lock(mutex_);
    connectStatus_ = status;
}

std::int32_t VirtualMidiBackend::addSource(const std::string& name) {
    std::int32_t id;
    {
        std::lock_guard lock(mutex_);
        // Both lists draw from one counter, so an id is unique across them: a first source gets
        // 1001 and a destination added next 1002. removeEndpoint() relies on this to search both
        // lists by id alone.
        id = nextId_++;
        sources_.push_back({id, name});
    }
    // announce() locks the same non-recursive mutex, so the block above must have released it.
    announce();
    return id;
}

std::int32_t VirtualMidiBackend::addDestination(const std::string& name) {
    std::int32_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        destinations_.push_back({id, name});
    }
    announce();
    return id;
}

void VirtualMidiBackend::removeEndpoint(std::int32_t id) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(sources_, [&](const Endpoint& e) { return e.id == id; });
        std::erase_if(destinations_, [&](const Endpoint& e) { return e.id == id; });
        if (connected_ == id) connected_.reset();
    }
    announce();
}

bool VirtualMidiBackend::feed(std::int32_t source, const std::vector<std::uint8_t>& bytes) {
    BytesHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (!open_ || connected_ != source) return false;
        handler = onBytes_;
    }
    if (handler) handler(bytes.data(), bytes.size());
    return true;
}

std::optional<std::int32_t> VirtualMidiBackend::connectedSource() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

std::vector<midi::Message> VirtualMidiBackend::received(std::int32_t destination) const {
    std::lock_guard lock(mutex_);
    const auto it = received_.find(destination);
    return it == received_.end() ? std::vector<midi::Message>{} : it->second;
}

void VirtualMidiBackend::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

void VirtualMidiBackend::announce() {
    SetupHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (!open_) return;
        handler = onSetup_;
    }
    if (handler) handler();
}

} // namespace qv
