#include "audio_setup/AudioSetupParts.h"

namespace qv {

void addAudioSetupPanes(std::map<SettingsPane, ShellParts::Factory>&) {}

} // namespace qv
