#pragma once
// This computer's address on the local network as a companion would dial it: the IPv4 address of the
// interface that carries the default route. Plain C++ over the kernel's route table and getifaddrs.
//
// Threads: any.
#include <optional>
#include <string>
#include <string_view>

namespace qv::net {

/// The interface of the IPv4 default route in the text of /proc/net/route: of the routes that are up
/// with destination and mask 0, the one with the lowest metric (the first of equals). None when there is
/// no such route or the text cannot be read.
std::optional<std::string> defaultRouteInterface(std::string_view routeTable);

/// The default-route interface's IPv4 address in dotted decimal; none without a default route or when
/// that interface has no IPv4 address.
std::optional<std::string> defaultRouteIPv4();

} // namespace qv::net
