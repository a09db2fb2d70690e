#pragma once
// Lists that should hold an entry per output bus (the show's bus channels, the patch's bus maps):
// the first entry of a bus is the one that counts, later ones are kept as they are.
#include "model/AudioBusId.h"

#include <algorithm>
#include <vector>

namespace qv {

/// The first entry whose `field` is `bus`, or end.
template <class List, class T> auto firstForBus(List& list, AudioBusId T::*field, AudioBusId bus) {
    return std::find_if(list.begin(), list.end(), [&](const T& e) { return e.*field == bus; });
}

/// Appends `makeDefault(bus)` for each bus, in bus order, that no entry names; entries already
/// there keep their place and values.
template <class T, class MakeDefault>
void appendMissingBuses(std::vector<T>& list, AudioBusId T::*field, MakeDefault makeDefault) {
    for (AudioBusId bus : kAllAudioBuses)
        if (firstForBus(list, field, bus) == list.end()) list.push_back(makeDefault(bus));
}

} // namespace qv
