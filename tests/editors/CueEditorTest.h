#pragma once
// The Cue Editor's tests on a real store and engine (dummy device): the rig begun before each case, the
// model opened on a pad as the openers leave it, the pad as the show holds it, and the level heard.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "editors/EditorsParts.h"
#include "editors/cue/CueEditorModel.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "support/GuiApp.h"
#include "support/PlaybackRig.h"

namespace qv::test {

struct CueEditorTest : ::testing::Test, GuiFirst {
    void SetUp() override { s = &rig.begin(); }

    /// The model on the pad as the store holds it, with the sheet flag up as the openers leave it.
    std::unique_ptr<CueEditorModel> open(const SoundButton& pad) {
        s->shell().openCueEditor(pad.id);
        return std::make_unique<CueEditorModel>(cueEditorStore(*s), *s->shell().editingButton());
    }
    SoundButton stored(const SoundButton& pad) const { return *s->document().show().button(pad.id); }
    /// The device's level over the next 0.05 s (the last block's first sample).
    float levelNow() {
        rig.hardware->clearCapture();
        rig.advance(0.05);
        const auto c = rig.channel(0);
        return c.empty() ? 0.0f : std::fabs(c.back());
    }

    PlaybackRig rig;
    AppStore* s = nullptr;
};

} // namespace qv::test
