#include "platform/net/LocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/route.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

namespace qv::net {

namespace {

std::optional<std::uint64_t> hexField(const std::string& text) {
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
        v = v * 16 + std::uint64_t(d);
    }
    return v;
}

std::optional<std::int64_t> decimalField(const std::string& text) {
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
        if (!(fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
        const auto dest = hexField(destination), bits = hexField(flags), netmask = hexField(mask);
        const auto cost = decimalField(metric);
        if (!dest || !bits || !netmask || !cost) continue;
        if (*dest != 0 || *netmask != 0 || !(*bits & RTF_UP)) continue;
        if (*cost < bestMetric) {
            best = name;
            bestMetric = *cost;
        }
    }
    return best;
}

std::optional<std::string> defaultRouteIPv4() {
    std::ifstream file("/proc/net/route");
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    const auto interface = defaultRouteInterface(text.str());
    if (!interface) return std::nullopt;

    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> found;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_name || !a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (*interface != a->ifa_name) continue;
        char host[NI_MAXHOST] = {};
        if (getnameinfo(a->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0)
            found = host;
    }
    freeifaddrs(list);
    return found;
}

} // namespace qv::net
