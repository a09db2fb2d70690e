/*
 * Registers a factory for the sheet: a call opens a recorder from the store's service and wraps it
 * in a new view parented to the given widget.
 */
#include "recorder/views/RecorderParts.h"

#include "store/recorder/RecorderService.h"
#include "recorder/views/SystemAudioRecorderView.h"
#include "store/AppStore.h"
#include "store/shell/Sheet.h"

namespace qv {

void addRecorderParts(ShellParts& parts) {
    parts.sheets[Sheet::showSystemAudioRecorder] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new recorderviews::SystemAudioRecorderView(store.recorder().open(), store.editing(), store.shell(),
                                                          store, parent);
    };
}

} // namespace qv
