#pragma once
// What the remote interface says about itself: its version texts, the service type the LAN host is
// advertised under, the token header, and the endpoint catalog the info reply lists. The route grammar
// (RemoteCommand::parse) accepts exactly these paths, each also without its "/v1" prefix. Any thread.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv::remote {

inline constexpr std::string_view kApiVersion = "1.2.0";
inline constexpr std::string_view kCompanionVersion = "0.0.1";
inline constexpr std::string_view kAppName = "Quorvales";
inline constexpr std::string_view kProductName = "Quorvales";
/// The maker, as the application names its organisation.
inline constexpr std::string_view kCompanyName = "Quorvales";
inline constexpr std::string_view kBonjourType = "_quorvales._tcp";
inline constexpr std::string_view kAuthHeader = "X-Quorvales-Token";
/// The companion's pages the info reply offers.
inline constexpr std::array<std::string_view, 2> kCompanionPages{"boardFire", "simpleCall"};

struct Endpoint {
    std::string_view method;
    std::string_view path;
    std::string_view desc;
};

/// The 19 routes in the order the info reply lists them.
const std::array<Endpoint, 19>& endpointCatalog();

/// "METHOD /path" of every route, in catalog order (the unknown-path reply's "try" list).
std::vector<std::string> endpointTryList();

} // namespace qv::remote
