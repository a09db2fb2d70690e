#pragma once
// What an EQ editor's opener does with its reports, for the tests of the tab and the studio: it keeps the
// working copy, counts the changes and pushes each live edit to the pad's voices through the store. The
// widget application is made before a store rig would make a plain one.
#include <functional>

#include "model/SoundButton.h"
#include "shell/theme/ShellStyle.h"
#include "store/AppStore.h"
#include "store/edits/ShowEditing.h"
#include "support/GuiApp.h"

namespace qv::test {

struct StyledGuiFirst {
    StyledGuiFirst() { ShellStyle::applyToApplication(guiApp()); }
};

struct EQEditsHeard {
    AppStore& store;
    SoundButton copy;
    int changes = 0;
    int pushes = 0;

    std::function<void(const SoundButton&)> onChange() {
        return [this](const SoundButton& b) {
            copy = b;
            ++changes;
        };
    }
    std::function<void(const SoundButton&)> onLivePush() {
        return [this](const SoundButton& b) {
            ++pushes;
            store.editing().pushEffectsLive(b.id, b.effects);
        };
    }
};

} // namespace qv::test
