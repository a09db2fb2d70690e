/*
 * Finds this computer's address in two steps: the kernel's route table is read as text and parsed
 * for an interface name, then an ioctl on a short-lived socket gives that interface's address. The
 * parser works on the text alone and makes no system calls. A failure at either step ends in an
 * empty result, with no error code.
 */
#include "platform/net/LocalAddress.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

namespace qv::net {

namespace {

std::optional<std::uint64_t> hexField(const std::string& text) {
    // Sixteen hex digits fill 64 bits exactly, so the sum below cannot overflow.
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // "1F" gives 1, then 1 * 16 + 15 = 31.
        v = v * 16 + std::uint64_t(d);
    }
    return v;
}

std::optional<std::int64_t> decimalField(const std::string& text) {
    // Eighteen digits stay below the 64-bit maximum of about 9.2e18. A sign is refused like any
    // other non-digit.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::optional<std::string> defaultRouteInterface(std::string_view routeTable) {
    std::istringstream lines{std::string(routeTable)};
    std::string line;
    std::getline(lines, line); // the column titles
    std::optional<std::string> best;
    std::int64_t bestMetric = std::numeric_limits<std::int64_t>::max();
    while (std::getline(lines, line)) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refs, use, metric, mask;
        // A line with fewer than eight columns is skipped; the columns after the mask are not
        // read.
        if (!(fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
        const auto dest = hexField(destination), bits = hexField(flags), netmask = hexField(mask);
        const auto cost = decimalField(metric);
        if (!dest || !bits || !netmask || !cost) continue;
        // Destination and mask are only compared with zero, so the byte order the kernel prints
        // them in does not matter.
        if (*dest != 0 || *netmask != 0 || !(*bits & RTF_UP)) continue;
        // The strict comparison keeps the first of equals: metrics 600, 100, 100 choose the second
        // route.
        if (*cost < bestMetric) {
            best = name;
            bestMetric = *cost;
        }
    }
    return best;
}

std::optional<std::string> defaultRouteIPv4() {
    // Asked for at every status request: the route table read with plain calls, and the one interface's
    // address asked of the kernel directly rather than in a list of every interface and address.
    std::string table;
    // Files under /proc report no useful size, so the table is read in chunks until read() returns
    // 0 or fails.
    if (const int fd = ::open("/proc/net/route", O_RDONLY | O_CLOEXEC); fd >= 0) {
        char chunk[4096];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
            table.append(chunk, std::size_t(n));
        ::close(fd);
    }
    const auto interface = table.empty() ? std::nullopt : defaultRouteInterface(table);
    // The name must leave room for its terminator, which the zeroed request supplies.
    if (!interface || interface->size() >= IFNAMSIZ) return std::nullopt;

    // The socket only gives the ioctl a descriptor to work on; nothing is sent through it.
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return std::nullopt;
    ifreq request{};
    std::memcpy(request.ifr_name, interface->c_str(), interface->size());
    std::optional<std::string> found;
    if (::ioctl(probe, SIOCGIFADDR, &request) == 0 && request.ifr_addr.sa_family == AF_INET) {
        char host[INET_ADDRSTRLEN] = {};
        sockaddr_in address{};
        // Copied rather than cast, which avoids reading a sockaddr through another type.
        std::memcpy(&address, &request.ifr_addr, sizeof address);
        if (::inet_ntop(AF_INET, &address.sin_addr, host, sizeof host)) found = host;
    }
    ::close(probe);
    return found;
}

} // namespace qv::net
