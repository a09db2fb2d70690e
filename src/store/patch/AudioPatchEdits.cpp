// The patch window's and page's edits of the draft: each runs its own follow-ups (persisting, the patch
// edit's health and live apply, the engine's bus gains), so no view has to remember them.
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"

namespace qv {

void AudioPatch::editIo(const std::function<void(AudioIoConfig&)>& edit) {
    store_.document().editShowOptions([&edit](ShowOptions& o) { edit(o.io); });
    noteIoEdit(false);
}

void AudioPatch::editBus(AudioBusId bus, const std::function<void(AudioBusChannel&)>& edit, bool commit) {
    const auto change = [&](ShowOptions& o) {
        AudioBusChannel b = o.bus(bus);
        edit(b);
        o.setBus(b);
    };
    ShowDocument& document = store_.document();
    if (commit) {
        document.editShowOptions(change);
    } else {
        ShowOptions options = document.showOptions();
        change(options);
        document.setShowOptions(std::move(options));
    }
    applyBusGainsToEngine();
}

void AudioPatch::commitBusEdits() { store_.document().persistShowOptions(true); }

void AudioPatch::setDefaultCueBus(CueOutputBus bus) {
    store_.document().editShowOptions([bus](ShowOptions& o) { o.defaultCueBus = bus; });
}

} // namespace qv
