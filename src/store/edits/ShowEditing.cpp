// The show editing group: built with the store, gone with it.
#include "store/edits/ShowEditing.h"

namespace qv {

ShowEditing::ShowEditing(const GroupBasics& basics, ShowDocument& document, ShowFiles& files, ShellState& shell,
                         ViewPrefs& view, Playback& playback, CueStacks& stacks)
    : StoreGroup(basics), cache_(basics.cache), firing_(basics.firing), clock_(basics.clock),
      prompter_(basics.prompter), document_(document), files_(files), shell_(shell), status_(basics.status),
      view_(view), playback_(playback), stacks_(stacks) {}
ShowEditing::~ShowEditing() = default;

} // namespace qv
