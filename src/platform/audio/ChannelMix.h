#pragma once
// How audio of one channel count is laid onto another, wherever the graph adapts channels (mixer
// inputs, players, effect inputs, the converter): the same channel passes through; mono goes to the
// first two channels at full level; anything folded to mono is averaged; channels without a
// counterpart are dropped (or stay silent). The converter refines the fold of surround layouts
// (3 to 8 channels) to stereo with the standard downmix.
#include <algorithm>
#include <vector>

namespace qv::audio {

struct ChannelRoute {
    int from = 0;
    int to = 0;
    float gain = 1;
};

/// Any thread, no allocation: calls `f(ChannelRoute)` for each route from `in` to `out` channels.
template <typename F> void forEachChannelRoute(int in, int out, F&& f) {
    if (in <= 0 || out <= 0) return;
    if (out == 1 && in > 1) {
        for (int c = 0; c < in; ++c)
            f(ChannelRoute{c, 0, 1.0f / float(in)});
    } else if (in == 1) {
        for (int c = 0; c < std::min(out, 2); ++c)
            f(ChannelRoute{0, c, 1.0f});
    } else {
        for (int c = 0; c < std::min(in, out); ++c)
            f(ChannelRoute{c, c, 1.0f});
    }
}

inline std::vector<ChannelRoute> channelRoutes(int in, int out) {
    std::vector<ChannelRoute> routes;
    forEachChannelRoute(in, out, [&](ChannelRoute r) { routes.push_back(r); });
    return routes;
}

} // namespace qv::audio
