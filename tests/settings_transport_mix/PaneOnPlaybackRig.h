#pragma once
// A settings pane over the playback rig's store: a small show on the dummy backend's manual clock, with
// recording MIDI and video stand-ins and cached tones to hear what a control changes.
#include "settings/PanesRig.h"
#include "support/PlaybackRig.h"

namespace qv::test {

inline void startRig(PlaybackRig& rig) { rig.begin(); }

struct PaneOnPlaybackRig : PaneFixtureOver<PlaybackRig> {
    AppStore* s = nullptr;
    void SetUp() override {
        PaneFixtureOver::SetUp();
        s = &store();
    }
};

} // namespace qv::test
