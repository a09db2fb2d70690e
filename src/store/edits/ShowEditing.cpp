// The show editing group: built with the store, gone with it.
#include "store/edits/ShowEditing.h"

namespace qv {

ShowEditing::ShowEditing(Settings& settings, EngineCache& cache, EngineFiring& firing, engine::EngineClock& clock, StorePrompter& prompter,
                         ShowDocument& document, ShowFiles& files, ShellState& shell, StatusLine& status,
                         ViewPrefs& view, Playback& playback, CueStacks& stacks)
    : StoreGroup(settings), cache_(cache), firing_(firing), clock_(clock), prompter_(prompter), document_(document), files_(files),
      shell_(shell), status_(status), view_(view), playback_(playback), stacks_(stacks) {}
ShowEditing::~ShowEditing() = default;

} // namespace qv
