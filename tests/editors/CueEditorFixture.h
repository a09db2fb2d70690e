#pragma once
// The Cue Editor's tests on a real store and engine: the dummy device's manual clock, the small test
// show, and the widget application made before the rig (which would otherwise make a core one).
#include <gtest/gtest.h>

#include "editors/EditorsParts.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "support/GuiApp.h"
#include "support/PlaybackRig.h"

namespace qv::test {

struct CueEditorFixture : ::testing::Test, GuiFirst {
    void SetUp() override { s = &rig.begin(); }
    /// The pad as the show holds it now.
    SoundButton stored(const SoundButton& pad) const { return *s->document().show().button(pad.id); }

    PlaybackRig rig;
    AppStore* s = nullptr;
};

} // namespace qv::test
