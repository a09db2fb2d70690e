#include "recorder/views/RecorderParts.h"

#include "platform/settings/Settings.h"
#include "recorder/views/SystemAudioRecorderView.h"
#include "store/AppStore.h"

namespace qv {

void addRecorderParts(ShellParts& parts) {
    parts.sheets[ShellState::Sheet::showSystemAudioRecorder] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new recorderviews::SystemAudioRecorderView(Settings::standard(), store.editing(), store.shell(), store,
                                                          parent);
    };
}

} // namespace qv
