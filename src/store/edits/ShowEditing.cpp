// The show editing group: built with the store, gone with it.
#include "store/edits/ShowEditing.h"

namespace qv {

// Keeps references, not copies, to the document, shell, preferences and facts it is given, so they
// must all outlive the group; a replaced page is announced by three signals emitted in a fixed
// order.
ShowEditing::ShowEditing(const GroupBasics& basics, ShowDocument& document, ShellState& shell, ViewPrefs& view,
                         const PlaybackFacts& playback, const StackFacts& stacks)
    : StoreGroup(basics), cache_(basics.cache), firing_(basics.firing), clock_(basics.clock),
      prompter_(basics.prompter), document_(document), shell_(shell), status_(basics.status), view_(view),
      playback_(playback), stacks_(stacks) {}

void ShowEditing::announcePageReplaced() {
    emit pageInFrontChanged();
    emit selectionMoved(std::nullopt);
    emit pagePadsChanged();
}
ShowEditing::~ShowEditing() = default;

} // namespace qv
