#pragma once
// Level <-> vertical position in an envelope lane, shared by the pad and clip envelope editors.
// y runs down from the lane's top edge (0) to its bottom edge (height): the lower 84 % shows
// levels 0…1 linearly, the top 16 % shows 0…+6 dB.

namespace qv {

struct VolumeAutomationMap {
    VolumeAutomationMap() = delete;

    /// The position of a linear level in a lane of `height`: 0 at the bottom, unity at 0.16 of the
    /// height, level 2 (+6 dB) and above at the top. Negative levels count as 0.
    static double yFromGain(double gain, double height);
    /// The linear level at position `y`; a height below 1 takes `y` as the fraction itself.
    static double gainFromY(double y, double height);
};

} // namespace qv
