#pragma once
// ServiceAdvertiser: DNS-SD registration of a service this computer offers on the local network (name,
// type, port and TXT record), so companions find the host without typing an address. Backend: the Avahi
// daemon's client; without a daemon nothing is advertised and nothing else fails. Tests record adverts.
//
// Threads: main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct ServiceAdvert {
    /// The instance name people see ("Quorvales (stage-left)").
    std::string name;
    /// The DNS-SD service type ("_quorvales._tcp").
    std::string type;
    std::uint16_t port = 0;
    /// TXT record entries, key and value, in this order.
    std::vector<std::pair<std::string, std::string>> txt;
    friend bool operator==(const ServiceAdvert&, const ServiceAdvert&) = default;
};

class ServiceAdvertiser {
public:
    virtual ~ServiceAdvertiser() = default;
    /// Publishes `advert` on every interface in the default domain, replacing what was published before;
    /// a name another host already uses gets the daemon's alternative ("… #2"). False when there is no
    /// daemon to publish through.
    virtual bool advertise(const ServiceAdvert& advert) = 0;
    /// Withdraws the advert; nothing when none is published.
    virtual void withdraw() = 0;
};

/// The Avahi daemon's client (connects on the first advert).
std::shared_ptr<ServiceAdvertiser> createAvahiAdvertiser();

} // namespace qv
